/*
 * These tests drive EdiabasJobSimulation with seeded draws and compare the CJob results it fills
 * in against tables of Expect rows. checkResult is the common judge: it matches name, type and
 * format, then tests the value by its Kind, and for kinds other than Text it checks that the text
 * is the value printed with %E. Rows for a matching ECU name come ahead of the job's own rows, and
 * unmatched job names fall back to an unknown-job set. A SelectedResults object can cut the list
 * down to picked names, or make the job fail. Each test sets up a WorkDir before simulating.
 */
#include "cjob.h"
#include "ediabasjobsimulation.h"
#include "latin1.h"
#include "selectedresults.h"
#include "workdir.h"

#include <QDateTime>
#include <QtTest>
#include <cmath>

// One expected result: name, type, format and how its value is made.
struct Expect {
    // Scaled means a draw times factor. Ratio means a value between 0 and factor. Fixed means
    // exactly factor. Text means the text is compared as given. Unscaled means a whole number from
    // 0 to 32767.
    enum Kind { Scaled, Ratio, Fixed, Text, Unscaled };
    const char *name;
    const char *type;
    int format;
    Kind kind;
    double factor; // Scaled: k, Ratio: high bound, Fixed: the value
    int modulo;    // Scaled: n; offset below for the one row that subtracts
    // This is added to each draw before scaling. With -10, STATUS_INT_WERT covers draws from -10
    // to 9.
    int offset;
    const char *text;
};
Q_DECLARE_METATYPE(QVector<Expect>)

static Expect scaled(const char *name, int n, double k, int offset = 0)
{
    // The type is real with format 8, so checkResult reads realValue.
    return {name, "real", 8, Expect::Scaled, k, n, offset, nullptr};
}
static Expect ratio(const char *name, double high = 1)
{
    // With the default high bound of 1, the value must lie in [0, 1].
    return {name, "real", 8, Expect::Ratio, high, 0, 0, nullptr};
}
static Expect text(const char *name, const char *value)
{
    // The type is string with format 6. The text is compared as given and no value is checked.
    return {name, "string", 6, Expect::Text, 0, 0, 0, value};
}

class TestEdiabasJobSimulation : public QObject
{
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void msv70DataBytes();
    void manyResults();
    void unknownJob();
    void changingResultsEveryTenthCall();
    void seededRunsRepeat();
    void drawsCoverTheRange();
    void pickedResultsOnly_data();
    void pickedResultsOnly();
};

