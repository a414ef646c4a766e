// The gauges made for chosen results: column count, definitions found in an
// ECU's gauge files (whatever the letter case of the result) and the
// definitions made for results that have none.
#include "gaugedefmanager.h"
#include "gaugelist.h"
#include "workdir.h"

#include <QtTest>

// Each test builds a GaugeList through GaugeListBuilder::build from a list of job/result pairs and
// a GaugeDefManager, inside a WorkDir holding only the gauge files that test writes.
class TestGaugeList : public QObject
{
    Q_OBJECT
private slots:
    void columns_data();
    void columns();
    void definitions_data();
    void definitions();
    void groupsByEcuInFirstSeenOrder();
    void madeDialsNameWhatTheyShow();
};

namespace {
// Two sections of one ECU's gauge file, RPM with its colours set and OIL without them; their
// Jobname and Resultname differ in letter case, and the mixed-case row of definitions still finds
// RPM.
const QByteArray msv70Defs = "[RPM]\n"
                             "Jobname=status_messwerte\n"
                             "Resultname=stat_bpscd_poutval_wert\n"
                             "Min=0\nMax=7000\ntitle=Rail\nunit=bar\n"
                             "needlecolor=#ff0000\ncolor=#00ff00\n"
                             "[OIL]\n"
                             "Jobname=STATUS_MESSWERTE\n"
                             "Resultname=STAT_OEL_WERT\n"
                             "Min=-40\nMax=160\ntitle=Oil\nunit=C\n";

// Sets only the job's ECU, the job name and the result name; every other field of the pair keeps
// its default.
CJobResultPair pair(const char *ecu, const char *job, const char *result)
{
    CJobResultPair p;
    p.job = CJob(ecu, job);
    p.resultName = result;
    return p;
}

// n pairs of one ECU and job with distinct result names, e.g. n = 3 gives STAT_0_WERT, STAT_1_WERT
// and STAT_2_WERT.
QList<CJobResultPair> pairs(int n)
{
    QList<CJobResultPair> list;
    for (int i = 0; i < n; ++i)
        list << pair("MSV70", "STATUS_MESSWERTE", ("STAT_" + std::to_string(i) + "_WERT").c_str());
    return list;
}
} // namespace

void TestGaugeList::columns_data()
{
    // The rows follow the whole part of the square root of count, with at least one column: 3
    // gives 1, 4 and 5 give 2, 9 and 10 give 3, and 0 still gives 1.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("columns");
    QTest::newRow("none") << 0 << 1;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("three") << 3 << 1;
    QTest::newRow("four") << 4 << 2;
    QTest::newRow("five") << 5 << 2;
    QTest::newRow("nine") << 9 << 3;
    QTest::newRow("ten") << 10 << 3;
}

void TestGaugeList::columns()
{
    QFETCH(int, count);
    QFETCH(int, columns);
    // No gauge file is written here, so only the number of pairs is under test.
    WorkDir wd;
    GaugeDefManager manager;
    const GaugeList list = GaugeListBuilder::build(pairs(count), manager, GaugeListBuilder::plotWindowDefaults());
    QCOMPARE(list.columns, columns);
    // One entry per pair, also when there are none.
    QCOMPARE(list.entries.size(), count);
}

void TestGaugeList::definitions_data()
{
    QTest::addColumn<QByteArray>("job");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QString>("translation"); // what the title lookup answers
    QTest::addColumn<bool>("defined");
    QTest::addColumn<QString>("title");

    // Rows cover a section found by job and result, the same one in other letter case, and a made
    // definition whose title comes from the look-up, from the name without STAT_ and _WERT, or
    // from the whole name when it has neither.
    QTest::newRow("defined") << QByteArray("STATUS_MESSWERTE") << QByteArray("STAT_OEL_WERT") << "Oel long"
                             << true << "Oil";
    QTest::newRow("defined, mixed case") << QByteArray("Status_Messwerte") << QByteArray("STAT_BPSCD_pOutVal_WERT")
                                         << QString() << true << "Rail";
    QTest::newRow("undefined, translated") << QByteArray("STATUS_MESSWERTE") << QByteArray("STAT_LOAD_WERT")
                                           << "Engine load" << false << "Engine load";
    QTest::newRow("undefined, stripped") << QByteArray("STATUS_MESSWERTE") << QByteArray("STAT_Ladedruck_WERT")
                                         << QString() << false << "Ladedruck";
    QTest::newRow("undefined, plain name") << QByteArray("STATUS_MESSWERTE") << QByteArray("IDENT") << QString()
                                           << false << "IDENT";
    // A result defined only under another job is not matched: job and result must both agree, so
    // this one gets a made title.
    QTest::newRow("other job of a defined result") << QByteArray("STATUS_OTHER") << QByteArray("STAT_OEL_WERT")
                                                   << QString() << false << "OEL";
}

