/*
 * Exercises DataLogger in the test's own thread. Harness wraps a logger whose clock reads a field
 * the test sets, and the loggerfixture helpers build filter columns and finished CJob objects that
 * go through handleData. Each test then compares the CSV and side-file bytes left on disk after
 * stopLog. Many tests come in pairs: a _data function whose rows QTest feeds, through QFETCH, to
 * the test of the same name. Each test holds a WorkDir while it runs and reads back the files
 * written meanwhile. Two tests start this same binary again as a child process; main routes the
 * child arguments to a function that aborts or fills a size-limited file, and the parent checks
 * how the child ended and what it left.
 */
#include "datalogger.h"
#include "exactnumber.h"
#include "loggerfixture.h"
#include "q14point7thread.h"
#include "workdir.h"

#include <QDomDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

using namespace loggerfixture;

// A logger driven in the test's own thread, with a fixed clock.
struct Harness
{
    DataLogger logger;
    // Starts at t0(), so a log started before the clock moves counts job times from t0(); tests
    // assign a later value to model the time a job is handled rather than when it ran.
    qint64 now = t0();
    Harness()
    {
        // The lambda reads now through this on every call, so later assignments reach the logger
        // at once; the Harness must stay where it was built for as long as the logger can call its
        // clock.
        logger.setClock([this] { return now; });
    }
    void configure(int timeFormat, QChar separator, QChar decimal, bool fill)
    {
        logger.setTimeFormat(timeFormat);
        logger.setSeparator(separator);
        logger.setDecimalSeparator(decimal);
        logger.setFillColumns(fill);
    }
    QByteArray stop()
    {
        // The name is taken before stopping, while the logger still reports the open file.
        const QString name = logger.fileName();
        logger.stopLog();
        QFile f(name);
        // Read only after stopLog has returned, so the bytes are what the logger left in the
        // closed file; if the file cannot be opened, readAll yields an empty array and the
        // caller's comparison fails.
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

// Each slot is one test; a slot with a _data partner runs once per row of it.
class TestDataLogger : public QObject
{
    Q_OBJECT
private slots:
    void golden_data();
    void golden();
    void cells_data();
    void cells();
    void linesSplitIntoHeaderFields_data();
    void linesSplitIntoHeaderFields();
    void syncJobWritesNoLineOfItsOwn();
    void runWithoutAResultLeavesItsCellEmpty_data();
    void runWithoutAResultLeavesItsCellEmpty();
    void jobsOfOneNameKeepTheirColumns_data();
    void jobsOfOneNameKeepTheirColumns();
    void timeOfDayWraps();
    void earlyJobIgnoredAndMarkers();
    void fileNames();
    void sideFile();
    void ruleStopsAndRestarts();
    void ruleJudgesNumbersOnly();
    void sourceRawBytesStayText();
    void columnsChangeStartsNewFile();
    void unwritableFolderReported();
    void linesSurviveACrash();
    void fullDiskStopsTheLog_data();
    void fullDiskStopsTheLog();
};

void TestDataLogger::golden_data()
{
    // timeFormat goes to setTimeFormat as is; by their expected bytes, rows 0 to 3 write
    // milliseconds since the start, a seconds time with the decimal separator, the job's clock
    // time of day, and the clock's milliseconds when the job was handled.
    QTest::addColumn<int>("timeFormat");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<QByteArray>("expected");

    // J1 ran 1500 ms and J2 1700 ms after the log started at t0(), giving the times 1500 and 1700;
    // with fill off J2's line leaves A and B empty and J1's leaves Z empty, and J1's "3.500000" is
    // written as 3.5.
    QTest::newRow("ms ; fill off") << 0 << QChar(';') << QChar('.') << false
                                   << QByteArray("time;A;B;Z\r\n1500;3.5;7;\r\n1700;;;42\r\n");
    // Fill on: J2's line repeats J1's last A and B, 3.5 and 7, before its own 42.
    QTest::newRow("ms ; fill on") << 0 << QChar(';') << QChar('.') << true
                                  << QByteArray("time;A;B;Z\r\n1500;3.5;7;\r\n1700;3.5;7;42\r\n");
    QTest::newRow("ms tab comma") << 0 << QChar('\t') << QChar(',') << false
                                  << QByteArray("time\tA\tB\tZ\r\n1500\t3,5\t7\t\r\n1700\t\t\t42\r\n");
    // 1500 ms after the start is written as 00:00:01 followed by ,500, the decimal comma also
    // separating the milliseconds.
    QTest::newRow("seconds comma") << 1 << QChar(';') << QChar(',') << false
                                   << QByteArray("time;A;B;Z\r\n00:00:01,500;3,5;7;\r\n00:00:01,700;;;42\r\n");
    QTest::newRow("seconds , dot") << 1 << QChar(',') << QChar('.') << true
                                   << QByteArray("time,A,B,Z\r\n00:00:01.500,3.5,7,\r\n00:00:01.700,3.5,7,42\r\n");
    // The same character for both: numbers and times keep a "." instead.
    QTest::newRow("seconds , ,") << 1 << QChar(',') << QChar(',') << true
                                 << QByteArray("time,A,B,Z\r\n00:00:01.500,3.5,7,\r\n00:00:01.700,3.5,7,42\r\n");
    // The clock time is local time of day, so the expected text is computed here with the same
    // format rather than written out, and the row holds under any time zone.
    const QByteArray c1 = QDateTime::fromMSecsSinceEpoch(t0() + 1500).time().toString("HH:mm:ss.zzz").toLatin1();
    const QByteArray c2 = QDateTime::fromMSecsSinceEpoch(t0() + 1700).time().toString("HH:mm:ss.zzz").toLatin1();
    QTest::newRow("clock time") << 2 << QChar(';') << QChar('.') << false
                                << QByteArray("time;A;B;Z\r\n" + c1 + ";3.5;7;\r\n" + c2 + ";;;42\r\n");
    // Both lines carry t0()+2000, the clock value golden sets before handling either job, not the
    // jobs' own times 1500 and 1700 after t0().
    const QByteArray sys = QByteArray::number(t0() + 2000);
    QTest::newRow("system ms") << 3 << QChar(';') << QChar('.') << false
                               << QByteArray("time;A;B;Z\r\n" + sys + ";3.5;7;\r\n" + sys + ";;;42\r\n");
}

void TestDataLogger::golden()
{
    QFETCH(int, timeFormat);
    QFETCH(QChar, separator);
    QFETCH(QChar, decimal);
    QFETCH(bool, fill);
    QFETCH(QByteArray, expected);
    WorkDir wd;
    Harness h;
    h.configure(timeFormat, separator, decimal, fill);
    h.logger.addToFilter(column("J1", "A"));
    h.logger.addToFilter(column("J1", "B"));
    h.logger.addToFilter(column("J2", "Z"));
    // startLog reads the clock, still t0(), as the start time from which relative times are
    // counted.
    h.logger.startLog();
    QCOMPARE(h.logger.fileStatus(), int(DataLogger::Saving));
    // Moved only after the start, so formats 0 to 2 still count from t0() while format 3 shows
    // this value.
    h.now = t0() + 2000;
    h.logger.handleData(job("J1", t0() + 1500, {result("A", "3.500000"), result("B", "7")}));
    QCOMPARE(h.logger.lineCount(), 1); // the header goes with the first line
    h.logger.handleData(job("J2", t0() + 1700, {result("Z", "42")}));
    // A job with no filter column adds no line, so the count stays at 2 and the expected bytes
    // hold no OTHER line.
    h.logger.handleData(job("OTHER", t0() + 1800, {result("A", "1")}));
    QCOMPARE(h.logger.lineCount(), 2);
    QCOMPARE(h.stop(), expected);
}

void TestDataLogger::cells_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("format");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QString>("cell");
    // The second field is handed to cellText as its format argument; the numbers 5 to 8 are taken
    // as the rows give them, each row's name telling the case it covers.
    QTest::newRow("comma") << "12.5" << 8 << QChar(',') << "12,5";
    QTest::newRow("text") << "abc" << 6 << QChar('.') << "abc";
    // Every digit of the number, and no more than it takes.
    QTest::newRow("seven digits") << "1234567" << 8 << QChar('.') << "1234567";
    QTest::newRow("32-bit counter") << "4294967295" << 5 << QChar('.') << "4294967295";
    QTest::newRow("real, comma") << "12345.678" << 8 << QChar(',') << "12345,678";
    // A value printed in exponent form with seven significant digits comes back as the plain
    // decimal 12345.68.
    QTest::newRow("%E text") << "1.234568E+04" << 8 << QChar('.') << "12345.68";
    // Trailing zeros of the fraction are dropped, and the decimal point with them once nothing
    // follows it.
    QTest::newRow("trailing zeros") << "3.500000" << 8 << QChar('.') << "3.5";
    // A magnitude this small keeps its exponent, written with two exponent digits, and still takes
    // the comma as decimal.
    QTest::newRow("below a millionth") << "1.5e-7" << 8 << QChar(',') << "1,5e-07";
    QTest::newRow("blanks are no number") << " \t" << 8 << QChar('.') << " \t";
    // These rows expect the text unchanged, also where it reads as decimal digits or as a number
    // with an exponent, so no leading zeros or digits are lost.
    QTest::newRow("hex stays") << "0A1B" << 7 << QChar('.') << "0A1B";
    QTest::newRow("hex digits stay") << "00012345" << 7 << QChar('.') << "00012345";
    QTest::newRow("hex exponent stays") << "1E10" << 7 << QChar(',') << "1E10";
    QTest::newRow("empty") << "" << 8 << QChar('.') << "";
    // The cell separator passed in cells() is ';', so a ';' inside a text becomes a space and the
    // cell stays one field.
    QTest::newRow("separator inside") << "a;b" << 6 << QChar('.') << "a b";
    // CR and LF each become a space, giving two spaces, so a value never breaks the line.
    QTest::newRow("line breaks inside") << "a\r\nb" << 6 << QChar('.') << "a  b";
    // Asked for ';' as decimal while ';' separates the cells, the number keeps its '.'.
    QTest::newRow("decimal is the separator") << "12.5" << 8 << QChar(';') << "12.5";
}

void TestDataLogger::cells()
{
    QFETCH(QString, value);
    QFETCH(int, format);
    QFETCH(QChar, decimal);
    QFETCH(QString, cell);
    // Every row uses ';' as the cell separator, the fourth argument.
    QCOMPARE(DataLogger::cellText(value, format, decimal, QChar(';')), cell);
}

void TestDataLogger::linesSplitIntoHeaderFields_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QChar>("decimal");
    for (const QChar sep : {QChar(';'), QChar(','), QChar('\t')}) {
        // The third decimal choice is the separator itself, so each separator is also tried with
        // that clash: 3 separators by 3 decimals give 9 rows.
        for (const QChar dec : {QChar(','), QChar('.'), sep}) {
            // A tab in the row name is written as the word tab so the name reads in the test
            // output.
            const QString name = QStringLiteral("sep %1 dec %2")
                                     .arg(sep == '\t' ? QStringLiteral("tab") : QString(sep))
                                     .arg(dec == '\t' ? QStringLiteral("tab") : QString(dec));
            QTest::newRow(qPrintable(name)) << sep << dec;
        }
    }
}

