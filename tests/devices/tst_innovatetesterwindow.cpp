// The Innovate tester offscreen: its form; simulation answering the two
// queries and streaming data every 82 ms on a pseudo-terminal; no stream
// after a port that does not open; the converter; and reading a chain (on
// a pseudo-terminal and on the LM-2) with its packets printed; the
// simulation feeding "Innovate Serial" through a virtual cable; and a port
// lost in each mode, printed once and let go.
#include "cputime.h"
#include "extsourcemanager.h"
#include "globaljobreceiver.h"
#include "innovatedatahandler.h"
#include "innovatestandin.h"
#include "innovatetesterwindow.h"
#include "innovatetestfiles.h"
#include "jobsink.h"
#include "mtschain.h"
#include "plotwindowfeed.h"
#include "privatetemp.h"
#include "ptybridge.h"
#include "ptydevice.h"
#include "workdir.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using namespace InnovateTestFiles;

namespace {
struct Tester
{
    Tester() { window.show(); }
    InnovateTesterWindow window;
    QLineEdit *edit(const char *name) { return window.findChild<QLineEdit *>(name); }
    QCheckBox *check(const char *name) { return window.findChild<QCheckBox *>(name); }
    void click(const char *name) { QTest::mouseClick(window.findChild<QPushButton *>(name), Qt::LeftButton); }
    QString out() { return window.findChild<QTextEdit *>("txtOut")->toPlainText(); }
    QTimer *sendTimer() { return window.findChild<QTimer *>("sendTimer"); }
};

// What the device side reads within ms milliseconds.
QByteArray readFor(PtyDevice &dev, int ms)
{
    QByteArray bytes;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        bytes += dev.read(5);
    }
    return bytes;
}

// What the device side reads until the bytes read hold what, or ms passed.
QByteArray readUntil(PtyDevice &dev, const QByteArray &what, int ms)
{
    QByteArray bytes;
    QElapsedTimer t;
    t.start();
    while (!bytes.contains(what) && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        bytes += dev.read(5);
    }
    return bytes;
}
} // namespace

class TestInnovateTesterWindow : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void form();
    void simulationAnswersQueries();
    void simulationStreamsTwelveASecond();
    void portThatDoesNotOpenStartsNoStream();
    void converter();
    void readsAChainOnAPort();
    void readsTheLm2();
    void simulationFeedsInnovateSerial();
    void lostPortPrintedOnceAndLetGo_data();
    void lostPortPrintedOnceAndLetGo();
};

void TestInnovateTesterWindow::cleanup()
{
    InnovateStandIn::reset();
}

void TestInnovateTesterWindow::form()
{
    WorkDir wd;
    Tester t;
    QCOMPARE(t.window.windowTitle(), QString("Innovate tester"));
    QCOMPARE(t.window.size(), QSize(618, 476));
    QCOMPARE(t.edit("txtComPort")->text(), QString("/dev/ttyUSB6"));
    QVERIFY(t.check("chkMTSSimulate")->isChecked());
    QVERIFY(!t.check("chkUSB")->isChecked());
    QCOMPARE(t.edit("txtFEResp")->text(), QString("A285 0173 1120 4D545862 0387"));
    QCOMPARE(t.edit("txtCEResp")->text(), QString("A285 014E 4D545862 0000 0000"));
    QCOMPARE(t.edit("txtDataResp")->text(), QString("B282 0111 031b"));
    QVERIFY(t.edit("txtFEResp")->font().bold());
}