void TestGaugeList::definitions()
{
    QFETCH(QByteArray, job);
    QFETCH(QByteArray, result);
    QFETCH(QString, translation);
    QFETCH(bool, defined);
    QFETCH(QString, title);

    WorkDir wd;
    // Written before reload, so the manager reads this folder's file.
    QVERIFY(wd.write("gauges/MSV70/definitions.txt", msv70Defs));
    GaugeDefManager manager;
    manager.reload();
    QStringList asked;
    // Records every name the builder asks about and answers with the row's translation; rows
    // without one fall back to the stripped name.
    const auto lookup = [&](const QString &name) {
        asked << name;
        return translation;
    };
    const GaugeList list = GaugeListBuilder::build({pair("MSV70", job.constData(), result.constData())}, manager,
                                                   GaugeListBuilder::plotWindowDefaults(), lookup);
    QCOMPARE(list.entries.size(), 1);
    const GaugeListEntry &entry = list.entries.first();
    QCOMPARE(entry.pair.resultName, result.toStdString());
    // A found definition keeps its fixed scale; a made one scales itself.
    QCOMPARE(entry.autoScale, !defined);
    QCOMPARE(entry.def.title, title);
    if (defined) {
        // A found definition's own title wins, so the look-up is never asked.
        QVERIFY(asked.isEmpty());
        // The section name becomes the definition's name: OIL for the Oil row, RPM for the Rail
        // row.
        QCOMPARE(entry.def.name, title == "Oil" ? QString("OIL") : QString("RPM"));
        QVERIFY(entry.def.max > 1);
        return;
    }
    // The look-up gets the upper-cased name, as the translations hold it.
    QCOMPARE(asked, QStringList{QString::fromLatin1(result).toUpper()});
    // A made definition stores its job and result names upper-cased, whatever case the pair had.
    QCOMPARE(entry.def.jobName, QString::fromLatin1(job).toUpper());
    QCOMPARE(entry.def.resultName, QString::fromLatin1(result).toUpper());
    // The defaults of every made definition: unit "-", a 0..1 scale for the auto-scale to widen,
    // general number format (decimals -1), no conversion, and fixed colours.
    QCOMPARE(entry.def.unit, QString("-"));
    QCOMPARE(entry.def.min, 0.0);
    QCOMPARE(entry.def.max, 1.0);
    QCOMPARE(entry.def.needleColor, QColor("#157DEC"));
    QCOMPARE(entry.def.color, QColor("#ff7f00"));
    QCOMPARE(entry.def.fillColor, QColor("#000000"));
    QCOMPARE(entry.def.textColor, QColor("#ffffff"));
    QCOMPARE(entry.def.titleColor, QColor("#FFFFFF"));
    QCOMPARE(entry.def.decimals, -1);
    QCOMPARE(entry.def.conversionFactor, 1.0);
}

void TestGaugeList::groupsByEcuInFirstSeenOrder()
{
    WorkDir wd;
    QVERIFY(wd.write("gauges/MSV70/definitions.txt", msv70Defs));
    // A second folder whose section names the job AEM_AFR; a pair with no ECU is matched to it by
    // job and result.
    QVERIFY(wd.write("gauges/AEM/definitions.txt",
                     "[AFR]\nJobname=AEM_AFR\nResultname=AEM_AFR\nMin=10\nMax=20\ntitle=Air/fuel\nunit=AFR\n"));
    GaugeDefManager manager;
    manager.reload();
    // The same result of another ECU does not take MSV70's definition; a
    // device's reading, which names no ECU, takes its device folder's.
    const QList<CJobResultPair> in = {pair("MSV70", "STATUS_MESSWERTE", "STAT_OEL_WERT"),
                                      pair("D73N57C0", "STATUS_MESSWERTE", "STAT_OEL_WERT"),
                                      pair("MSV70", "STATUS_MESSWERTE", "STAT_X_WERT"),
                                      pair("", "PLX_SERIAL_REALTIME", "AFR"),
                                      pair("", "AEM_AFR", "AEM_AFR")};
    // Entries come grouped by ECU, the groups in the order their ECU first appears: MSV70's two
    // pairs, then D73N57C0's, then the two without an ECU.
    const GaugeList list = GaugeListBuilder::build(in, manager, GaugeListBuilder::plotWindowDefaults());
    // Five entries give 2 columns, as in the columns table.
    QCOMPARE(list.columns, 2);
    QCOMPARE(list.entries.size(), 5);
    QCOMPARE(list.entries[0].pair.job.ecuName, std::string("MSV70"));
    QCOMPARE(list.entries[0].def.title, QString("Oil"));
    // The second MSV70 pair moves ahead of the D73N57C0 pair listed before it.
    QCOMPARE(list.entries[1].pair.resultName, std::string("STAT_X_WERT"));
    QCOMPARE(list.entries[1].autoScale, true);
    QCOMPARE(list.entries[2].pair.job.ecuName, std::string("D73N57C0"));
    QCOMPARE(list.entries[2].autoScale, true);
    // Not MSV70's Oil: another ECU gets a made definition titled from the stripped name.
    QCOMPARE(list.entries[2].def.title, QString("OEL"));
    QCOMPARE(list.entries[3].pair.job.jobName, std::string("PLX_SERIAL_REALTIME"));
    // No folder defines this result, so its made title is the plain name.
    QCOMPARE(list.entries[3].def.title, QString("AFR"));
    QCOMPARE(list.entries[3].autoScale, true);
    QCOMPARE(list.entries[4].def.title, QString("Air/fuel"));
    QCOMPARE(list.entries[4].def.max, 20.0);
    QCOMPARE(list.entries[4].autoScale, false);
}

