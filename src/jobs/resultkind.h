#pragma once
// What makes the values of one result comparable: the name the source
// shows them under and their unit. A source may change either while it
// runs (an Innovate input given another function, a PLX sensor or an
// Innovate input another unit): values of another kind are other values,
// and never continue a curve, a dial, a logged column or chart cells of
// the old ones.
#include "cjobresult.h"

#include <string>

class ResultKind
{
public:
    ResultKind() = default;
    explicit ResultKind(const CJobResult &result)
        : name(result.displayName)
        , unit(result.unit)
    {
    }

    bool operator==(const ResultKind &other) const { return name == other.name && unit == other.unit; }
    bool operator!=(const ResultKind &other) const { return !(*this == other); }

    // Whether a value continues values of this kind: the same name and
    // unit, as far as the value gives them. A value without a name or a
    // unit (a log's, a playback's) names no other kind. Compared in place,
    // without copying the texts.
    bool takes(const CJobResult &value) const { return takes(name, unit, value.displayName, value.unit); }
    bool takes(const ResultKind &value) const { return takes(name, unit, value.name, value.unit); }
    static bool takes(const CJobResult &shown, const CJobResult &value)
    {
        return takes(shown.displayName, shown.unit, value.displayName, value.unit);
    }

    std::string name;
    std::string unit;

private:
    static bool takes(const std::string &name, const std::string &unit, const std::string &valueName,
                      const std::string &valueUnit)
    {
        return (valueName.empty() || valueName == name) && (valueUnit.empty() || valueUnit == unit);
    }
};