void TestInnovateTesterWindow::simulationAnswersQueries()
{
    WorkDir wd;
    PtyDevice dev;
    Tester t;
    t.edit("txtComPort")->setText(dev.slavePath());
    t.click("btnStart");
    QVERIFY(t.out().contains("simulation"));
    QVERIFY(dev.write(QByteArray("\xf3")));
    QByteArray got = readUntil(dev, QByteArray::fromHex("A285017311204D5458620387"), 10000);
    QVERIFY2(got.contains(QByteArray::fromHex("A285017311204D5458620387")), got.toHex().constData());
    QVERIFY(t.out().contains("--> a285017311204d5458620387"));
    QVERIFY(dev.write(QByteArray("\xce")));
    got = readUntil(dev, QByteArray::fromHex("A285014E4D54586200000000"), 10000);
    QVERIFY(got.contains(QByteArray::fromHex("A285014E4D54586200000000")));
    // Other bytes get no answer.
    QVERIFY(dev.write(QByteArray("\x01")));
    got = readFor(dev, 200);
    QVERIFY(!got.contains(char(0xA2)));
    t.click("btnStop");
    QVERIFY(!t.sendTimer()->isActive());
    QVERIFY(t.out().endsWith("stopped"));
}

void TestInnovateTesterWindow::simulationStreamsTwelveASecond()
{
    WorkDir wd;
    PtyDevice dev;
    Tester t;
    t.edit("txtComPort")->setText(dev.slavePath());
    t.edit("txtDataResp")->setText("B282 0111 0222");
    t.click("btnStart");
    QVERIFY(t.sendTimer()->isActive());
    QCOMPARE(t.sendTimer()->interval(), 82);
    readFor(dev, 100);
    // Ten packets come, whole, and never faster than one per 82 ms (a
    // loaded machine only makes them later; the interval is checked above).
    // A tick that came late is followed by one on time, so one interval of
    // the ten may be short.
    const QByteArray packet = QByteArray::fromHex("B28201110222");
    QByteArray got = dev.drain();
    QElapsedTimer clock;
    clock.start();
    const int first = got.count(packet);
    while (got.count(packet) < first + 10 && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        got += dev.read(5);
    }
    const int packets = got.count(packet);
    QVERIFY2(packets >= first + 10, qPrintable(QString::number(packets)));
    QVERIFY2(clock.elapsed() >= 8 * 82 * 9 / 10, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(got.size(), packets * 6);
}

void TestInnovateTesterWindow::portThatDoesNotOpenStartsNoStream()
{
    WorkDir wd;
    Tester t;
    // A path of the test's own: another test opening the same missing path
    // at the same moment would hold its lock.
    const QString missing = wd.filePath("ttyNone");
    t.edit("txtComPort")->setText(missing);
    t.click("btnStart");
    QVERIFY(!t.sendTimer()->isActive());
    QVERIFY2(t.out().contains("cannot open " + missing + ": No such file or directory"), qPrintable(t.out()));
    // Reading a port that does not open: the handler's error is shown, with
    // the reason, and nothing claims that it started.
    t.check("chkMTSSimulate")->setChecked(false);
    t.click("btnStart");
    QVERIFY2(t.out().contains("onError:open com port failed: No such file or directory"), qPrintable(t.out()));
    t.check("chkUSB")->setChecked(true);
    t.click("btnStart");
    QVERIFY2(t.out().contains("onError:open USB failed: no LM-2 found"), qPrintable(t.out()));
    QVERIFY2(!t.out().contains("started"), qPrintable(t.out()));
}

void TestInnovateTesterWindow::converter()
{
    WorkDir wd;
    Tester t;
    QApplication::setActiveWindow(&t.window);
    QLineEdit *asc = t.edit("txtASC");
    QLineEdit *hex = t.edit("txtHEX");
    asc->setFocus();
    QTest::keyClicks(asc, "AB");
    QCOMPARE(hex->text(), QString("4142"));
    // Typed into the hex field, the text follows only while it has the focus.
    hex->setFocus();
    QTRY_VERIFY(hex->hasFocus());
    hex->clear();
    QTest::keyClicks(hex, "4b656c764f");
    QCOMPARE(asc->text(), QString("KelvO"));
    QCOMPARE(hex->text(), QString("4b656c764f"));
    asc->setFocus();
    QTRY_VERIFY(!hex->hasFocus());
    hex->setText("41");
    QCOMPARE(asc->text(), QString("KelvO"));
}

void TestInnovateTesterWindow::readsAChainOnAPort()
{
    WorkDir wd;
    installDemo(wd);
    PtyDevice dev;
    MtsChain chain(dev);
    // Two configured devices and one of a type the configuration lacks.
    chain.setDevices({{"LM-2", "LM-2"}, {"AUX4", "AUX4"}, {"GAUGE", "ZZZZ"}});
    chain.setData({MtsChain::dataPacket(MtsChain::lambda(0, 147, 500) + MtsChain::aux(1024) + MtsChain::aux(0)
                                        + MtsChain::aux(512) + MtsChain::aux(0) + MtsChain::aux(700))});
    chain.setIntervalMs(40);
    chain.start();
    Tester t;
    t.check("chkMTSSimulate")->setChecked(false);
    t.edit("txtComPort")->setText(dev.slavePath());
    t.click("btnStart");
    QVERIFY(t.out().contains("started"));
    t.click("pushButton");
    QTRY_VERIFY(t.out().contains("query response:ce"));
    t.click("pushF3");
    QTRY_VERIFY(t.out().contains("query response:f3"));
    QCOMPARE(t.window.deviceNames(), (QStringList{"LM-2", "AUX4", "GAUGE"}));
    QCOMPARE(t.window.deviceTypes(), (QStringList{"LM-2", "AUX4", "ZZZZ"}));
    QTRY_VERIFY(t.out().contains("AUX4_SPEED_VALUE="));
    const QString out = t.out();
    QVERIFY(out.contains("--> CE\n"));
    QVERIFY(out.contains("devCount:3\nLM-2\nAUX4\nGAUGE\ndevCount:3"));
    QVERIFY(out.contains("devCount:3\nLM-2\nAUX4\nZZZZ"));
    QVERIFY2(out.contains("LM-2_LAMBDA_VALUE=14.6938\nAUX4_TEMP_VALUE=150\nAUX4_PRESSURE_VALUE=-1\n"
                          "AUX4_RPM_VALUE=5000\nAUX4_SPEED_VALUE=0\nFunc:9raw value:700"),
             qPrintable(out));
    // Hex bytes go out as typed.
    t.edit("txtHex")->setText("01 ce");
    t.click("btnSendHex");
    QVERIFY(t.out().contains("-->01ce"));
    QTRY_COMPARE(chain.queries(0xCE), 2);
    t.click("btnStop");
    chain.stop();
}

void TestInnovateTesterWindow::readsTheLm2()
{
    WorkDir wd;
    wd.write("innovate/innovate.json", R"({"lm2": {"ce": "A285 014E 0157 4200 0000 0000", "f3": "A285 0173 1120 5742 3031 0387",
        "data": "B283 4313 0374 0011", "intervalMs": 20}})");
    Tester t;
    t.check("chkMTSSimulate")->setChecked(false);
    t.check("chkUSB")->setChecked(true);
    t.click("btnStart");
    t.click("pushButton");
    t.click("pushF3");
    QCOMPARE(InnovateStandIn::lm2Written(), QByteArray::fromHex("cef3"));
    // No configuration: the lambda channel of device WB, type WB01.
    QTRY_VERIFY2(t.out().contains("lambda func:raw500lambda func:afrmult147,afr:14.7"), qPrintable(t.out()));
    QVERIFY(t.out().contains("query response:ce\ndevCount:1\nWB\ndevCount:1"));
    t.click("btnStop");
    QCOMPARE(InnovateStandIn::lm2OpenHandles(), 0);
}