void TestDataLogger::linesSplitIntoHeaderFields()
{
    QFETCH(QChar, separator);
    QFETCH(QChar, decimal);
    // Every time format and both fill modes, values with decimals, a text
    // holding the separator: every line splits into the header's fields.
    for (int timeFormat = 0; timeFormat <= 3; ++timeFormat) {
        // The 4 time formats with both fill modes give 8 logs per row, each with a fresh WorkDir
        // and Harness so the files do not meet.
        for (const bool fill : {false, true}) {
            WorkDir wd;
            Harness h;
            h.configure(timeFormat, separator, decimal, fill);
            h.logger.setMarkerColumn(true);
            // A display name holding a comma checks that header titles do not split when ',' is
            // the separator.
            h.logger.addToFilter(column("J1", "A", "Boost, abs."));
            h.logger.addToFilter(column("J1", "B"));
            // 6 is passed as the column's format; T's text, which holds all three separators, must
            // still stay one field.
            h.logger.addToFilter(column("J2", "T", nullptr, 6));
            h.logger.startLog();
            h.logger.handleData(job("J1", t0() + 1250, {result("A", "12.5"), result("B", "-0.125")}));
            // 3601250 ms is 1 h 0 min 1.25 s after the start, so the seconds format must carry an
            // hour field here.
            h.logger.handleData(job("J2", t0() + 3601250, {result("T", "a;b,c.d\te")}));
            h.logger.handleData(job("J1", t0() + 3602000, {result("A", "1234567"), result("B", "3")}));
            // The file ends with CR LF, so splitting on LF leaves an empty last part: header,
            // three lines and that empty part make 5.
            const QList<QByteArray> lines = h.stop().split('\n');
            QCOMPARE(lines.size(), 5); // four lines, each ended by CR LF
            QVERIFY(lines.last().isEmpty());
            const QByteArray sep = QString(separator).toLatin1();
            // Fields are counted as separators plus one, which holds only if no cell or title
            // still contains the separator.
            const int fields = lines.first().count(sep) + 1;
            QCOMPARE(fields, 5); // time, A, B, T, MARKER
            for (int i = 1; i < 4; ++i)
                QVERIFY2(lines.at(i).count(sep) + 1 == fields,
                         qPrintable(QStringLiteral("time format %1, fill %2: %3")
                                        .arg(timeFormat)
                                        .arg(fill)
                                        .arg(QString::fromLatin1(lines.at(i)))));
        }
    }
}

