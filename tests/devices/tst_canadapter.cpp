// The passive CAN listener against a scripted USBtin adapter on a
// pseudo-terminal: its set-up, the decoded values, the rows' times from the
// adapter's clock (held frames at Connect, its wraps; no row stamped ahead
// of its arrival, in the plot window's "UI:" either), lines that are no
// frames, missing and lost ports, and the stops from the plot window and
// the setup window.
#include "canadapter.h"
#include "canadapterfe.h"
#include "exactnumber.h"
#include "extloggersetupwindow.h"
#include "extsourcehost.h"
#include "extsourcemanager.h"
#include "globaljobreceiver.h"
#include "jobmetatypes.h"
#include "jobsink.h"
#include "kelvoglobaldata.h"
#include "logcapture.h"
#include "plotwindow.h"
#include "plotwindowfeed.h"
#include "ptydevice.h"
#include "resultlookup.h"
#include "slcanadapter.h"
#include "workdir.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
QByteArray frame(quint16 id, const char *hexData, int stamp)
{
    return SlcanAdapter::frameLine(id, QByteArray::fromHex(hexData), stamp);
}

// The number of the result as the log, the curve and the dial take it;
// NaN for a result without a number, -1 for none of that name.
double value(const CJob &job, const char *name)
{
    const CJobResult *r = findResult(job, name);
    if (!r)
        return -1;
    double v = 0.0;
    return ExactNumber::resultValue(*r, v) ? v : qQNaN();
}

// Picks the USBTin adapter on the pty in the setup window and presses
// Connect, as the user does.
void connectUsbTin(ExtLoggerSetupWindow &setup, const PtyDevice &dev)
{
    auto *device = setup.findChild<QComboBox *>("comboBox");
    device->setCurrentIndex(device->findText("USBTin CAN adapter"));
    setup.findChild<QComboBox *>("cmbComPort")->setEditText(dev.slavePath());
    QTest::mouseClick(setup.findChild<QPushButton *>("pushButton"), Qt::LeftButton);
}

// A plot window stand-in: records the start time it is given.
class StartTimeReceiver : public QObject
{
    Q_OBJECT
public:
    qint64 startTime = 0;
    int calls = 0;
public slots:
    void setStartTime(qint64 value)
    {
        startTime = value;
        ++calls;
    }
};

// A job listener that notes the moment each reading reached it.
class ArrivalLog : public QObject
{
    Q_OBJECT
public:
    struct Row
    {
        qint64 stamp;
        qint64 arrival;
    };
    QList<Row> rows;
public slots:
    void onJobFinished(CJob job, int result)
    {
        if (result == 0)
            rows << Row{job.timeStamp, QDateTime::currentMSecsSinceEpoch()};
    }
};

// The frames of the adapter's 20 s queue, one a second, sent as the channel
// opens; then live frames 100 ms apart by the adapter's clock, across its
// wrap, sent LivePaceMs apart: the line's jitter never brings one sooner
// than the clock has it. The first live frame shares the last held one's
// millisecond, so that however late the held ones are read, no live frame
// reaches the program before the adapter's clock has it.
QByteArray heldFrames()
{
    QByteArray held;
    for (int i = 0; i <= 20; ++i)
        held += frame(0x0AA, "0000006440", 44000 + 1000 * i) + "\r";
    return held;
}
const int HeldRows = 21;

QList<QByteArray> liveFrames()
{
    QList<QByteArray> live;
    for (int k = 0; k < 20; ++k)
        live << frame(0x0AA, "0000006440", 64000 + 100 * k);
    return live;
}
const int LiveRows = 20;
const int LivePaceMs = 110;

// No row later than its arrival, none running back.
void verifyNoRowAhead(const QList<ArrivalLog::Row> &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        QVERIFY2(rows[i].stamp <= rows[i].arrival,
                 qPrintable(QString("row %1 of %2 stamped %3 ms ahead of its arrival")
                                .arg(i)
                                .arg(rows.size())
                                .arg(rows[i].stamp - rows[i].arrival)));
        if (i > 0)
            QVERIFY2(rows[i].stamp >= rows[i - 1].stamp, qPrintable(QString("row %1 runs back").arg(i)));
    }
}