// The simulator on one end of a virtual cable, the "Innovate Serial" source
// on the other, as a user bench-tests the program without a device.
void TestInnovateTesterWindow::simulationFeedsInnovateSerial()
{
    WorkDir wd;
    installDemo(wd);
    PtyDevice simulatorEnd;
    PtyDevice sourceEnd;
    PtyBridge cable(simulatorEnd, sourceEnd);
    Tester t;
    t.edit("txtComPort")->setText(simulatorEnd.slavePath());
    t.click("btnStart");
    QVERIFY(t.sendTimer()->isActive());
    JobSink sink;
    PlotWindowFeed::connect(&sink);
    InnovateDataHandler handler("INNOVATE");
    QVERIFY(ExtSourceManager::connectToListener(&handler, GlobalJobReceiver::instance()));
    SerialPortSettings s = handler.serialSettings();
    s.name = sourceEnd.slavePath();
    handler.setSerialSettings(s);
    handler.start();
    // The simulated gauge's type is not configured yet: it is filed at the
    // types reply and named results follow from the next packet.
    QTRY_VERIFY_WITH_TIMEOUT(sink.count() > 0 && sink.last().getResultCount() == 2, 5000);
    QVERIFY(cable.waitForCarried(6, 2, 1000));
    QCOMPARE(cable.bToA().left(2), QByteArray::fromHex("cef3"));
    QVERIFY(t.out().contains("--> a285017311204d5458620387"));
    const CJob job = sink.last();
    QCOMPARE(job.jobName, std::string("INNOVATE"));
    QCOMPARE(sink.count(349), 0);
    // The names reply carries "MTXb" in the slot whose first character the
    // chain uses for itself, so the device is called "TXb".
    QCOMPARE(job.getResultCount(), 2);
    QCOMPARE(job.results[0].name, std::string("TXb_1"));
    QCOMPARE(job.results[0].unit, std::string("AFR"));
    QCOMPARE(job.results[1].name, std::string("TXb_2"));
    QCOMPARE(job.results[1].unit, std::string("degC"));
    // Data words 145 and 411 on the simulated gauge's AFR and TEMP outputs.
    QVERIFY(qAbs(job.results[0].realValue - 9.4818) < 0.001);
    QVERIFY(qAbs(job.results[1].realValue - 36.334) < 0.001);
    handler.stop();
    t.click("btnStop");
}