void TestDataLogger::syncJobWritesNoLineOfItsOwn()
{
    WorkDir wd;
    Harness h;
    // Fill on is what lets J1's lines carry the sync job's Z value.
    h.logger.setFillColumns(true);
    h.logger.addToFilter(column("J1", "A"));
    h.logger.addToFilter(column("J2", "Z"));
    // J2 is the sync job: its runs update Z but, after the file's first line, write no line
    // themselves.
    h.logger.addSyncJob(CJob("ECU", "J2"));
    h.logger.startLog();
    h.logger.handleData(job("J2", t0() + 100, {result("Z", "1")})); // first line: written all the same
    h.logger.handleData(job("J1", t0() + 200, {result("A", "2")}));
    // This run writes no line; its Z of 3 shows up in J1's next line, 400;4;3, while J1's line at
    // 200 still carries the earlier Z of 1.
    h.logger.handleData(job("J2", t0() + 300, {result("Z", "3")}));
    h.logger.handleData(job("J1", t0() + 400, {result("A", "4")}));
    QCOMPARE(h.stop(), QByteArray("time;A;Z\r\n100;;1\r\n200;2;1\r\n400;4;3\r\n"));
}

void TestDataLogger::runWithoutAResultLeavesItsCellEmpty_data()
{
    QTest::addColumn<bool>("fill");
    QTest::addColumn<QByteArray>("expected");
    // Fill off: each line has only its own job's values, and J1's run at 300 without results still
    // writes a line, all empty.
    QTest::newRow("fill off") << false
                              << QByteArray("time;A;B;Z\r\n100;1;2;\r\n150;;;9\r\n200;3;;\r\n300;;;\r\n"
                                            "350;;;8\r\n400;5;6;\r\n");
    // The other job's lines carry the last values J1 brought.
    QTest::newRow("fill on") << true
                             << QByteArray("time;A;B;Z\r\n100;1;2;\r\n150;1;2;9\r\n200;3;;9\r\n300;;;9\r\n"
                                           "350;3;2;8\r\n400;5;6;8\r\n");
}

// J1's reply ends before B, then J1 fails: their lines have every column,
// and no value for B (nor for A in the failed run), never the last one.
void TestDataLogger::runWithoutAResultLeavesItsCellEmpty()
{
    QFETCH(bool, fill);
    QFETCH(QByteArray, expected);
    WorkDir wd;
    Harness h;
    h.logger.setFillColumns(fill);
    h.logger.addToFilter(column("J1", "A"));
    h.logger.addToFilter(column("J1", "B"));
    h.logger.addToFilter(column("J2", "Z"));
    h.logger.startLog();
    h.logger.handleData(job("J1", t0() + 100, {result("A", "1"), result("B", "2")}));
    h.logger.handleData(job("J2", t0() + 150, {result("Z", "9")}));
    h.logger.handleData(job("J1", t0() + 200, {result("A", "3")}));
    // A run without any result, as a failed job brings, still counts as a line of J1 with A and B
    // empty.
    h.logger.handleData(job("J1", t0() + 300, {}));
    h.logger.handleData(job("J2", t0() + 350, {result("Z", "8")}));
    h.logger.handleData(job("J1", t0() + 400, {result("A", "5"), result("B", "6")}));
    // Six jobs, six lines: every J1 and J2 run writes one, the empty one included.
    QCOMPARE(h.logger.lineCount(), 6);
    QCOMPARE(h.stop(), expected);
}