// The listener on a scripted adapter, its jobs in a sink.
struct Rig
{
    explicit Rig(const QString &port = QString())
        : adapter(dev)
        , fe("CAN", &receiver)
    {
        SerialPortSettings s = fe.serialSettings();
        s.name = port.isEmpty() ? dev.slavePath() : port;
        fe.setSerialSettings(s);
        ExtSourceManager::connectToListener(&fe, &sink);
        adapter.start();
    }
    bool listening(int timeoutMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!(fe.adapter() && fe.adapter()->isListening()) && t.elapsed() < timeoutMs)
            QTest::qWait(5);
        return fe.adapter() && fe.adapter()->isListening();
    }
    // One job 349 with that text and nothing after it; the stop then
    // returns at once.
    void verifyFailedOnce(const char *text)
    {
        QTest::qWait(300);
        QCOMPARE(sink.count(349), 1);
        QCOMPARE(sink.last().errorText, std::string(text));
        QCOMPARE(sink.last().jobName, std::string("CAN"));
        QCOMPARE(sink.last().getResultCount(), 0);
        QElapsedTimer t;
        t.start();
        fe.stop();
        QVERIFY(t.elapsed() < 500);
    }

    PtyDevice dev;
    SlcanAdapter adapter;
    StartTimeReceiver receiver;
    CANAdapterFE fe;
    JobSink sink;
};

class FakeHost : public ExtSourceHost
{
public:
    explicit FakeHost(QObject *receiver)
        : jobs(receiver)
    {
    }
    ~FakeHost() { qDeleteAll(windows); }
    PlotWindow &createPlotWindow(CJob &job, Qt::WindowFlags) override
    {
        auto *w = new PlotWindow(job);
        windows << w;
        return *w;
    }
    QObject *jobReceiver() override { return jobs; }

    QObject *jobs;
    QList<PlotWindow *> windows;
};
} // namespace

class TestCANAdapter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void initialisesAndDecodes();
    void heldFramesComeAtTheirArrival();
    void heldFramesInThePlotWindow();
    void noFramesNoJobs();
    void missingPortGivesOneJob();
    void unpluggedGivesPortLost();
    void closingPlotWindowClosesChannel();
    void closingSetupWindowWhileListening();
};

void TestCANAdapter::initTestCase()
{
    JobMetaTypes::registerAll();
}

void TestCANAdapter::cleanupTestCase()
{
    PlotWindowFeed::stopReceiver();
}

void TestCANAdapter::initialisesAndDecodes()
{
    LogCapture log("can");
    Rig rig;
    rig.adapter.stream({QByteArray("t0AA800000064401f00001234"), frame(0x1A0, "e8f3", 0x1240),
                        frame(0x0CE, "1027000000000000", 0x1250), frame(0x0CE, "0100020003000400", 0x1260)},
                       5);
    rig.fe.start();
    QVERIFY(rig.listening());
    QCOMPARE(rig.dev.baudRate(), 921600);
    QCOMPARE(rig.dev.dataBits(), 8);
    QVERIFY(rig.sink.waitFor(4, 5000));
    // The exact set-up, in order ("\rC\r" leaves an empty command).
    const QList<QByteArray> init = {"C",     "Z1",    "W2D00", "W200f", "W21e0", "W2200", "W2300", "W0015",
                                    "W0140", "W0200", "W0300", "W0419", "W05c0", "W0600", "W0700", "W240f",
                                    "W25e0", "W2600", "W2700", "W0815", "W0940", "W0a00", "W0b00", "W1019",
                                    "W11c0", "W1200", "W1300", "W1434", "W1500", "W1600", "W1700", "W1834",
                                    "W1900", "W1a00", "W1b00", "S6",    "O"};
    QCOMPARE(rig.adapter.commands(), init);
    QVERIFY(rig.adapter.received().startsWith("\rC\rZ1\rW2D00\r"));
    // The pseudo-terminal refuses RTS and DTR: no fault, nothing for the
    // terminal.
    const QStringList warnings = log.lines().filter(QRegularExpression("^(WARN|ERROR|FATAL) "));
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));

    const QList<JobSink::Entry> &e = rig.sink.entries();
    for (const JobSink::Entry &x : e) {
        QCOMPARE(x.result, 0);
        QCOMPARE(x.job.jobName, std::string("CAN"));
        QCOMPARE(x.job.getResultCount(), 7);
        QCOMPARE(x.job.resultAt(0).name, std::string("wspd1"));
        QCOMPARE(x.job.resultAt(0).displayName, std::string("Wheel Speed1"));
        QCOMPARE(x.job.resultAt(6).name, std::string("Speed"));
    }
    QCOMPARE(value(e[0].job, "Pedal"), 100 * 0.39);
    QCOMPARE(value(e[0].job, "RPM"), 2000.0);
    // What the bus has not sent yet has no number, in no view, never a 0:
    // an empty text, and no value the table would show.
    for (const char *name : {"Speed", "wspd1", "wspd2", "wspd3", "wspd4"}) {
        QVERIFY2(qIsNaN(value(e[0].job, name)), name);
        QCOMPARE(QByteArray(findResult(e[0].job, name)->textValue), QByteArray());
        QVERIFY2(!qIsFinite(findResult(e[0].job, name)->realValue), name);
    }
    QVERIFY(qIsNaN(value(e[1].job, "wspd1")));
    // The high nibble of d1 is ignored; pedal and RPM carried over.
    QCOMPARE(value(e[1].job, "Speed"), 100.0);
    QCOMPARE(value(e[1].job, "RPM"), 2000.0);
    QCOMPARE(value(e[2].job, "wspd1"), 10000.0);
    QCOMPARE(value(e[2].job, "wspd2"), 0.0);
    QCOMPARE(value(e[3].job, "wspd4"), 4.0);
    QCOMPARE(value(e[3].job, "Pedal"), 100 * 0.39);
    QCOMPARE(QByteArray(findResult(e[0].job, "RPM")->textValue), QByteArray("2.000000E+03"));
    rig.fe.stop();
}