void TestInnovateTesterWindow::lostPortPrintedOnceAndLetGo_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("printed");
    QTest::newRow("simulating on a port") << "simulate" << "port lost: %1 (the line hung up)";
    QTest::newRow("reading a port") << "port" << "onError:port lost: the line hung up";
    QTest::newRow("reading the LM-2") << "usb" << "onError:port lost: the LM-2 driver delivers no more";
}

void TestInnovateTesterWindow::lostPortPrintedOnceAndLetGo()
{
    QFETCH(QString, mode);
    QFETCH(QString, printed);
    WorkDir wd;
    installDemo(wd);
    PtyDevice dev;
    MtsChain chain(dev);
    playDemoChain(chain);
    chain.setIntervalMs(40);
    Tester t;
    t.check("chkMTSSimulate")->setChecked(mode == "simulate");
    t.check("chkUSB")->setChecked(mode == "usb");
    t.edit("txtComPort")->setText(dev.slavePath());
    if (mode == "usb")
        wd.write("innovate/innovate.json", QString(R"({"lm2": {"device": "%1"}})").arg(dev.slavePath()).toUtf8());
    if (mode != "simulate")
        chain.start();
    t.click("btnStart");
    if (mode == "simulate") {
        // The simulated chain streams to the device side.
        const QByteArray packet = QByteArray::fromHex("B2820111031b");
        QVERIFY(readUntil(dev, packet, 5000).contains(packet));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(t.out().contains("data response"), 5000);
    }
    chain.stop();
    dev.unplug();
    const double cpu = CpuTime::whileRunning(2000);
    QVERIFY2(cpu < 0.1, qPrintable(QString::number(cpu)));
    const QString line = printed.replace("%1", dev.slavePath());
    QVERIFY2(t.out().split('\n').count(line) == 1, qPrintable(t.out().right(300)));
    QVERIFY(!t.sendTimer()->isActive());
    QCOMPARE(InnovateStandIn::lm2OpenHandles(), 0);
}

int main(int argc, char **argv)
{
    PrivateTemp temp;
    QApplication app(argc, argv);
    TestInnovateTesterWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_innovatetesterwindow.moc"