void TestDataLogger::jobsOfOneNameKeepTheirColumns_data()
{
    QTest::addColumn<QString>("ecuB");
    QTest::addColumn<QString>("argsA");
    QTest::addColumn<QString>("argsB");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<QByteArray>("expected");
    // Only the first job's columns N and T and the second's N2 and V exist, so the second job's
    // TCLNT of 20 has no column and appears nowhere; with fill off T stays empty on its line.
    const QByteArray apart = "time;N;T;N2;V\r\n100;3000;90;;\r\n200;;;800;50\r\n300;3100;91;;\r\n";
    const QByteArray filled = "time;N;T;N2;V\r\n100;3000;90;;\r\n200;3000;90;800;50\r\n300;3100;91;800;50\r\n";
    // Two ECUs tell the jobs apart even without arguments.
    QTest::newRow("two ECUs, fill off") << "D73N57C0" << "" << "" << false << apart;
    QTest::newRow("two ECUs, fill on") << "D73N57C0" << "" << "" << true << filled;
    // Equal arguments on two ECUs: the ECU alone still keeps the columns apart.
    QTest::newRow("two ECUs, arguments alike") << "D73N57C0" << "5A10" << "5A10" << false << apart;
    // One ECU for both: only the arguments 5A10 and 5A11 tell the jobs apart, and the expected
    // bytes are the same as with two ECUs.
    QTest::newRow("one ECU, two arguments, fill off") << "MSV70" << "5A10" << "5A11" << false << apart;
    QTest::newRow("one ECU, two arguments, fill on") << "MSV70" << "5A10" << "5A11" << true << filled;
}

// MSV70's engine speed and coolant, and the other job's engine speed and
// vehicle speed: both jobs are MW, and each job's values go only into its
// own columns.
void TestDataLogger::jobsOfOneNameKeepTheirColumns()
{
    QFETCH(QString, ecuB);
    QFETCH(QString, argsA);
    QFETCH(QString, argsB);
    QFETCH(bool, fill);
    QFETCH(QByteArray, expected);
    WorkDir wd;
    Harness h;
    h.logger.setFillColumns(fill);
    // Kept in a local std::string so the c_str() pointers passed below stay valid for the whole
    // test.
    const std::string b = ecuB.toStdString();
    // Takes the pair by value and returns the changed copy, leaving column()'s result untouched.
    auto withArgs = [](CJobResultPair p, const QString &args) {
        p.job.arguments = args.toStdString();
        return p;
    };
    h.logger.addToFilter(withArgs(column("MW", "ENG", "N", 8, "MSV70"), argsA));
    h.logger.addToFilter(withArgs(column("MW", "TCLNT", "T", 8, "MSV70"), argsA));
    h.logger.addToFilter(withArgs(column("MW", "ENG", "N2", 8, b.c_str()), argsB));
    h.logger.addToFilter(withArgs(column("MW", "SPEED", "V", 8, b.c_str()), argsB));
    h.logger.startLog();
    // Sets the arguments after building the job, since job() takes none, so each run matches the
    // filter entries with its own arguments.
    auto send = [&h](const char *ecu, const QString &args, qint64 at, std::initializer_list<CJobResult> results) {
        CJob j = job("MW", t0() + at, results, ecu);
        j.arguments = args.toStdString();
        h.logger.handleData(j);
    };
    send("MSV70", argsA, 100, {result("ENG", "3000"), result("TCLNT", "90")});
    send(b.c_str(), argsB, 200, {result("ENG", "800"), result("TCLNT", "20"), result("SPEED", "50")});
    send("MSV70", argsA, 300, {result("ENG", "3100"), result("TCLNT", "91")});
    QCOMPARE(h.stop(), expected);
}

void TestDataLogger::timeOfDayWraps()
{
    WorkDir wd;
    Harness h;
    h.logger.setTimeFormat(1);
    h.logger.setDecimalSeparator(',');
    h.logger.addToFilter(column("J", "A"));
    h.logger.startLog();
    // 25 h 1 min 1 s, that is 90061000 ms, after the start.
    const qint64 later = ((25LL * 60 + 1) * 60 + 1) * 1000;
    h.logger.handleData(job("J", t0() + later, {result("A", "1")}));
    // The seconds format shows the time modulo 24 hours: 25:01:01 is written as 01:01:01.
    QCOMPARE(h.stop(), QByteArray("time;A\r\n01:01:01,000;1\r\n"));
}

void TestDataLogger::earlyJobIgnoredAndMarkers()
{
    WorkDir wd;
    Harness h;
    h.logger.setMarkerColumn(true);
    h.logger.addToFilter(column("J", "A"));
    h.logger.startLog();
    // One millisecond before the start: the job is dropped and neither header nor line is written.
    h.logger.handleData(job("J", t0() - 1, {result("A", "9")}));
    QCOMPARE(h.logger.lineCount(), 0);
    h.logger.handleData(job("J", t0() + 10, {result("A", "1")}));
    // The marker cell counts marker events so far: the line before the event reads Marker.0, the
    // one after it Marker.1.
    h.logger.onMarkerEvent();
    h.logger.handleData(job("J", t0() + 20, {result("A", "2")}));
    QCOMPARE(h.stop(), QByteArray("time;A;MARKER\r\n10;1;Marker.0\r\n20;2;Marker.1\r\n"));
}