void TestEdiabasJobSimulation::rows_data()
{
    QTest::addColumn<QString>("ecu");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("virtualName");
    QTest::addColumn<QVector<Expect>>("expected");

    const QVector<Expect> d73 = {scaled("STAT_MoFVSS_a_WERT", 20, 99.48274),
                                 scaled("STAT_FAHRZEUGBESCHLEUNIGUNG_WERT", 20, 0.98274),
                                 scaled("STAT_GESCHWINDIGKEIT_WERT", 20, 0.68274),
                                 scaled("STAT_MoFVSS_vAccMon_WERT", 20, 0.38274)};
    // DATEN is fixed hex text. ANZAHL is an int with format 2 and fixed value 3, whose text is
    // therefore 3.000000E+00.
    const QVector<Expect> gs19d = {{"DATEN", "data", 7, Expect::Text, 0, 0, 0, "00102233ABCD"},
                                   {"ANZAHL", "int", 2, Expect::Fixed, 3, 0, 0, "3.000000E+00"},
                                   scaled("STAT_GESCHWINDIGKEIT_WERT", 20, 0.68274),
                                   scaled("STAT_MoFVSS_vAccMon_WERT", 20, 0.38274)};
    // The value is (draw from 0..19 minus 10) × 0.48274, so draw 0 gives -4.8274.
    const QVector<Expect> statusInt = {scaled("STATUS_INT_WERT", 20, 0.48274, -10), text("STATUS_INT_EINH", "[1]"),
                                       text("JOB_STATUS", "OKAY")};
    const QVector<Expect> statusLmm = {scaled("STATUS_LMM_WERT", 50, 3.1415963456),
                                       text("STATUS_LMM_EINH", "[kg/h]"), text("JOB_STATUS", "OKAY")};
    const QVector<Expect> norm = {{"BINARY_DATA", "binary", 7, Expect::Text, 0, 0, 0, "0011223344556677889900"},
                                  ratio("STAT_ENG_NAVRG_WERT", 5000),
                                  ratio("STAT_CTSCD_TCLNT_WERT", 100),
                                  ratio("STAT_AFSCD_MAIRPERCYL_WERT", 1200),
                                  ratio("STAT_BPACD_ROUT_WERT", 100),
                                  ratio("STAT_BPSCD_pOutVal_WERT", 3000),
                                  ratio("STAT_IATSCD_TAIRCATS_WERT", 1000),
                                  ratio("STAT_LSU_RLMBD[0]_WERT", 32),
                                  ratio("STAT_RAILCD_PPEAK_WERT", 1300),
                                  ratio("STAT_INJCRV_QMI1DES_WERT", 1000),
                                  ratio("STAT_INJCRV_TIMI1ET_WERT", 1000),
                                  ratio("STAT_INJCRV_PHIMI1DES_WERT", 20)};
    // INT1 is a whole number from 0 to 89 (factor 1, n 90). INT2 lies within [0, 1].
    const QVector<Expect> twoInt = {{"INT1", "integer", 8, Expect::Scaled, 1, 90, 0, nullptr},
                                    {"INT2", "integer", 8, Expect::Ratio, 1, 0, 0, nullptr},
                                    text("JOB_STATUS", "OKAY")};
    // POUTVAL is drawn unscaled, while the other values are ratios.
    const QVector<Expect> mwSelect = {text("STAT_InjCtl_qSetUnBal_EINH", "mg/hub"),
                                      {"STAT_BPSCD_POUTVAL_WERT", "real", 8, Expect::Unscaled, 0, 0, 0, nullptr},
                                      ratio("STAT_INJCTL_QSETUNBAL_WERT"), ratio("STAT_INJVLV_QFBCCYL[5]_WERT"),
                                      text("JOB_STATUS", "OKAY")};

    // The four rows for D73N57C0 come before the job's own three rows.
    QTest::newRow("D73N57C0 + STATUS_LMM") << "D73N57C0" << "STATUS_LMM" << "" << d73 + statusLmm;
    QTest::newRow("GS19D + STATUS_INT") << "GS19D" << "STATUS_INT" << "" << gs19d + statusInt;
    // XYZ has no rows of its own, so only the job's rows appear.
    QTest::newRow("STATUS_INT") << "XYZ" << "STATUS_INT" << "" << statusInt;
    QTest::newRow("MW_SELECT_LESEN_NORM") << "XYZ" << "MW_SELECT_LESEN_NORM" << "" << norm;
    QTest::newRow("TEST_TWO_INTEGER") << "XYZ" << "TEST_TWO_INTEGER" << "" << twoInt;
    QTest::newRow("MW_SELECT_LESEN virtual") << "XYZ" << "MW_SELECT_LESEN" << "MY_VIEW" << mwSelect;
    // Without a virtual name, MW_SELECT_LESEN yields no results at all.
    QTest::newRow("MW_SELECT_LESEN plain") << "XYZ" << "MW_SELECT_LESEN" << "" << QVector<Expect>{};
    // D73N57C0_SERIAL does not match D73N57C0, so only the job's rows appear.
    QTest::newRow("ECU names exact") << "D73N57C0_SERIAL" << "STATUS_LMM" << "" << statusLmm;
    // The lower-case job name does not match STATUS_LMM and falls back to the unknown job. Its
    // value has format 2 and comes before JOB_STATUS and the unit, an order unlike the known jobs.
    QTest::newRow("job names exact") << "D73N57C0" << "status_lmm" << ""
                                     << d73 + QVector<Expect>{{"STATUS_UNKNOWN_WERT", "real", 2, Expect::Scaled, 1, 20,
                                                               0, nullptr},
                                                              text("JOB_STATUS", "OKAY"),
                                                              text("STATUS_UNKNOWN_EINH", "kg/h")};
}

