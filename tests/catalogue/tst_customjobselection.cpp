// The values a custom job picks, read from its ECU's description in the
// working directory: each selector's row gives its result by the row's short
// name, in the order of the arguments; a job that picks nothing by its
// arguments is not filtered; a description that does not read picks nothing
// and is said once, and is read again at the next run.
#include "cjob.h"
#include "customjobselection.h"
#include "latin1.h"
#include "logcapture.h"
#include "prgwriter.h"
#include "workdir.h"

#include <QDir>
#include <QtTest>

namespace {
// MSV70 picks from BETRIEBSWTAB by ADR_ALT, D73N57C0 from SG_FUNKTIONEN by
// ID after a prefix.
bool writeEcus(const WorkDir &wd, bool withDiesel = true)
{
    QDir().mkpath(wd.filePath("ecu"));
    PrgWriter petrol;
    petrol.setDescription("ECU:Petrol\n");
    petrol.setJobs({"MW_SELECT_LESEN_NORM"});
    petrol.addTable("BETRIEBSWTAB", {"ADR_ALT", "ADR", "NAME", "LNAME"},
                    {{"0x4A10", "0x0010", "ENG_NAVRG", "Motordrehzahl"},
                     {"0x4A11", "0x0011", "CTSCD_TCLNT", "Kuehlmittel"},
                     {"0x4A13", "0x0013", "BPSCD_pOutVal", "Ladedruck"}});
    if (!petrol.write(wd.filePath("ecu/MSV70.prg")))
        return false;
    if (!withDiesel)
        return true;
    PrgWriter diesel;
    diesel.setDescription("ECU:Diesel\n");
    diesel.setJobs({"STATUS_BLOCK_LESEN"});
    diesel.addTable("SG_FUNKTIONEN", {"ARG", "ID", "RESULTNAME", "INFO"},
                    {{"IUBAT", "0x5A01", "STAT_UBATT_WERT", "Batteriespannung"},
                     {"ITMOT", "0x5A02", "STAT_MOTORTEMP_WERT", "Motortemperatur"}});
    return diesel.write(wd.filePath("ecu/D73N57C0.prg"));
}

CJob customJob(const char *ecu, const char *job, const char *arguments)
{
    CJob j(ecu, job);
    j.virtualName = "SET_1";
    j.arguments = arguments;
    return j;
}
} // namespace

class TestCustomJobSelection : public QObject
{
    Q_OBJECT
private slots:
    void picks_data();
    void picks();
    void unreadableDescriptionPicksNothing();
};

void TestCustomJobSelection::picks_data()
{
    QTest::addColumn<QString>("ecu");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<bool>("selects");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("two rows") << "MSV70" << "MW_SELECT_LESEN_NORM" << "4A104A11" << true
                              << QStringList{"STAT_ENG_NAVRG_WERT", "STAT_CTSCD_TCLNT_WERT"};
    QTest::newRow("argument order, each once") << "MSV70" << "MW_SELECT_LESEN_NORM" << "4A134A104A13" << true
                                               << QStringList{"STAT_BPSCD_pOutVal_WERT", "STAT_ENG_NAVRG_WERT"};
    QTest::newRow("no such row") << "MSV70" << "MW_SELECT_LESEN_NORM" << "4A104A99" << true
                                 << QStringList{"STAT_ENG_NAVRG_WERT"};
    QTest::newRow("arguments of a broken length") << "MSV70" << "MW_SELECT_LESEN_NORM" << "4A1" << true
                                                  << QStringList();
    QTest::newRow("result names as the table has them")
        << "D73N57C0" << "STATUS_BLOCK_LESEN" << "3;JA;ID;0x5A02;0x5A01" << true
        << QStringList{"STAT_MOTORTEMP_WERT", "STAT_UBATT_WERT"};
    QTest::newRow("prefix only") << "D73N57C0" << "STATUS_BLOCK_LESEN" << "3;JA;ID" << true << QStringList();
    QTest::newRow("no arguments") << "MSV70" << "MW_SELECT_LESEN_NORM" << "" << false << QStringList();
    QTest::newRow("no measuring job") << "MSV70" << "STATUS_LMM" << "4A10" << false << QStringList();
}

void TestCustomJobSelection::picks()
{
    QFETCH(QString, ecu);
    QFETCH(QString, job);
    QFETCH(QString, arguments);
    QFETCH(bool, selects);
    QFETCH(QStringList, names);
    WorkDir wd;
    QVERIFY(writeEcus(wd));
    const CustomJobSelection selection;
    const CJob j = customJob(Latin1::toStd(ecu).c_str(), Latin1::toStd(job).c_str(), Latin1::toStd(arguments).c_str());
    for (int run = 0; run < 2; ++run) {
        QStringList picked{"left over"};
        QString problem{"left over"};
        QCOMPARE(selection.select(j, picked, problem), selects);
        QCOMPARE(picked, names);
        QCOMPARE(problem, QString());
    }
}

void TestCustomJobSelection::unreadableDescriptionPicksNothing()
{
    WorkDir wd;
    QVERIFY(writeEcus(wd, false));
    LogCapture log("customjobseditor");
    const CustomJobSelection selection;
    const CJob j = customJob("D73N57C0", "STATUS_BLOCK_LESEN", "3;JA;ID;0x5A01");
    QStringList picked;
    QString problem;
    const QString why("D73N57C0 STATUS_BLOCK_LESEN '3;JA;ID;0x5A01': table SG_FUNKTIONEN of D73N57C0.prg "
                      "does not read, so no value is picked");
    for (int run = 0; run < 3; ++run) {
        QVERIFY(selection.select(j, picked, problem));
        QCOMPARE(picked, QStringList());
        QCOMPARE(problem, why);
    }
    QCOMPARE(log.count("WARN " + why), 1);
    // Once the description is there, its picks count (the table is tried
    // again a little later, not with every run).
    QVERIFY(writeEcus(wd, true));
    QTRY_VERIFY_WITH_TIMEOUT(selection.select(j, picked, problem) && problem.isEmpty(), 5000);
    QCOMPARE(picked, QStringList{"STAT_UBATT_WERT"});
}

QTEST_MAIN(TestCustomJobSelection)
#include "tst_customjobselection.moc"