void TestDataLogger::fileNames()
{
    WorkDir wd;
    // The log folder must already exist; the file name below is relative to it.
    QVERIFY(QDir().mkpath("logs"));
    Harness h;
    h.logger.setLogPath("logs");
    h.logger.setFilePrefix("run_");
    h.logger.addToFilter(column("J", "A"));
    h.logger.startLog();
    // The name is the folder, the prefix, the clock's date and time at startLog, and .csv.
    QCOMPARE(h.logger.fileName(), QString("logs/run_2026-12-10-134530.csv"));
    h.logger.handleData(job("J", t0() + 1, {result("A", "1")}));
    const QByteArray first = h.stop();
    // A second start within the same second neither reuses nor truncates.
    h.logger.startLog();
    // The clock has not moved, so the same name comes up; the logger appends _1 instead of opening
    // the first file again, and the side file follows the new name.
    QCOMPARE(h.logger.fileName(), QString("logs/run_2026-12-10-134530_1.csv"));
    QVERIFY(QFile::exists("logs/run_2026-12-10-134530_1.csv.info"));
    h.logger.stopLog();
    // The first file still holds exactly what it had when it was stopped.
    QCOMPARE(wd.read("logs/run_2026-12-10-134530.csv"), first);

    // An empty log path is the working directory.
    Harness h2;
    // h2 has no filter columns; startLog still picks a file name, which lies in the current
    // directory.
    h2.logger.setLogPath(QString());
    h2.logger.startLog();
    QCOMPARE(QFileInfo(h2.logger.fileName()).absolutePath(), QDir::current().absolutePath());
    h2.logger.stopLog();
}

void TestDataLogger::sideFile()
{
    WorkDir wd;
    Harness h;
    h.logger.setSeparator('\t');
    h.logger.setTimeFormat(2);
    // The job name, virtual name and display name hold & and <, which the side file must escape
    // for QDomDocument to read them back unchanged.
    CJobResultPair a = column("J&1", "A", "Boost <bar>");
    a.job.virtualName = "V&<";
    h.logger.addToFilter(a);
    // Byte data: its readers keep it text by the format and type given.
    CJobResultPair z = column("J2", "Z", nullptr, 7, "ECU2");
    // Set directly on the result so the side file's type element has a value to carry.
    z.result.typeName = "binary";
    h.logger.addToFilter(z);
    h.logger.startLog();
    const QString info = h.logger.fileName() + ".info";
    h.logger.stopLog();

    QFile f(info);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The separator is written in a CDATA section so a tab survives in the XML; QDomDocument then
    // reads it back as CSVSeparator's text.
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QVERIFY(bytes.contains("<CSVSeparator><![CDATA[\t]]></CSVSeparator>"));
    QDomDocument doc;
    QVERIFY(doc.setContent(bytes));
    QDomElement root = doc.documentElement();
    QCOMPARE(root.tagName(), QString("CSVFile"));
    QDomElement infoEl = root.firstChildElement("info");
    // starttime is the clock in milliseconds at startLog, here t0() since this Harness's clock was
    // never moved.
    QCOMPARE(infoEl.firstChildElement("starttime").text(), QString::number(t0()));
    QCOMPARE(infoEl.firstChildElement("startdate").text(), QString("2026-12-10 13:45:30.000"));
    QCOMPARE(infoEl.firstChildElement("timeformat").text(), QString("2"));
    QCOMPARE(infoEl.firstChildElement("CSVSeparator").text(), QString("\t"));
    QDomNodeList columns = infoEl.firstChildElement("columns").elementsByTagName("column");
    QCOMPARE(columns.size(), 2);
    QDomElement c1 = columns.at(0).toElement();
    // Columns are numbered from 1 in filter order.
    QCOMPARE(c1.firstChildElement("number").text(), QString("1"));
    QCOMPARE(c1.firstChildElement("ecu").text(), QString("ECU"));
    QCOMPARE(c1.firstChildElement("jobname").text(), QString("J&1"));
    QCOMPARE(c1.firstChildElement("virtualname").text(), QString("V&<"));
    QCOMPARE(c1.firstChildElement("resultname").text(), QString("Boost <bar>"));
    QCOMPARE(c1.firstChildElement("format").text(), QString("8"));
    // The type element is written even when the result has no type, then with empty text.
    QVERIFY(!c1.firstChildElement("type").isNull());
    QCOMPARE(c1.firstChildElement("type").text(), QString());
    QDomElement c2 = columns.at(1).toElement();
    QCOMPARE(c2.firstChildElement("number").text(), QString("2"));
    QCOMPARE(c2.firstChildElement("ecu").text(), QString("ECU2"));
    QCOMPARE(c2.firstChildElement("virtualname").text(), QString());
    QCOMPARE(c2.firstChildElement("format").text(), QString("7"));
    QCOMPARE(c2.firstChildElement("type").text(), QString("binary"));

    // Without a display name the header and the side file both name the
    // column by its result name.
    Harness h2;
    // An empty display name is given explicitly.
    h2.logger.addToFilter(column("J3", "STAT_X_WERT", ""));
    h2.logger.startLog();
    h2.logger.handleData(job("J3", t0() + 10, {result("STAT_X_WERT", "1")}));
    const QString info2 = h2.logger.fileName() + ".info";
    QVERIFY(h2.stop().startsWith("time;STAT_X_WERT\r\n"));
    QFile f2(info2);
    QVERIFY(f2.open(QIODevice::ReadOnly));
    QDomDocument doc2;
    QVERIFY(doc2.setContent(f2.readAll()));
    QCOMPARE(doc2.documentElement().firstChildElement("info").firstChildElement("columns")
                 .firstChildElement("column").firstChildElement("resultname").text(),
             QString("STAT_X_WERT"));

    // A side file that cannot be made is reported; the log goes on. A
    // dangling link in its place looks free, yet refuses a new file.
    QVERIFY(QDir().mkpath("side"));
    // The link points at a path that does not exist and sits at the very side-file name h3's
    // startLog will choose from the same folder, prefix and clock.
    QVERIFY(QFile::link("gone/nowhere", "side/run_2026-12-10-134530.csv.info"));
    Harness h3;
    QSignalSpy errors(&h3.logger, &DataLogger::logFileError);
    QSignalSpy started(&h3.logger, &DataLogger::logFileStarted);
    h3.logger.setLogPath("side");
    h3.logger.setFilePrefix("run_");
    h3.logger.addToFilter(column("J", "A"));
    h3.logger.startLog();
    // One error for the side file, yet the CSV is started: one logFileStarted and the status
    // Saving.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().first().toString().startsWith("Cannot create side file"),
             qPrintable(errors.first().first().toString()));
    QCOMPARE(started.size(), 1);
    QCOMPARE(h3.logger.fileStatus(), int(DataLogger::Saving));
    h3.logger.handleData(job("J", t0() + 10, {result("A", "1")}));
    QCOMPARE(h3.stop(), QByteArray("time;A\r\n10;1\r\n"));
    // Handling a line and stopping adds no further error.
    QCOMPARE(errors.size(), 1);
}