static void checkResult(const CJobResult &r, const Expect &e)
{
    QCOMPARE(QString::fromLatin1(r.name.c_str()), QString::fromLatin1(e.name));
    QCOMPARE(r.typeName, std::string(e.type));
    QCOMPARE(r.format, e.format);
    // No catalogue in the working directory: every display name is the name.
    QCOMPARE(r.displayName, r.name);
    // A Scaled value with format 2 is stored in intValue. Every other value is read from
    // realValue.
    const double v = e.format == 2 && e.kind == Expect::Scaled ? double(r.intValue) : r.realValue;
    switch (e.kind) {
    // Text rows return here, because their textValue holds text rather than a printed number.
    case Expect::Text:
        QCOMPARE(QByteArray(r.textValue), QByteArray(e.text));
        return;
    case Expect::Fixed:
        QCOMPARE(v, e.factor);
        break;
    case Expect::Scaled: {
        // (rand % n + offset) * k through a 32-bit float: find the draw.
        bool found = false;
        // Each possible draw is tried. For example, with k 0.68274 and draw 3 the product 2.04822
        // is rounded to float and widened back. Exact equality holds only because the same float
        // rounding is repeated.
        for (int draw = 0; draw < e.modulo && !found; ++draw)
            found = v == double(float((draw + e.offset) * e.factor));
        QVERIFY2(found, qPrintable(QString::number(v, 'g', 17)));
        break;
    }
    case Expect::Ratio:
        // The high bound is inclusive, and negative values fail.
        QVERIFY(v >= 0 && v <= e.factor);
        break;
    case Expect::Unscaled:
        QVERIFY(v >= 0 && v <= 32767 && v == std::floor(v));
        break;
    }
    // A value of 3, for example, must read 3.000000E+00.
    QCOMPARE(QByteArray(r.textValue), QString::asprintf("%E", v).toLatin1());
}