void TestCANAdapter::heldFramesComeAtTheirArrival()
{
    Rig rig;
    ArrivalLog log;
    ExtSourceManager::connectToListener(&rig.fe, &log);
    rig.fe.start();
    QVERIFY(rig.adapter.waitForCommand("O", 5000));
    rig.adapter.send(heldFrames());
    QVERIFY(rig.sink.waitFor(HeldRows, 5000));
    rig.adapter.stream(liveFrames(), LivePaceMs);
    QVERIFY(rig.sink.waitFor(HeldRows + LiveRows, 20000));
    QTRY_COMPARE(log.rows.size(), HeldRows + LiveRows);
    verifyNoRowAhead(log.rows);
    if (QTest::currentTestFailed())
        return;
    // The live rows follow the adapter's clock from the last held one, at
    // its arrival: 100 ms apart, across the wrap from 65500 to 64.
    QList<qint64> sinceHeld, expected;
    for (int k = 0; k < LiveRows; ++k) {
        sinceHeld << log.rows[HeldRows + k].stamp - log.rows[HeldRows - 1].stamp;
        expected << 100 * k;
    }
    QCOMPARE(sinceHeld, expected);
    // The start time went out once, the first row's; no row is before it.
    QCOMPARE(rig.receiver.calls, 1);
    QCOMPARE(rig.receiver.startTime, log.rows.first().stamp);
    QCOMPARE(KelvoGlobalData::instance()->canAdapterStartTime(), rig.receiver.startTime);
    rig.fe.stop();
}

void TestCANAdapter::heldFramesInThePlotWindow()
{
    WorkDir wd;
    PlotWindowFeed::startReceiver();
    PtyDevice dev;
    SlcanAdapter adapter(dev);
    adapter.start();
    ArrivalLog log;
    PlotWindowFeed::connect(&log);
    // As the main window does: the source's jobs go to the job receiver,
    // the plot window it opens listens there.
    struct Host : FakeHost
    {
        Host()
            : FakeHost(GlobalJobReceiver::instance())
        {
        }
        PlotWindow &createPlotWindow(CJob &job, Qt::WindowFlags flags) override
        {
            PlotWindow &w = FakeHost::createPlotWindow(job, flags);
            PlotWindowFeed::connect(&w);
            w.show();
            return w;
        }
    } host;
    auto *setup = new ExtLoggerSetupWindow(&host);
    connectUsbTin(*setup, dev);
    QCOMPARE(host.windows.size(), 1);
    PlotWindow *window = host.windows.first();
    QVERIFY(adapter.waitForCommand("O", 5000));
    adapter.send(heldFrames());
    QTRY_COMPARE_WITH_TIMEOUT(log.rows.size(), HeldRows, 5000);
    adapter.stream(liveFrames(), LivePaceMs);
    // What the window's "UI:" says while the live rows come and after.
    auto *ui = window->findChild<QLabel *>("lblUI");
    QStringList shown;
    QElapsedTimer t;
    t.start();
    while ((log.rows.size() < HeldRows + LiveRows || shown.size() < 2) && t.elapsed() < 20000) {
        QTest::qWait(20);
        if (!ui->text().isEmpty() && (shown.isEmpty() || shown.last() != ui->text()))
            shown << ui->text();
    }
    QCOMPARE(log.rows.size(), HeldRows + LiveRows);
    verifyNoRowAhead(log.rows);
    QVERIFY(!shown.isEmpty());
    for (const QString &text : qAsConst(shown)) {
        bool ok = false;
        const int lag = text.mid(3).remove("ms").trimmed().toInt(&ok);
        QVERIFY2(ok && lag >= 0, qPrintable(text));
    }
    QCOMPARE(window->startTime(), log.rows.first().stamp);
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(!adapter.channelOpen(), 10000);
    delete setup;
    ExtSourceManager::destroy();
}