// A rule that logs while J's X lies between 10 and 20.
static LoggingRule tenToTwentyOnX()
{
    LoggingRule rule;
    rule.active = true;
    // lower and upper are each a value and a comparison; X at 15 lies inside, 25 and 30 outside.
    rule.lower = {10.0, RuleCondition::Larger};
    rule.upper = {20.0, RuleCondition::Smaller};
    rule.watch(column("J", "X"));
    return rule;
}

void TestDataLogger::ruleStopsAndRestarts()
{
    WorkDir wd;
    Harness h;
    // Setting an active rule makes isRuleActive true before any start.
    h.logger.setRule(tenToTwentyOnX());
    QVERIFY(h.logger.isRuleActive());
    h.logger.addToFilter(column("J", "X"));
    QSignalSpy started(&h.logger, &DataLogger::logFileStarted);
    QSignalSpy stopped(&h.logger, &DataLogger::logFileStopped);
    h.logger.startLog();
    h.logger.handleData(job("J", t0() + 100, {result("X", "15")}));
    h.logger.handleData(job("J", t0() + 200, {result("X", "25")})); // leaves the range: stop
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(h.logger.fileStatus(), int(DataLogger::Stopped));
    // Out of range while stopped: no new file, so started stays at 1.
    h.logger.handleData(job("J", t0() + 300, {result("X", "30")}));
    QCOMPARE(started.count(), 1);
    h.now = t0() + 450; // the new file starts when the job is handled, after it ran
    h.logger.handleData(job("J", t0() + 400, {result("X", "15")})); // back inside: a new file
    QCOMPARE(started.count(), 2);
    const QString first = started.at(0).at(0).toString();
    const QString second = started.at(1).at(0).toString();
    QVERIFY(first != second);
    // The second file started at t0()+450 while its job ran at t0()+400; the line is written with
    // time 0 rather than -50.
    QCOMPARE(h.stop(), QByteArray("time;X\r\n0;15\r\n"));
    // The first file holds only the 15 at 100; the job at 200 that left the range was not written
    // into it.
    QCOMPARE(wd.read(first), QByteArray("time;X\r\n100;15\r\n"));
}

void TestDataLogger::ruleJudgesNumbersOnly()
{
    // A blank or a text is no value of the watched result: it does not stop
    // the log, as a 0 outside the range would.
    WorkDir wd;
    Harness h;
    h.logger.setRule(tenToTwentyOnX());
    h.logger.addToFilter(column("J", "X"));
    QSignalSpy started(&h.logger, &DataLogger::logFileStarted);
    QSignalSpy stopped(&h.logger, &DataLogger::logFileStopped);
    h.logger.startLog();
    h.logger.handleData(job("J", t0() + 100, {result("X", "15")}));
    // A single space as X's value; like the text below, it is no number for the rule to judge.
    h.logger.handleData(job("J", t0() + 200, {result("X", " ")}));
    h.logger.handleData(job("J", t0() + 300, {result("X", "n/a")}));
    QCOMPARE(stopped.count(), 0);
    QCOMPARE(h.logger.fileStatus(), int(DataLogger::Saving));
    // The log neither stopped nor restarted.
    QCOMPARE(started.count(), 1);
}