void TestEdiabasJobSimulation::rows()
{
    QFETCH(QString, ecu);
    QFETCH(QString, job);
    QFETCH(QString, virtualName);
    QFETCH(QVector<Expect>, expected);
    WorkDir wd;
    EdiabasJobSimulation sim;
    // A fixed seed makes the 100 runs draw the same sequence each time the test runs.
    sim.seed(42);
    for (int run = 0; run < 100; ++run) {
        CJob j(ecu.toStdString(), job.toStdString());
        j.virtualName = virtualName.toStdString();
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        sim.getJob(j);
        // The time stamp is set during getJob, between the two clock reads.
        QVERIFY(j.timeStamp >= before && j.timeStamp <= QDateTime::currentMSecsSinceEpoch());
        // callCount grows by one for each getJob on this simulation.
        QCOMPARE(sim.callCount, run + 1);
        QCOMPARE(j.getResultCount(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            checkResult(j.resultAt(i), expected.at(i));
            // The test stops at the first failing result so that one bad row is not reported 100
            // times.
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void TestEdiabasJobSimulation::msv70DataBytes()
{
    WorkDir wd;
    EdiabasJobSimulation sim;
    sim.seed(7);
    for (int run = 0; run < 50; ++run) {
        CJob j("MSV70", "STATUS_INT");
        sim.getJob(j);
        // The three MSV70 rows come before the three STATUS_INT rows.
        QCOMPARE(j.getResultCount(), 3 + 3);
        checkResult(j.resultAt(0), scaled("STAT_MoFVSS_a_WERT", 20, 99.48274));
        const CJobResult &data = j.resultAt(1);
        QCOMPARE(data.name, std::string("DATEN"));
        QCOMPARE(data.typeName, std::string("binary"));
        QCOMPARE(data.format, 7);
        // DATEN is the text of result 0 padded with zero bytes to 64 and written as upper-case
        // hex, which makes 128 digits.
        QByteArray bytes(j.resultAt(0).textValue);
        bytes.append(64 - bytes.size(), '\0');
        QCOMPARE(QByteArray(data.textValue), bytes.toHex().toUpper());
        // MSV70's speed row uses the factor 12.68274, unlike D73N57C0's 0.68274.
        checkResult(j.resultAt(2), scaled("STAT_GESCHWINDIGKEIT_WERT", 20, 12.68274));
        QCOMPARE(j.resultAt(3).name, std::string("STATUS_INT_WERT"));
    }
}

void TestEdiabasJobSimulation::manyResults()
{
    WorkDir wd;
    EdiabasJobSimulation sim;
    CJob j("XYZ", "TEST_MANY_RESULTS");
    sim.getJob(j);
    // Each of the 200 turns gives its unit, its value and a status of its own.
    QCOMPARE(j.getResultCount(), 600);
    for (int i = 0; i < 200; ++i) {
        const QString n = QString::number(i);
        checkResult(j.resultAt(3 * i), text(qPrintable("STAT_InjCtl_qSetUnBal_EINH_" + n), "mg/hub"));
        checkResult(j.resultAt(3 * i + 1), ratio(qPrintable("STAT_InjCtl_qSetUnBal_WERT_" + n)));
        // Every value row carries the same comment.
        QCOMPARE(j.resultAt(3 * i + 1).comment, std::string("qsetunlab_comment"));
        checkResult(j.resultAt(3 * i + 2), text("JOB_STATUS", "OKAY"));
    }
}

void TestEdiabasJobSimulation::unknownJob()
{
    WorkDir wd;
    EdiabasJobSimulation sim;
    sim.seed(1);
    QSet<int> seen;
    for (int run = 0; run < 200; ++run) {
        CJob j("XYZ", "ABC");
        sim.getJob(j);
        QCOMPARE(j.getResultCount(), 3);
        QCOMPARE(j.jobTitle, std::string("Unknown"));
        const CJobResult &v = j.resultAt(0);
        QCOMPARE(v.name, std::string("STATUS_UNKNOWN_WERT"));
        QCOMPARE(v.typeName, std::string("real"));
        QCOMPARE(v.format, 2);
        // The value is an integer draw from 0 to 19, and its text is that number printed with %E.
        QVERIFY(v.intValue >= 0 && v.intValue < 20);
        QCOMPARE(QByteArray(v.textValue), QString::asprintf("%E", double(v.intValue)).toLatin1());
        seen.insert(v.intValue);
        checkResult(j.resultAt(1), text("JOB_STATUS", "OKAY"));
        checkResult(j.resultAt(2), text("STATUS_UNKNOWN_EINH", "kg/h"));
    }
    // Over 200 runs, every one of the 20 possible values must appear.
    QCOMPARE(seen.size(), 20);
}

void TestEdiabasJobSimulation::changingResultsEveryTenthCall()
{
    WorkDir wd;
    EdiabasJobSimulation sim;
    sim.seed(3);
    const QVector<Expect> okay = {text("STAT_InjCtl_qSetUnBal_EINH", "mg/hub"), ratio("STAT_InjCtl_qSetUnBal_WERT"),
                                  text("JOB_STATUS", "OKAY")};
    int errors = 0;
    for (int call = 0; call < 45; ++call) {
        // Every job counts, not only this one.
        CJob j("XYZ", call % 4 == 3 ? "STATUS_INT" : "TEST_MW_SELECT_CHANGING_RESULTS");
        sim.getJob(j);
        if (j.jobName != "TEST_MW_SELECT_CHANGING_RESULTS")
            continue;
        // The error comes on calls 0, 10, 20, 30 and 40. Taken mod 4 these are 0, 2, 0, 2 and 0,
        // never 3, so all five reach this check.
        if (call % 10 == 0) {
            ++errors;
            QCOMPARE(j.getResultCount(), 1);
            checkResult(j.resultAt(0), text("JOB_STATUS", "ERROR_ARGUMENT"));
        } else {
            QCOMPARE(j.getResultCount(), 3);
            for (int i = 0; i < 3; ++i)
                checkResult(j.resultAt(i), okay.at(i));
        }
    }
    QCOMPARE(errors, 5); // calls 0, 10, 20, 30 and 40
}

void TestEdiabasJobSimulation::seededRunsRepeat()
{
    WorkDir wd;
    EdiabasJobSimulation a;
    EdiabasJobSimulation b;
    a.seed(99);
    b.seed(99);
    for (int i = 0; i < 20; ++i) {
        CJob ja("D73N57C0", "MW_SELECT_LESEN_NORM");
        // jb is copied before either run, so both jobs start the same.
        CJob jb = ja;
        a.getJob(ja);
        b.getJob(jb);
        QCOMPARE(ja.getResultCount(), jb.getResultCount());
        for (int r = 0; r < ja.getResultCount(); ++r)
            QCOMPARE(ja.resultAt(r).realValue, jb.resultAt(r).realValue);
    }
}

void TestEdiabasJobSimulation::drawsCoverTheRange()
{
    WorkDir wd;
    EdiabasJobSimulation sim;
    sim.seed(12345);
    int lo = 32767;
    int hi = 0;
    // 20000 draws must all lie in 0..32767 and must come within 100 of both ends.
    for (int i = 0; i < 20000; ++i) {
        const int r = sim.rand();
        QVERIFY(r >= 0 && r <= 32767);
        lo = qMin(lo, r);
        hi = qMax(hi, r);
    }
    QVERIFY(lo < 100);
    QVERIFY(hi > 32667);
    // randomResult gives a real value with format 8 between the two bounds given.
    const CJobResult r = sim.randomResult("R", 0, 50);
    QVERIFY(r.realValue >= 0 && r.realValue <= 50);
    QCOMPARE(r.typeName, std::string("real"));
    QCOMPARE(r.format, 8);
}

namespace {
// Picks for the jobs with arguments: the names, separated by ","; "!" and a
// text for a description that does not read.
class FixedPicks : public SelectedResults
{
public:
    // Returns false when the job has no arguments, which means nothing is picked. Otherwise it
    // returns true with either names or a problem set, both cleared first.
    bool select(const CJob &job, QStringList &names, QString &problem) const override
    {
        names.clear();
        problem.clear();
        if (job.arguments.empty())
            return false;
        const QString arguments = Latin1::toQString(job.arguments);
        // A leading "!" makes the rest of the text the problem, and the names stay empty.
        if (arguments.startsWith(QLatin1Char('!')))
            problem = arguments.mid(1);
        else
            names = arguments.split(QLatin1Char(','), Qt::SkipEmptyParts);
        return true;
    }
};

QStringList namesOf(const CJob &job)
{
    QStringList names;
    // The names are collected in result order so that the test can compare the order picked.
    for (const CJobResult &r : job.results)
        names << Latin1::toQString(r.name);
    return names;
}
} // namespace

void TestEdiabasJobSimulation::pickedResultsOnly_data()
{
    QTest::addColumn<QString>("ecu");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("picks");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("two of MW_SELECT_LESEN_NORM")
        << "MSV70" << "MW_SELECT_LESEN_NORM" << "STAT_ENG_NAVRG_WERT,STAT_CTSCD_TCLNT_WERT"
        << QStringList{"STAT_ENG_NAVRG_WERT", "STAT_CTSCD_TCLNT_WERT"};
    // In the order picked, whatever the letter case; the ECU's row counts
    // as well.
    QTest::newRow("order and case") << "MSV70" << "MW_SELECT_LESEN_NORM"
                                    << "STAT_GESCHWINDIGKEIT_WERT,stat_bpscd_poutval_wert"
                                    << QStringList{"STAT_GESCHWINDIGKEIT_WERT", "STAT_BPSCD_pOutVal_WERT"};
    // A value the simulation has no row for is simulated under its name.
    QTest::newRow("unknown value") << "D73N57C0" << "STATUS_BLOCK_LESEN" << "STAT_UBATT_WERT"
                                   << QStringList{"STAT_UBATT_WERT"};
    // The select call succeeds with an empty list, so the job gives no results.
    QTest::newRow("nothing picked") << "MSV70" << "MW_SELECT_LESEN_NORM" << "," << QStringList();
    // What the job picks is not known: it fails, and says why.
    QTest::newRow("description does not read")
        << "MSV70" << "MW_SELECT_LESEN_NORM" << "!table of MSV70.prg does not read" << QStringList();
    // The select call returns false, so all seven GS19D and STATUS_INT results come in their usual
    // order.
    QTest::newRow("no arguments: every value")
        << "GS19D" << "STATUS_INT" << ""
        << QStringList{"DATEN", "ANZAHL", "STAT_GESCHWINDIGKEIT_WERT", "STAT_MoFVSS_vAccMon_WERT", "STATUS_INT_WERT",
                       "STATUS_INT_EINH", "JOB_STATUS"};
}

void TestEdiabasJobSimulation::pickedResultsOnly()
{
    QFETCH(QString, ecu);
    QFETCH(QString, job);
    QFETCH(QString, picks);
    QFETCH(QStringList, names);
    WorkDir wd;
    EdiabasJobSimulation sim;
    sim.setSelectedResults(std::make_shared<FixedPicks>());
    for (int run = 0; run < 20; ++run) {
        CJob j(Latin1::toStd(ecu), Latin1::toStd(job));
        // A virtual name is set on every run.
        j.virtualName = "SET_1";
        j.arguments = Latin1::toStd(picks);
        const bool unread = picks.startsWith(QLatin1Char('!'));
        // getJob returns false only when the picks cannot be read.
        QCOMPARE(sim.getJob(j), !unread);
        QCOMPARE(Latin1::toQString(j.errorText), unread ? picks.mid(1) : QString());
        QCOMPARE(namesOf(j), names);
        // Every format 8 value, including one simulated only under a picked name, must be printed
        // and finite.
        for (const CJobResult &r : j.results) {
            if (r.format != 8)
                continue;
            QVERIFY2(r.textValue[0] != '\0', r.name.c_str());
            QVERIFY2(std::isfinite(r.realValue), r.name.c_str());
        }
    }
}

QTEST_MAIN(TestEdiabasJobSimulation)
#include "tst_ediabasjobsimulation.moc"