void TestCANAdapter::noFramesNoJobs()
{
    Rig rig;
    rig.fe.start();
    QVERIFY(rig.listening());
    // Answers, BELL, an extended and a remote frame, an unstamped frame,
    // non-hex, cut and overlong lines; then one frame.
    rig.adapter.send(QByteArray("\r\a\rz\rT00000AA2010212 34\rr0AA0\rt0AA20102\rt0AA2zz0112 34\rt0A\rt0AA8")
                     + QByteArray(80, '0') + "\r" + frame(0x0AA, "0000000000", 0x0010) + "\r");
    QVERIFY(rig.sink.waitFor(1, 5000));
    // Then a frame with a smaller stamp: a real wrap, the only one.
    rig.adapter.send(frame(0x0AA, "0000000000", 0x0005) + "\r");
    QVERIFY(rig.sink.waitFor(2, 5000));
    QTest::qWait(100);
    QCOMPARE(rig.sink.count(), 2);
    // The stamps say 65525 ms passed (one wrap, not two), the line a
    // moment: the second row comes at its arrival, not ahead of it.
    const qint64 gap = rig.sink.entries().at(1).job.timeStamp - rig.sink.entries().at(0).job.timeStamp;
    QVERIFY2(gap >= 0 && gap < 0x10000 - 11, qPrintable(QString::number(gap)));
    rig.fe.stop();
}

void TestCANAdapter::missingPortGivesOneJob()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("ttyNone");
    Rig rig(missing);
    QSignalSpy errors(rig.fe.adapter(), &CANAdapter::error);
    rig.fe.start();
    QVERIFY(rig.sink.waitFor(1, 5000));
    QCOMPARE(rig.sink.count(), 1);
    rig.verifyFailedOnce(qPrintable("failed to open port " + missing + ": No such file or directory"));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(),
             "port:" + missing + " not opened: No such file or directory");
}

void TestCANAdapter::unpluggedGivesPortLost()
{
    Rig rig;
    rig.adapter.stream({frame(0x0AA, "0000000000", 1)}, 5);
    rig.fe.start();
    QVERIFY(rig.sink.waitFor(1, 5000));
    rig.adapter.stop();
    rig.dev.unplug();
    QTRY_VERIFY_WITH_TIMEOUT(rig.sink.count(349) == 1, 5000);
    QTRY_VERIFY(!rig.fe.adapter()->isListening());
    QVERIFY(!rig.fe.isRunning());
    rig.verifyFailedOnce("port lost: the line hung up");
}

void TestCANAdapter::closingPlotWindowClosesChannel()
{
    WorkDir wd;
    PtyDevice dev;
    SlcanAdapter adapter(dev);
    adapter.stream({frame(0x0AA, "0000000000", 1)}, 10, true);
    adapter.start();
    JobSink sink;
    ExtSourceManager *manager = ExtSourceManager::instance();
    auto *window = new PlotWindow(CJob("CAN", "CAN"));
    window->show();
    CANAdapterFE *fe = manager->createCANAdapter("CAN", &sink, *window);
    QCOMPARE(fe->parent(), manager);
    SerialPortSettings s = fe->serialSettings();
    s.name = dev.slavePath();
    fe->setSerialSettings(s);
    fe->start();
    QVERIFY(sink.waitFor(2, 5000));
    // The plot window got the adapter start time.
    QCOMPARE(window->startTime(), KelvoGlobalData::instance()->canAdapterStartTime());
    QVERIFY(window->startTime() > 0);
    QElapsedTimer t;
    t.start();
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(!fe->isRunning(), 10000);
    // Within a few read waits, not after the endless stream.
    QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
    // The device reads the close command in its own thread.
    QTRY_VERIFY_WITH_TIMEOUT(!adapter.channelOpen(), 10000);
    QVERIFY(adapter.received().endsWith("\rC\r"));
    // Readings queued before the stop arrive now; none may follow them.
    QCoreApplication::sendPostedEvents();
    const int jobs = sink.count();
    QTest::qWait(100);
    QCOMPARE(sink.count(), jobs);
    delete window;
    ExtSourceManager::destroy();
}

void TestCANAdapter::closingSetupWindowWhileListening()
{
    WorkDir wd;
    PtyDevice dev;
    SlcanAdapter adapter(dev);
    adapter.stream({frame(0x0AA, "000000644000", 1)}, 10, true);
    adapter.start();
    JobSink sink;
    FakeHost host(&sink);
    {
        auto *setup = new ExtLoggerSetupWindow(&host);
        connectUsbTin(*setup, dev);
        QCOMPARE(host.windows.size(), 1);
        QVERIFY(sink.waitFor(1, 5000));
        setup->close();
        delete setup;
    }
    const int before = sink.count();
    QVERIFY(sink.waitFor(before + 3, 5000));
    QCOMPARE(sink.last().jobName, std::string("CAN"));
    QCOMPARE(value(sink.last(), "RPM"), 0x40 * 0.25);
    host.windows.first()->close();
    QTRY_VERIFY_WITH_TIMEOUT(!adapter.channelOpen(), 10000);
    ExtSourceManager::destroy();
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestCANAdapter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_canadapter.moc"