void TestDataLogger::sourceRawBytesStayText()
{
    // A 14Point7 message whose hex happens to have only decimal digits: the
    // raw bytes are logged as they came, not as a number without its
    // leading zeros. The AFR beside it keeps all its digits.
    WorkDir wd;
    Harness h;
    // The source only builds a CJob here: onDataRead is called directly and the job is taken from
    // the jobFinished signal.
    Q14Point7Thread source("14POINT7");
    QSignalSpy jobs(&source, &Q14Point7Thread::jobFinished);
    // The message's bytes are taken as given; the logged cell is compared with message.toHex(),
    // not with any decoded value.
    const QByteArray message = QByteArray::fromHex("00000000" "01020304050607080910111213" "33" "202122");
    source.onDataRead(message);
    QCOMPARE(jobs.size(), 1);
    CJob reading = jobs.at(0).at(0).value<CJob>();
    // The source stamps its own time; it is replaced by one after t0() so the job is not dropped
    // as older than the log, and the time cell reads 100.
    reading.timeStamp = t0() + 100;
    // Both filter entries pass an empty ECU as fifth argument; the expected output shows both
    // columns filled from the reading.
    h.logger.addToFilter(column("14POINT7", "RAWDATA_AS_HEX", nullptr, 6, ""));
    h.logger.addToFilter(column("14POINT7", "AFR", nullptr, 8, ""));
    h.logger.startLog();
    h.logger.handleData(reading);
    // The reading's third result is taken as the AFR; its expected text comes from ExactNumber::of
    // on that result's realValue, so the test does not depend on the value itself.
    const QByteArray afr = ExactNumber::of(reading.results.at(2).realValue).toLatin1();
    QCOMPARE(h.stop(), "time;RAWDATA_AS_HEX;AFR\r\n100;" + message.toHex() + ";" + afr + "\r\n");
}

void TestDataLogger::columnsChangeStartsNewFile()
{
    WorkDir wd;
    Harness h;
    h.logger.addToFilter(column("J", "A"));
    QSignalSpy started(&h.logger, &DataLogger::logFileStarted);
    h.logger.startLog();
    // B is not in the filter yet, so only A's 1 is written.
    h.logger.handleData(job("J", t0() + 100, {result("A", "1"), result("B", "2")}));
    // The filter changes at 150, which becomes the second file's start time.
    h.now = t0() + 150;
    // Changing the columns starts no file by itself; the next handled job does, as the started
    // count shows.
    h.logger.clearFilter();
    h.logger.addToFilter(column("J", "A"));
    h.logger.addToFilter(column("J", "B"));
    h.now = t0() + 300;
    // The job ran at 200, 50 ms after the change, so its line in the second file reads 50;3;4
    // although the clock is at 300.
    h.logger.handleData(job("J", t0() + 200, {result("A", "3"), result("B", "4")}));
    QCOMPARE(started.count(), 2);
    // The last plot closed: no columns, no new file, no line.
    h.now = t0() + 350;
    // With no columns the job at 400 writes nothing and starts no file.
    h.logger.clearFilter();
    h.logger.handleData(job("J", t0() + 400, {result("A", "5"), result("B", "6")}));
    // The same columns back continue the file.
    h.now = t0() + 450;
    h.logger.addToFilter(column("J", "A"));
    h.logger.addToFilter(column("J", "B"));
    // The same columns A and B as the second file: this line goes into it as 350;7;8, that is 500
    // less the start at 150.
    h.logger.handleData(job("J", t0() + 500, {result("A", "7"), result("B", "8")}));
    QCOMPARE(started.count(), 2);
    // A job that finished before a change reached the logger starts the new
    // file with it, instead of being dropped as older than the file.
    h.now = t0() + 700;
    h.logger.addToFilter(column("J", "C"));
    // C is added at 700 but the job ran at 600; it opens the third file and is written with time
    // 0, as the last comparison expects.
    h.logger.handleData(job("J", t0() + 600, {result("A", "9"), result("C", "10")}));
    QCOMPARE(started.count(), 3);
    QCOMPARE(wd.read(started.at(0).at(0).toString()), QByteArray("time;A\r\n100;1\r\n"));
    // The second file has no line for the job handled while the filter was empty.
    QCOMPARE(wd.read(started.at(1).at(0).toString()), QByteArray("time;A;B\r\n50;3;4\r\n350;7;8\r\n"));
    QCOMPARE(h.stop(), QByteArray("time;A;B;C\r\n0;9;;10\r\n"));
}

void TestDataLogger::unwritableFolderReported()
{
    WorkDir wd;
    // A plain file named notafolder makes the folder below it impossible to create.
    QVERIFY(wd.write("notafolder", "x"));
    Harness h;
    h.logger.setLogPath("notafolder/logs");
    QSignalSpy started(&h.logger, &DataLogger::logFileStarted);
    QSignalSpy failed(&h.logger, &DataLogger::logFileError);
    h.logger.startLog();
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed.at(0).at(0).toString().contains("Cannot create log file"));
    QCOMPARE(started.count(), 0);
    // A failed start leaves the logger Stopped, with no logFileStarted.
    QCOMPARE(h.logger.fileStatus(), int(DataLogger::Stopped));

    // An armed rule over that folder does not try again for every job; the
    // user's next start does.
    LoggingRule rule;
    rule.active = true;
    rule.watch(column("J", "A"));
    // Only the upper bound is set; the 50 handled below counts as inside the range.
    rule.upper.value = 100;
    h.logger.addToFilter(column("J", "A"));
    h.logger.setRule(rule);
    // With the rule armed, this start is the second attempt and reports the second error.
    h.logger.startLog();
    QCOMPARE(failed.count(), 2);
    // Five jobs inside the range: none of them tries the folder again, so the error count stays at
    // 2.
    for (int i = 0; i < 5; ++i)
        h.logger.handleData(job("J", t0() + 100 + i, {result("A", "50")}));
    QCOMPARE(failed.count(), 2);
    // An explicit startLog tries again and reports a third error.
    h.logger.startLog();
    QCOMPARE(failed.count(), 3);
}

// The child logs N jobs and aborts without stopping the log.
static int childLogsAndAborts(int n)
{
    DataLogger logger;
    // A fixed clock, so the log starts at t0() and each line's time is 1000 plus the job's index.
    logger.setClock([] { return t0(); });
    logger.addToFilter(column("J", "A"));
    logger.startLog();
    const qint64 start = t0();
    for (int i = 0; i < n; ++i)
        logger.handleData(job("J", start + 1000 + i, {result("A", QByteArray::number(i).constData())}));
    // Ends the process without stopLog or any destructor, so only what the logger already wrote
    // per line reaches the file.
    std::abort();
}

