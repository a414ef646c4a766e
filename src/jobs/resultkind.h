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
    // Compared in place, without copying the results' texts.
    bool of(const CJobResult &result) const { return name == result.displayName && unit == result.unit; }
    static bool same(const CJobResult &a, const CJobResult &b)
    {
        return a.displayName == b.displayName && a.unit == b.unit;
    }

    std::string name;
    std::string unit;
};