void TestGaugeList::madeDialsNameWhatTheyShow()
{
    // A result without a definition: the name its values come under (an
    // Innovate input's function) and its unit; for values of another kind
    // the look follows them. A defined result keeps its definition for the
    // kind it was chosen with, and gets a made dial for another.
    WorkDir wd;
    QVERIFY(wd.write("gauges/MSV70/definitions.txt", msv70Defs));
    GaugeDefManager manager;
    manager.reload();
    // No ECU, and a display name that differs from the result name: the made title comes from the
    // display name and the unit from the result.
    CJobResultPair input = pair("", "INNOVATE", "TXb_2");
    input.result.displayName = input.resultDisplayName = "TXb_TEMP_2";
    input.result.unit = "degC";
    CJobResultPair oil = pair("MSV70", "STATUS_MESSWERTE", "STAT_OEL_WERT");
    // A defined result with its own display name and unit; the definition's title Oil still wins.
    oil.result.displayName = oil.resultDisplayName = "Oil temperature";
    oil.result.unit = "C";
    // An ECU's result without a translation is shown under its own name.
    CJobResultPair plain = pair("MSV70", "STATUS_MESSWERTE", "STAT_X_WERT");
    plain.result.displayName = plain.resultDisplayName = "STAT_X_WERT";
    const GaugeList list = GaugeListBuilder::build({input, oil, plain}, manager, GaugeListBuilder::plotWindowDefaults());
    QCOMPARE(list.entries.size(), 3);
    const GaugeListEntry &made = list.entries[0];
    QCOMPARE(made.def.title, QString("TXb_TEMP_2"));
    QCOMPARE(made.def.unit, QString("degC"));
    QVERIFY(made.autoScale);
    // Without a translation the title is the name without STAT_ and _WERT, and with no unit on the
    // result the unit falls back to "-".
    QCOMPARE(list.entries[2].def.title, QString("X"));
    QCOMPARE(list.entries[2].def.unit, QString("-"));

    // The look of a made dial for values named name, in unit.
    auto madeFor = [](const GaugeListEntry &entry, const char *name, const char *unit) {
        ResultKind kind;
        kind.name = name;
        kind.unit = unit;
        // True only for a made look: auto-scaling, titled and in the unit of the kind asked for,
        // on the default 0..1 scale.
        const GaugeLook look = entry.lookFor(kind);
        return look.autoScale && look.def.title == name && look.def.unit == unit && look.def.min == 0.0
            && look.def.max == 1.0;
    };
    // The same input shown as a pressure gets a fresh made dial.
    QVERIFY(madeFor(made, "TXb_PRESSURE_2", "bar"));

    const GaugeListEntry &defined = list.entries[1];
    QCOMPARE(defined.def.title, QString("Oil"));
    QVERIFY(!defined.autoScale);
    // Same name but unit K instead of C counts as another kind, so the definition is set aside.
    QVERIFY(madeFor(defined, "Oil temperature", "K"));
    // Asking with the kind the entry was built from gives back the definition with its 0..160
    // scale.
    const GaugeLook back = defined.lookFor(ResultKind(oil.result));
    QCOMPARE(back.def.title, QString("Oil"));
    QCOMPARE(back.def.max, 160.0);
    QVERIFY(!back.autoScale);
}

// Runs every private slot; each _data slot feeds rows to the test of the same name.
QTEST_MAIN(TestGaugeList)
#include "tst_gaugelist.moc"