void TestDataLogger::linesSurviveACrash()
{
    WorkDir wd;
    QProcess child;
    child.setWorkingDirectory(wd.path());
    // The child runs this binary with the child arguments; main sends it to childLogsAndAborts
    // with n = 25.
    child.start(QCoreApplication::applicationFilePath(), {"--child-log-and-abort", "25"});
    QVERIFY(child.waitForFinished(30000));
    // abort may be reported as a crash exit or as a non-zero code; either is accepted.
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    const QStringList logs = QDir(wd.path()).entryList({"*.csv"});
    QCOMPARE(logs.size(), 1);
    const QList<QByteArray> lines = wd.read(logs.first()).split('\n');
    // 25 lines plus the header, then the empty part after the final LF; this fails if the abort
    // lost a line or left a partial one.
    QCOMPARE(lines.size(), 1 + 25 + 1); // header, 25 lines, nothing after the last CRLF
    QCOMPARE(lines.first(), QByteArray("time;A\r"));
    // lines.at(25) is the 25th data line, the one for i = 24.
    QCOMPARE(lines.at(25), QByteArray("1024;24\r"));
}

// The child logs into a file that may not grow beyond 2000 bytes (a full
// disk) and prints how often it heard of an error and of a stop, and the
// status it ended in.
static int childFillsTheDisk(bool byRule)
{
    // With SIGXFSZ ignored, a write beyond the size limit fails with an error instead of ending
    // the process, so the logger sees the failure.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    // Soft and hard limit are both 2000 bytes for every file this process writes; at about 14
    // bytes a line, the limit is reached long before 400 jobs are handled.
    limit.rlim_cur = limit.rlim_max = 2000;
    // Exit code 2 tells the parent the limit could not be set; its exitCode check then fails.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 2;
    DataLogger logger;
    logger.setClock([] { return t0(); });
    logger.addToFilter(column("J", "A"));
    int errors = 0;
    int stops = 0;
    QObject::connect(&logger, &DataLogger::logFileError, [&errors] { ++errors; });
    QObject::connect(&logger, &DataLogger::logFileStopped, [&stops] { ++stops; });
    if (byRule) {
        LoggingRule rule;
        rule.active = true;
        rule.watch(column("J", "A"));
        // Only the upper bound is given; 12345.5 counts as inside, so the rule opens the log on
        // the first job.
        rule.upper.value = 1e9;
        logger.setRule(rule);
    } else {
        // Without a rule the log is started directly.
        logger.startLog();
    }
    for (int i = 0; i < 400; ++i)
        logger.handleData(job("J", t0() + 1000 + i, {result("A", "12345.5")}));
    // Errors, stops and the final status as an int, read by fullDiskStopsTheLog from standard
    // output.
    std::printf("%d %d %d\n", errors, stops, logger.fileStatus());
    return 0;
}

void TestDataLogger::fullDiskStopsTheLog_data()
{
    QTest::addColumn<QString>("start");
    QTest::newRow("started by hand") << "hand";
    // A rule that holds must not start a new file for every later job.
    QTest::newRow("started by a rule") << "rule";
}

void TestDataLogger::fullDiskStopsTheLog()
{
    QFETCH(QString, start);
    WorkDir wd;
    QProcess child;
    child.setWorkingDirectory(wd.path());
    // The child runs in this test's WorkDir, so the size limit and the CSV it leaves stay inside
    // that folder.
    child.start(QCoreApplication::applicationFilePath(), {"--child-fills-the-disk", start});
    QVERIFY(child.waitForFinished(30000));
    // 0 means the limit was set and the child reached its print.
    QCOMPARE(child.exitCode(), 0);
    // One error, then the log stops: it neither pretends to be saving nor
    // repeats the error for every later job.
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("1 1 0"));
    const QStringList logs = QDir(wd.path()).entryList({"*.csv"});
    QCOMPARE(logs.size(), 1);
    const QByteArray written = wd.read(logs.first());
    // The header and the first line, for the job at 1000 ms, were written before the limit.
    QVERIFY(written.startsWith("time;A\r\n1000;12345.5\r\n"));
    // The file ends with the last whole line: no part of the refused one.
    QVERIFY(written.endsWith("12345.5\r\n"));
    const QList<QByteArray> lines = written.split('\n');
    // Skips the header and the empty part after the last LF; every line between must have exactly
    // one ';' and the whole value, showing no partial line was written.
    for (int i = 1; i + 1 < lines.size(); ++i)
        QVERIFY2(lines.at(i).endsWith(";12345.5\r") && lines.at(i).count(';') == 1, lines.at(i));
}

int main(int argc, char **argv)
{
    // Arguments are checked before QTest sees them, so a child run never executes the test slots;
    // each branch makes its QCoreApplication first and exits with the child function's code.
    if (argc == 3 && std::strcmp(argv[1], "--child-fills-the-disk") == 0) {
        QCoreApplication app(argc, argv);
        return childFillsTheDisk(std::strcmp(argv[2], "rule") == 0);
    }
    if (argc == 3 && std::strcmp(argv[1], "--child-log-and-abort") == 0) {
        QCoreApplication app(argc, argv);
        return childLogsAndAborts(std::atoi(argv[2]));
    }
    // Any other command line runs the test class normally.
    QCoreApplication app(argc, argv);
    TestDataLogger test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_datalogger.moc"
