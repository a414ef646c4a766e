/*
 * Turns the chosen job results into a gauge grid: build() collects the distinct ECU names in the
 * order they first appear, then fetches each ECU's definitions and matches that ECU's pairs
 * against them. A pair with no match gets a definition from madeDef(), built on the caller's
 * defaults. Each entry also keeps a closure that captures the pair, the match and the defaults, so
 * a later change of the values' kind can still produce a look without the manager.
 */
#include "gaugelist.h"
#include "gaugedefmanager.h"
#include "latin1.h"

#include <QDebug>
#include <QStringList>
#include <cmath>

GaugeDef GaugeListBuilder::plotWindowDefaults()
{
    GaugeDef def;
    def.unit = QStringLiteral("-");
    def.min = 0;
    def.max = 1;
    def.needleColor = QColor(QStringLiteral("#157DEC"));
    def.color = QColor(QStringLiteral("#ff7f00"));
    def.fillColor = QColor(QStringLiteral("#000000"));
    def.textColor = QColor(QStringLiteral("#ffffff"));
    def.titleColor = QColor(QStringLiteral("#FFFFFF"));
    return def;
}

// Example: 10 pairs give sqrt 3.16, so 3 columns. For 16 pairs a root computed as 3.999 truncates
// to 3, and the loop raises it to 4.
int GaugeListBuilder::columnsFor(int count)
{
    // An empty screen still has a column to put a later gauge in.
    if (count <= 1)
        return 1;
    int columns = int(std::sqrt(double(count)));
    // Guard the floating-point root against landing just below a square.
    while ((columns + 1) * (columns + 1) <= count)
        ++columns;
    return columns;
}

QString GaugeListBuilder::strippedName(const QString &resultName)
{
    QString name = resultName;
    name.remove(QStringLiteral("STAT_"));
    name.remove(QStringLiteral("_WERT"));
    return name;
}

QList<GaugeDef> GaugeListBuilder::definitionsFor(const GaugeDefManager &manager, const QString &ecu)
{
    // A reading that names no ECU reaches the dials of every ECU's screens,
    // so its definition may stand in any ECU's folder (a device's own,
    // "gauges/AEM", say).
    return ecu.isEmpty() ? manager.allGaugeDefs() : manager.gaugeDefs(ecu);
}

int GaugeListBuilder::indexOfDef(const QList<GaugeDef> &defs, const QString &jobName, const QString &resultName)
{
    // The files' names are upper-cased when read; a job's are not.
    GaugeDef wanted;
    wanted.jobName = jobName.toUpper();
    wanted.resultName = resultName.toUpper();
    return defs.indexOf(wanted);
}

// Title order: the lookup first, then the display name, then the stripped result name. The display
// name is compared with the result name before upper-casing. With no lookup and a display name
// equal to "STAT_TEMP_WERT", the title is "TEMP". A result with no unit keeps the defaults' unit.
GaugeDef GaugeListBuilder::madeDef(const CJobResultPair &pair, const GaugeDef &defaults, const TitleLookup &title)
{
    const QString resultName = Latin1::toQString(pair.resultName);
    GaugeDef def = defaults;
    def.jobName = Latin1::toQString(pair.job.jobName).toUpper();
    def.resultName = resultName.toUpper();
    def.title = title ? title(def.resultName) : QString();
    const QString shownAs = Latin1::toQString(pair.result.displayName);
    if (def.title.isEmpty() && !shownAs.isEmpty() && shownAs != resultName)
        def.title = shownAs;
    if (def.title.isEmpty())
        def.title = strippedName(resultName);
    if (!pair.result.unit.empty())
        def.unit = Latin1::toQString(pair.result.unit);
    return def;
}

GaugeList GaugeListBuilder::build(const QList<CJobResultPair> &pairs, const GaugeDefManager &manager,
                                  const GaugeDef &defaults, const TitleLookup &title)
{
    GaugeList list;
    list.columns = columnsFor(pairs.size());

    // A pair from a source that names no ECU adds an empty name here, and definitionsFor() then
    // searches every ECU's definitions for it.
    QStringList ecus;
    for (const CJobResultPair &pair : pairs) {
        const QString ecu = Latin1::toQString(pair.job.ecuName);
        if (!ecus.contains(ecu))
            ecus << ecu;
    }
    qDebug() << "count of unique ecus:" << ecus.size();

    for (const QString &ecu : qAsConst(ecus)) {
        qDebug() << "ecu:" << ecu;
        const QList<GaugeDef> defs = definitionsFor(manager, ecu);
        qDebug() << "jobs: " << defs.size();
        // Every pair is scanned again for each ECU, so the entries come out grouped by ECU and
        // each group keeps the pairs' order.
        for (const CJobResultPair &pair : pairs) {
            if (Latin1::toQString(pair.job.ecuName) != ecu)
                continue;
            const QString jobName = Latin1::toQString(pair.job.jobName);
            const QString resultName = Latin1::toQString(pair.resultName);
            qDebug() << "looping: " << jobName << "-" << resultName;
            const int found = indexOfDef(defs, jobName, resultName);
            // When nothing matches, the default-constructed value is only captured, never shown:
            // every use is guarded by found >= 0.
            const GaugeDef defined = found >= 0 ? defs.at(found) : GaugeDef();
            if (found >= 0)
                qDebug() << "found!";
            else
                qDebug() << "does not contain, create new gaugedef";
            const ResultKind kindOfPair(pair.result);
            // Everything is captured by value, so the entry's function stays valid after the pairs
            // and the manager are gone. The match is fixed at build time.
            const GaugeLookFor lookFor = [pair, found, defined, defaults, title,
                                          kindOfPair](const ResultKind &kind) {
                // The stored definition, with a fixed scale, is returned only for a matched pair
                // whose values keep the pair's own kind. Any other kind gets a made dial that
                // scales itself.
                if (found >= 0 && kind == kindOfPair)
                    return GaugeLook{defined, false};
                // The copy carries the kind's name and unit, so madeDef() titles it by the kind
                // (unless the lookup gives a title) and uses the kind's unit.
                CJobResultPair shown = pair;
                shown.resultDisplayName = kind.name;
                shown.result.displayName = kind.name;
                shown.result.unit = kind.unit;
                return GaugeLook{madeDef(shown, defaults, title), true};
            };
            const GaugeLook look = lookFor(kindOfPair);
            GaugeListEntry entry;
            entry.pair = pair;
            entry.def = look.def;
            entry.autoScale = look.autoScale;
            entry.lookFor = lookFor;
            list.entries << entry;
        }
    }
    return list;
}
