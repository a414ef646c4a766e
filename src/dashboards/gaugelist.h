#pragma once
// The gauges for a set of chosen results: the grid's column count and, per
// result, the definition to show it with. A result keeps the definition its
// ECU's gauge files give it (matched on the upper-cased job and result
// names, as the files are read) and a fixed scale; a result without one gets
// a definition made from the caller's defaults and scales itself. Widgets
// play no part here: the caller builds the screen from the list.
#include "cjobresultpair.h"
#include "gaugedef.h"
#include "gaugelook.h"

#include <QList>
#include <QString>
#include <functional>

class GaugeDefManager;

struct GaugeListEntry
{
    CJobResultPair pair;
    GaugeDef def;
    bool autoScale = false;
    // The look for values of another kind than the pair's (an input given
    // another function or unit): its own name and unit on a made dial whose
    // scale starts anew; the pair's definition again for the pair's kind.
    GaugeLookFor lookFor;
};

struct GaugeList
{
    int columns = 1;
    QList<GaugeListEntry> entries;
};

class GaugeListBuilder
{
public:
    // The readable title of an upper-cased result name, or an empty text.
    using TitleLookup = std::function<QString(const QString &upperResultName)>;

    // Unit "-", range 0 to 1 and the colours of a gauge the plot window
    // makes for a result that has no definition.
    static GaugeDef plotWindowDefaults();

    // Entries follow the pairs grouped by ECU name (the ECUs in the order
    // they first appear, each ECU's pairs in their own order). A made
    // definition is titled by the lookup, else by the name the result's
    // values come under (its display name, where that is not the result
    // name: an Innovate input's function), else by the result name without
    // "STAT_" and "_WERT"; its unit is the result's, "-" (the defaults')
    // for a result without one. The kind of a pair is its result's.
    // Columns: the integer square root of the number of pairs, at least 1.
    static GaugeList build(const QList<CJobResultPair> &pairs, const GaugeDefManager &manager,
                           const GaugeDef &defaults, const TitleLookup &title = TitleLookup());

    // The definition made for a result that has none: the defaults, titled
    // and with the unit as build() says.
    static GaugeDef madeDef(const CJobResultPair &pair, const GaugeDef &defaults,
                            const TitleLookup &title = TitleLookup());

    // The definitions a result of that ECU may have: the ECU's own, or for
    // a reading that names no ECU (an external source's) every ECU's.
    static QList<GaugeDef> definitionsFor(const GaugeDefManager &manager, const QString &ecu);
    // Where defs hold the definition of that job's result (names matched
    // as the files' are read, upper-cased), or -1.
    static int indexOfDef(const QList<GaugeDef> &defs, const QString &jobName, const QString &resultName);

    static int columnsFor(int count);
    // The result name without "STAT_" and "_WERT" (letter case as it is).
    static QString strippedName(const QString &resultName);
};
