// The external-source setup window: its devices and their ids, the saved
// choices, Connect for AEM and PLX (names, baud rule), one source per
// device (a second Connect while it runs is refused and said so, for every
// kind of device; after a loss or a failed open Connect starts it again in
// its own window), why a port does not open in the plot window's status
// line, and PLX end to end through
// the real main window on a pseudo-terminal hub; 14Point7 and TechEdge
// with their own baud rates, the 14Point7 plot following a scripted
// controller and the TechEdge plot staying empty; Innovate sources whose
// configuration breaks or whose input changes function while they run;
// an AEM gauge's last reading in the plot table however its readings end;
// an MTS input without a number shown as none.
#include "aemdatahandler.h"
#include "basicgauge.h"
#include "extloggersetupwindow.h"
#include "extsourcehost.h"
#include "extsourcemanager.h"
#include "fakemdihost.h"
#include "fourteenpoint7controller.h"
#include "gaugecontainer.h"
#include "gaugewidget.h"
#include "globaljobreceiver.h"
#include "innovateconfigform.h"
#include "innovatedatahandler.h"
#include "innovatemtssdkhandler.h"
#include "innovatestandin.h"
#include "innovatetestfiles.h"
#include "jobsink.h"
#include "logcapture.h"
#include "jobqueue.h"
#include "kelvosettings.h"
#include "lastsubwindow.h"
#include "modalanswerer.h"
#include "loggingwindow.h"
#include "datalogger.h"
#include "mainwindow.h"
#include "mdiarea.h"
#include "mtschain.h"
#include "plotwidget.h"
#include "plotwidgetcontainer.h"
#include "customqwtcurve.h"
#include "plotwindow.h"
#include "plotwindowfeed.h"
#include "plxdatahandler.h"
#include "plxstream.h"
#include "plxtestfiles.h"
#include "privatetemp.h"
#include "ptydevice.h"
#include "ptyresponder.h"
#include "streamingdevice.h"
#include "q14point7thread.h"
#include "qextrunnerthread.h"
#include "resultlookup.h"
#include "resulttablemodel.h"
#include "resulttableview.h"
#include "techedgewbo2datahandler.h"
#include "unopenableport.h"
#include "workdir.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSerialPort>
#include <QSettings>
#include <QtTest>

#include <atomic>
#include <limits>
#include <memory>

namespace {
// Opens plot windows of its own and hands out the job receiver.
class FakeHost : public ExtSourceHost
{
public:
    ~FakeHost()
    {
        // Sources stop before the windows they feed go.
        ExtSourceManager::destroy();
        qDeleteAll(windows);
    }
    PlotWindow &createPlotWindow(CJob &job, Qt::WindowFlags) override
    {
        auto *w = new PlotWindow(job);
        PlotWindowFeed::connect(w);
        windows << w;
        return *w;
    }
    QObject *jobReceiver() override { return GlobalJobReceiver::instance(); }

    QList<PlotWindow *> windows;
};

struct Setup
{
    explicit Setup(ExtSourceHost *host)
        : window(host)
    {
    }
    ExtLoggerSetupWindow window;
    QComboBox *device = window.findChild<QComboBox *>("comboBox");
    QComboBox *port = window.findChild<QComboBox *>("cmbComPort");
    QComboBox *baud = window.findChild<QComboBox *>("cmbBaudRate");
    void choose(const QString &deviceText, const QString &portText, const QString &baudText = QString())
    {
        choose(&window, deviceText, portText, baudText);
    }
    static void choose(ExtLoggerSetupWindow *w, const QString &deviceText, const QString &portText,
                       const QString &baudText)
    {
        auto *device = w->findChild<QComboBox *>("comboBox");
        auto *baud = w->findChild<QComboBox *>("cmbBaudRate");
        device->setCurrentIndex(device->findText(deviceText));
        w->findChild<QComboBox *>("cmbComPort")->setEditText(portText);
        baud->setCurrentIndex(baud->findText(baudText));
    }
    void connectButton() { QTest::mouseClick(window.findChild<QPushButton *>("pushButton"), Qt::LeftButton); }
};

// The value text the plot window's table shows for a result, or a null text.
QString shownValue(PlotWindow &w, const char *name)
{
    ResultTableModel *m = w.findChild<ResultTableView *>("tableView")->tableModel();
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->userData(r, 0).value<CJobResult>().name == name)
            return m->data(m->index(r, 2)).toString();
    }
    return QString();
}

// The result a plot window's table holds under that name.
CJobResult shownResult(PlotWindow &w, const char *name)
{
    ResultTableModel *m = w.findChild<ResultTableView *>("tableView")->tableModel();
    for (int r = 0; r < m->rowCount(); ++r) {
        const CJobResult result = m->userData(r, 0).value<CJobResult>();
        if (result.name == name)
            return result;
    }
    return CJobResult();
}

// A result's row in a plot window's table: "name | unit", or a null text.
QString shownRow(PlotWindow &w, const char *name)
{
    ResultTableModel *m = w.findChild<ResultTableView *>("tableView")->tableModel();
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->userData(r, 0).value<CJobResult>().name == name)
            return m->data(m->index(r, 0)).toString() + " | " + m->data(m->index(r, 1)).toString();
    }
    return QString();
}

// The title of the curve a result's plot shows, or a null text.
QString plotTitle(PlotWindow &w, const char *name)
{
    PlotWidgetContainer *c = w.plotWidgets().value(name);
    const CustomQwtCurve *curve = c ? c->plotWidget()->curveAt(0) : nullptr;
    return curve ? curve->title().text() : QString();
}

// The first line of a file.
QByteArray firstLine(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray();
}

// The names an AEM handler gives its results.
QStringList aemNames(ExtSourceDataHandler *handler)
{
    QByteArray line = "1.0";
    CJob job;
    bool valid = false;
    handler->onDataReceived(line, job, valid);
    return {QString::fromStdString(job.jobName), QString::fromStdString(job.resultAt(0).name),
            QString::fromStdString(job.resultAt(0).displayName)};
}

// The curves a result's plot draws: those that ended, in the order they
// ended, then the one its values go to now.
QList<const CustomQwtCurve *> plotCurves(PlotWindow &w, const char *name)
{
    QList<const CustomQwtCurve *> curves;
    PlotWidgetContainer *c = w.plotWidgets().value(name);
    if (!c)
        return curves;
    for (const CustomQwtCurve *curve : c->plotWidget()->data()->endedCurves())
        curves << curve;
    if (const CustomQwtCurve *curve = c->plotWidget()->curveAt(0))
        curves << curve;
    return curves;
}

// The values of a curve that are not near value (all near it: empty).
QList<double> valuesOtherThan(const CustomQwtCurve *curve, double value)
{
    QList<double> others;
    for (qint64 i = 0; i < curve->curveData()->pointCount(); ++i) {
        if (qAbs(curve->curveData()->rawY(i) - value) > 1e-3)
            others << curve->curveData()->rawY(i);
    }
    return others;
}

// A log's column of that title: its cells, or a null list without it.
QStringList loggedColumn(const QString &file, const QString &title)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringList();
    const QString headerLine = QString::fromLatin1(f.readLine()).trimmed();
    const QChar separator = headerLine.contains(';') ? ';' : headerLine.contains('\t') ? '\t' : ',';
    const QStringList header = headerLine.split(separator);
    const int column = header.indexOf(title);
    if (column < 0)
        return QStringList();
    QStringList cells;
    while (!f.atEnd()) {
        const QStringList fields = QString::fromLatin1(f.readLine()).trimmed().split(separator);
        if (fields.size() == header.size() && !fields.at(column).isEmpty())
            cells << fields.at(column);
    }
    return cells;
}

// The cells that do not read as a number near value.
QStringList cellsOtherThan(const QStringList &cells, double value)
{
    QStringList others;
    for (const QString &cell : cells) {
        if (qAbs(cell.toDouble() - value) > 1e-3)
            others << cell;
    }
    return others;
}

// The dial a gauge screen shows for a result.
GaugeWidget *dialOf(GaugeContainer *screen, const char *name)
{
    for (GaugeWidget *g : screen->gauges()) {
        if (g->resultPair().resultName == name)
            return g;
    }
    return nullptr;
}

// The Innovate Simulator's device TXb (an MTXb) with its second input's
// function, the unit number kept as a hand edit of the function keeps it.
QByteArray txbConfig(const char *function, int unitNum = 0)
{
    return QByteArray("<InputConfigs>\n <InputConfig SensorPrefix=\"TXb\" devType=\"MTXb\">\n"
                      "  <input><number>1</number><config>AFR</config></input>\n"
                      "  <input><number>2</number><config unitNum=\"")
        + QByteArray::number(unitNum) + "\">" + function + "</config></input>\n </InputConfig>\n</InputConfigs>\n";
}

QByteArray plxUnit(int unitNum)
{
    return "<SensorConfigs>\n <SensorConfig address=\"0\" instance=\"0\" unitNum=\"" + QByteArray::number(unitNum)
        + "\"/>\n</SensorConfigs>\n";
}
} // namespace

class TestExtLoggerSetupWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void devicesAndIds();
    void noSavedChoiceLeavesCombosEmpty();
    void choicesSavedOnConnectAndRestored();
    void aemConnect_data();
    void aemConnect();
    void secondConnectOpensNothing();
    void widebandSourcesTakePortAndBaud_data();
    void widebandSourcesTakePortAndBaud();
    void fourteenPoint7ThroughMainWindow();
    void techEdgeThroughMainWindowStaysEmpty();
    void innovateSerialMissingPort();
    void innovateUsbAndMtsPlotNamedValues();
    void innovateConfigBrokenWhileRunning_data();
    void innovateConfigBrokenWhileRunning();
    void innovateInputFunctionChangesWhileRunning_data();
    void innovateInputFunctionChangesWhileRunning();
    void innovateDeviceMissingFromPacketsTakesNothingAway();
    void valuesOfAnotherKindStartAnew_data();
    void valuesOfAnotherKindStartAnew();
    void plxConfigBrokenWhileRunning();
    void noDeviceDoesNothing();
    void reconnectAfterPortComesBack_data();
    void reconnectAfterPortComesBack();
    void innovateReconnectAfterConfigRepaired_data();
    void innovateReconnectAfterConfigRepaired();
    void statusSaysThePortOpenedAtOnce_data();
    void statusSaysThePortOpenedAtOnce();
    void secondConnectWhileRunningRefused_data();
    void secondConnectWhileRunningRefused();
    void failedOpenSaysWhy_data();
    void failedOpenSaysWhy();
    void innovateMtsSaysWhyItDoesNotConnect_data();
    void innovateMtsSaysWhyItDoesNotConnect();
    void plxThroughMainWindow();
    void closingMainWindowWhileStreamingEndsSoon();
    void pausedDeviceWindowStandsStill();
    void lastReadingShownHoweverReadingsStop_data();
    void lastReadingShownHoweverReadingsStop();
    void innovateMtsInputWithoutNumberShowsNone();
    void disconnectKeepsTheWindowAndConnectGoesOn_data();
    void disconnectKeepsTheWindowAndConnectGoesOn();
    void closeClosesOnlyTheSetupWindow_data();
    void closeClosesOnlyTheSetupWindow();
};

void TestExtLoggerSetupWindow::initTestCase()
{
    PlotWindowFeed::startReceiver();
}

void TestExtLoggerSetupWindow::devicesAndIds()
{
    WorkDir wd;
    FakeHost host;
    Setup s(&host);
    QCOMPARE(s.window.windowTitle(), QString("External logger setup"));
    QCOMPARE(s.window.size(), QSize(390, 151));
    const QStringList texts{"AEM Air/Fuel Ratio", "AEM Boost",     "PLX Real-Time",
                            "14point7 SLC PP2",   "Innovate Serial", "Innovate MTS",
                            "Innovate USB",       "TechEdge WBO2",   "USBTin CAN adapter"};
    const QList<int> ids{1, 2, 3, 4, 5, 6, 8, 7, 9};
    QCOMPARE(s.device->count(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(s.device->itemText(i), texts.at(i));
        QCOMPARE(s.device->itemData(i).toInt(), ids.at(i));
    }
    QStringList bauds;
    for (int i = 0; i < s.baud->count(); ++i)
        bauds << s.baud->itemText(i);
    QCOMPARE(bauds, (QStringList{"9600", "14400", "19200", "38400", "57600", "115200"}));
    QVERIFY(s.port->isEditable());
    for (int i = 0; i < s.port->count(); ++i)
        QVERIFY(!s.port->itemText(i).contains("pts"));
}

void TestExtLoggerSetupWindow::noSavedChoiceLeavesCombosEmpty()
{
    WorkDir wd;
    FakeHost host;
    Setup s(&host);
    QCOMPARE(s.device->currentIndex(), -1);
    QCOMPARE(s.baud->currentIndex(), -1);
    QCOMPARE(s.port->currentText(), QString());
}

void TestExtLoggerSetupWindow::choicesSavedOnConnectAndRestored()
{
    WorkDir wd;
    FakeHost host;
    {
        Setup s(&host);
        s.choose("AEM Air/Fuel Ratio", "/dev/kelvo-missing", "57600");
        s.connectButton();
    }
    QSettings ini("kelvo.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("external_source/device").toString(), QString("AEM Air/Fuel Ratio"));
    QCOMPARE(ini.value("external_source/baud").toString(), QString("57600"));
    QCOMPARE(ini.value("external_source/comport").toString(), QString("/dev/kelvo-missing"));
    {
        // The first entry comes back as well; a port that is not listed
        // comes back as it was typed.
        Setup s(&host);
        QCOMPARE(s.device->currentText(), QString("AEM Air/Fuel Ratio"));
        QCOMPARE(s.baud->currentText(), QString("57600"));
        QCOMPARE(s.port->currentIndex(), -1);
        QCOMPARE(s.port->currentText(), QString("/dev/kelvo-missing"));
        s.choose("USBTin CAN adapter", "/dev/ttyUSB9", "9600");
        s.connectButton();
    }
    ini.sync();
    QCOMPARE(ini.value("external_source/device").toString(), QString("USBTin CAN adapter"));
    Setup s(&host);
    QCOMPARE(s.device->currentData().toInt(), 9);
    QCOMPARE(s.baud->currentText(), QString("9600"));
}

void TestExtLoggerSetupWindow::aemConnect_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QStringList>("names");
    const QStringList afr{"AEM_AFR", "AEM_AFR_VALUE", "Air/fuel ratio"};
    QTest::newRow("9600") << "AEM Air/Fuel Ratio" << "9600" << 9600 << afr;
    QTest::newRow("19200") << "AEM Air/Fuel Ratio" << "19200" << 19200 << afr;
    QTest::newRow("38400") << "AEM Air/Fuel Ratio" << "38400" << 115200 << afr;
    QTest::newRow("14400") << "AEM Air/Fuel Ratio" << "14400" << 115200 << afr;
    QTest::newRow("none") << "AEM Air/Fuel Ratio" << QString() << 115200 << afr;
    QTest::newRow("boost") << "AEM Boost" << "9600" << 9600 << QStringList{"AEM_BOOST", "AEM_BOOST", "AEM Boost"};
}

void TestExtLoggerSetupWindow::aemConnect()
{
    QFETCH(QString, device);
    QFETCH(QString, baud);
    QFETCH(int, rate);
    QFETCH(QStringList, names);
    WorkDir wd;
    FakeHost host;
    Setup s(&host);
    s.choose(device, "/dev/kelvo-missing", baud);
    s.connectButton();
    QCOMPARE(host.windows.size(), 1);
    PlotWindow *w = host.windows.first();
    QVERIFY(w->isVisible());
    // The job its readings carry: the logger takes them as the window's.
    QCOMPARE(w->job().ecuName, std::string());
    QCOMPARE(QString::fromStdString(w->job().jobName), names.at(0));
    QCOMPARE(w->windowTitle(), device == "AEM Boost" ? QString("Boost") : QString("AEM air/fuel ratio"));
    QExtRunnerThread *reader = ExtSourceManager::instance()->extRunner(names.at(0));
    QVERIFY(reader);
    QVERIFY(reader->isReadLine());
    auto *handler = dynamic_cast<AEMDataHandler *>(reader->dataHandler());
    QVERIFY(handler);
    QCOMPARE(handler->parent(), ExtSourceManager::instance());
    QCOMPARE(handler->serialSettings().baudRate, rate);
    QCOMPARE(handler->serialSettings().name, QString("/dev/kelvo-missing"));
    QCOMPARE(handler->serialSettings().flowControl, int(QSerialPort::HardwareControl));
    QCOMPARE(aemNames(handler), names);
    // The missing port shows in the plot window's status line.
    QTRY_VERIFY_WITH_TIMEOUT(w->findChild<QLabel *>("errorStatus")->text().contains("failed to open port"), 10000);
    QVERIFY(!reader->isReading());
}

void TestExtLoggerSetupWindow::secondConnectOpensNothing()
{
    WorkDir wd;
    FakeHost host;
    Setup s(&host);
    QLabel *said = s.window.findChild<QLabel *>("lblStatus");
    s.choose("AEM Boost", "/dev/kelvo-missing", "9600");
    s.connectButton();
    QExtRunnerThread *aem = ExtSourceManager::instance()->extRunner("AEM_BOOST");
    QTRY_VERIFY_WITH_TIMEOUT(!aem->isRunning(), 10000);
    // Its port did not open: Connect tries again in the same window, and
    // says that it did not open again.
    s.connectButton();
    QCOMPARE(host.windows.size(), 1);
    QVERIFY(ExtSourceManager::instance()->extRunner("AEM_BOOST"));
    QTRY_COMPARE_WITH_TIMEOUT(said->text(),
                              QString("AEM Boost did not start again: failed to open port /dev/kelvo-missing: "
                                      "No such file or directory"),
                              10000);

    s.choose("PLX Real-Time", "/dev/kelvo-missing");
    s.connectButton();
    QCOMPARE(host.windows.size(), 2);
    QCOMPARE(said->text(), QString());
    QExtRunnerThread *plx = ExtSourceManager::instance()->extRunner("PLX_SERIAL_REALTIME");
    QVERIFY(plx && !plx->isReadLine());
    QTRY_VERIFY_WITH_TIMEOUT(!plx->isRunning(), 10000);
    s.connectButton();
    QCOMPARE(host.windows.size(), 2);
    QVERIFY(ExtSourceManager::instance()->extRunner("PLX_SERIAL_REALTIME"));

    // Once its window closed, a device connects again in a new one.
    host.windows.last()->close();
    QCOMPARE(ExtSourceManager::instance()->extRunner("PLX_SERIAL_REALTIME"), nullptr);
    s.connectButton();
    QCOMPARE(host.windows.size(), 3);
    QVERIFY(ExtSourceManager::instance()->extRunner("PLX_SERIAL_REALTIME"));
}

void TestExtLoggerSetupWindow::widebandSourcesTakePortAndBaud_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("title");
    QTest::newRow("14point7, no baud chosen") << "14point7 SLC PP2" << "" << 14400 << "14point7";
    QTest::newRow("14point7, 19200") << "14point7 SLC PP2" << "19200" << 19200 << "14point7";
    QTest::newRow("TechEdge, no baud chosen") << "TechEdge WBO2" << "" << 19200 << "TechEdge WBo2";
    QTest::newRow("TechEdge, 9600") << "TechEdge WBO2" << "9600" << 9600 << "TechEdge WBo2";
}

void TestExtLoggerSetupWindow::widebandSourcesTakePortAndBaud()
{
    QFETCH(QString, device);
    QFETCH(QString, baud);
    QFETCH(int, rate);
    QFETCH(QString, title);
    WorkDir wd;
    FakeHost host;
    Setup s(&host);
    s.choose(device, "/dev/kelvo-missing", baud);
    s.connectButton();
    QCOMPARE(host.windows.size(), 1);
    PlotWindow *w = host.windows.first();
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), title);
    ExtSourceManager *manager = ExtSourceManager::instance();
    SerialPortSettings settings;
    if (device.startsWith("14")) {
        auto *source = manager->findChild<Q14Point7Thread *>();
        QVERIFY(source);
        QCOMPARE(manager->last14Point7(), source);
        QCOMPARE(w->job().ecuName, std::string());
        QCOMPARE(w->job().jobName, std::string("14POINT7"));
        settings = source->serialSettings();
    } else {
        auto *source = manager->findChild<TechEdgeWBo2DataHandler *>();
        QVERIFY(source);
        QCOMPARE(w->job().jobName, std::string("WBO2"));
        settings = source->serialSettings();
    }
    QCOMPARE(settings.name, QString("/dev/kelvo-missing"));
    QCOMPARE(settings.baudRate, rate);
    // The missing port shows where the user looks.
    QTRY_VERIFY(w->findChild<QLabel *>("errorStatus")->text().contains("failed to open port"));
}

void TestExtLoggerSetupWindow::fourteenPoint7ThroughMainWindow()
{
    WorkDir wd;
    PtyDevice dev;
    FourteenPoint7Controller slc(dev);
    slc.setReading(0.0f, 51);
    slc.start();
    MainWindow main(QStringList{"kelvo", "simulation"});
    main.findChild<QAction *>("actionExternal_source")->trigger();
    ExtLoggerSetupWindow *setup = nullptr;
    for (QMdiSubWindow *sub : main.mdi()->subWindowList())
        setup = setup ? setup : qobject_cast<ExtLoggerSetupWindow *>(sub->widget());
    QVERIFY(setup);
    Setup::choose(setup, "14point7 SLC PP2", dev.slavePath(), "14400");
    QTest::mouseClick(setup->findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    QCOMPARE(main.plotWindows().size(), 1);
    PlotWindow *plot = main.plotWindows().first();
    QCOMPARE(plot->windowTitle(), QString("14point7"));
    QTRY_COMPARE_WITH_TIMEOUT(shownValue(*plot, "AFR"), QString("14.650"), 10000);
    QCOMPARE(shownValue(*plot, "BOOST"), QString("-0.000"));
    QCOMPARE(shownResult(*plot, "AFR").realValue, 14.65002);
    QCOMPARE(dev.baudRate(), 14400);
    Q14Point7Thread *source = ExtSourceManager::instance()->last14Point7();
    QVERIFY(source);
    QVERIFY(source->streamReader().isOpen());

    // Closing the plot window stops the source and frees the port.
    plot->close();
    QTRY_VERIFY(!source->streamReader().isOpen());
    const int sent = slc.received().size();
    QSerialPort port(dev.slavePath());
    QVERIFY(port.open(QIODevice::ReadWrite));
    QCoreApplication::processEvents();
    QCOMPARE(slc.received().size(), sent);
}

void TestExtLoggerSetupWindow::techEdgeThroughMainWindowStaysEmpty()
{
    WorkDir wd;
    PtyDevice dev;
    LogCapture log("wbo2");
    MainWindow main(QStringList{"kelvo", "simulation"});
    Setup s(&main);
    s.choose("TechEdge WBO2", dev.slavePath(), "19200");
    s.connectButton();
    QCOMPARE(main.plotWindows().size(), 1);
    PlotWindow *plot = main.plotWindows().first();
    QCOMPARE(plot->windowTitle(), QString("TechEdge WBo2"));
    dev.write(QByteArray::fromHex("5aa5010203"));
    QTRY_VERIFY(log.contains("read:5aa5010203"));
    QCoreApplication::processEvents();
    QCOMPARE(plot->findChild<ResultTableView *>("tableView")->tableModel()->rowCount(), 0);
    auto *source = ExtSourceManager::instance()->findChild<TechEdgeWBo2DataHandler *>();
    QVERIFY(source->streamHandler().isOpen());
    plot->close();
    QTRY_VERIFY(!source->streamHandler().isOpen());
    QSerialPort port(dev.slavePath());
    QVERIFY(port.open(QIODevice::ReadWrite));
}

void TestExtLoggerSetupWindow::innovateSerialMissingPort()
{
    WorkDir wd;
    FakeHost host;
    Setup s(&host);
    s.choose("Innovate Serial", "/dev/kelvo-missing", "19200");
    s.connectButton();
    QCOMPARE(host.windows.size(), 1);
    PlotWindow *w = host.windows.first();
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QString("Innovate"));
    QCOMPARE(w->job().jobName, std::string("INNOVATE"));
    QCOMPARE(w->job().ecuName, std::string());
    auto *source = ExtSourceManager::instance()->findChild<InnovateDataHandler *>();
    QVERIFY(source);
    QCOMPARE(source->serialSettings().name, QString("/dev/kelvo-missing"));
    QCOMPARE(source->serialSettings().baudRate, 19200);
    QTRY_VERIFY(w->findChild<QLabel *>("errorStatus")->text().contains("failed to open port"));
}

void TestExtLoggerSetupWindow::innovateUsbAndMtsPlotNamedValues()
{
    WorkDir wd;
    InnovateTestFiles::installDemo(wd);
    wd.write("innovate/innovate.json", InnovateTestFiles::demoFile("innovate/innovate.json"));
    FakeHost host;
    Setup usb(&host);
    usb.choose("Innovate USB", "", "");
    usb.connectButton();
    Setup mts(&host);
    mts.choose("Innovate MTS", "MTS-1", "");
    mts.connectButton();
    QElapsedTimer sinceConnect;
    sinceConnect.start();
    // The SDK source connects 2 s after Connect, not at once.
    QCOMPARE(InnovateStandIn::callCount("MTS::Connect"), 0);
    QCOMPARE(host.windows.size(), 2);
    QCOMPARE(host.windows.at(0)->windowTitle(), QString("Innovate USB"));
    QCOMPARE(host.windows.at(1)->windowTitle(), QString("Innovate MTS SDK"));
    QCOMPARE(ExtSourceManager::instance()->findChild<InnovateMTSSDKHandler *>()->serialSettings().name,
             QString("MTS-1"));
    QTRY_VERIFY_WITH_TIMEOUT(!shownValue(*host.windows.at(0), "AUX4_3").isEmpty(), 20000);
    QVERIFY(!shownValue(*host.windows.at(0), "LM-2_1").isEmpty());
    // Still waiting, unless a loaded machine took most of the 2 s to get here.
    if (sinceConnect.elapsed() < 1000)
        QCOMPARE(InnovateStandIn::callCount("MTS::Connect"), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!shownValue(*host.windows.at(1), "LM-2 AFR").isEmpty(), 20000);
    QCOMPARE(InnovateStandIn::callCount("MTS::Connect"), 1);
    // Closing the plot windows stops both sources.
    host.windows.at(0)->close();
    host.windows.at(1)->close();
    QTRY_COMPARE(InnovateStandIn::lm2OpenHandles(), 0);
    QTRY_COMPARE(InnovateStandIn::callCount("MTS::Disconnect"), 1);
    InnovateStandIn::reset();
}

void TestExtLoggerSetupWindow::innovateConfigBrokenWhileRunning_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("result");
    QTest::newRow("Innovate USB") << "Innovate USB" << "" << "AUX4_3";
    QTest::newRow("Innovate MTS") << "Innovate MTS" << "MTS-1" << "AUX4_1";
}

void TestExtLoggerSetupWindow::innovateConfigBrokenWhileRunning()
{
    QFETCH(QString, device);
    QFETCH(QString, port);
    QFETCH(QString, result);
    WorkDir wd;
    InnovateTestFiles::installDemo(wd);
    wd.write("innovate/innovate.json", InnovateTestFiles::demoFile("innovate/innovate.json"));
    const QByteArray good = wd.read("config/InputConfigs.xml");
    QVERIFY(!good.isEmpty());
    FakeHost host;
    Setup s(&host);
    s.choose(device, port, "");
    s.connectButton();
    PlotWindow *w = host.windows.first();
    auto *status = w->findChild<QLabel *>("errorStatus");
    QTRY_VERIFY_WITH_TIMEOUT(!shownValue(*w, result.toLatin1()).isEmpty(), 10000);
    QTRY_COMPARE(status->text(), QString("Status: OK"));
    const int rows = w->findChild<ResultTableView *>("tableView")->tableModel()->rowCount();

    // Broken by hand: the status line says why, the table keeps every
    // result and values keep coming.
    wd.write("config/InputConfigs.xml", good.left(good.size() / 2));
    QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith("  Error: config/InputConfigs.xml does not read: "), 20000);
    QVERIFY2(status->text().contains("the last good one stays in use"), qPrintable(status->text()));
    const quint64 messages = w->messageCount();
    QTRY_VERIFY(w->messageCount() > messages + 3);
    QVERIFY(status->text().startsWith("  Error: config/InputConfigs.xml"));
    QCOMPARE(w->findChild<ResultTableView *>("tableView")->tableModel()->rowCount(), rows);
    QVERIFY(!shownValue(*w, result.toLatin1()).isEmpty());

    // Repaired: the next packet reads it and all is well again.
    wd.write("config/InputConfigs.xml", good);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString("Status: OK"), 20000);
    w->close();
    InnovateStandIn::reset();
}

void TestExtLoggerSetupWindow::innovateInputFunctionChangesWhileRunning_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("configRow"); // in Innovate Config
    QTest::addColumn<QString>("before");    // the plot window's row
    QTest::addColumn<QString>("after");
    QTest::addColumn<double>("max"); // of SPEED
    // The serial source names each input after its function.
    QTest::newRow("Innovate Serial") << "Innovate Serial" << "AUX4_2" << "AUX4_2 (PRESSURE)"
                                     << "AUX4_PRESSURE_2 | bar" << "AUX4_SPEED_2 | km/h" << 300.0;
    // The SDK names its inputs itself; the unit is the configuration's.
    QTest::newRow("Innovate MTS") << "Innovate MTS" << "AUX4_1" << "AUX4_1 (TEMP)" << "AUX4_1 | degC"
                                  << "AUX4_1 | km/h" << 300.0;
}

// An input given another function in Innovate Config while its source
// runs: the row in the plot window, the plot's title, the logged column and
// what a listener gets follow it; so they do when a hand edit of the file
// gives it back its function.
void TestExtLoggerSetupWindow::innovateInputFunctionChangesWhileRunning()
{
    QFETCH(QString, device);
    QFETCH(QString, result);
    QFETCH(QString, configRow);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(double, max);
    const QByteArray name = result.toLatin1();
    WorkDir wd;
    InnovateTestFiles::installDemo(wd);
    wd.write("innovate/innovate.json", InnovateTestFiles::demoFile("innovate/innovate.json"));
    const QByteArray good = wd.read("config/InputConfigs.xml");
    PtyDevice dev;
    MtsChain chain(dev);
    InnovateTestFiles::playDemoChain(chain);
    chain.start();
    JobSink sink;
    PlotWindowFeed::connect(&sink);

    MainWindow main(QStringList{"kelvo", "simulation"});
    main.findChild<QAction *>("actionExternal_source")->trigger();
    ExtLoggerSetupWindow *setup = nullptr;
    for (QMdiSubWindow *sub : main.mdi()->subWindowList())
        setup = setup ? setup : qobject_cast<ExtLoggerSetupWindow *>(sub->widget());
    QVERIFY(setup);
    if (device == "Innovate MTS")
        Setup::choose(setup, device, "MTS-1", "");
    else
        Setup::choose(setup, device, dev.slavePath(), "19200");
    QTest::mouseClick(setup->findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    QCOMPARE(main.plotWindows().size(), 1);
    PlotWindow *plot = main.plotWindows().first();
    QTRY_COMPARE_WITH_TIMEOUT(shownRow(*plot, name), before, 20000);
    // Plotted and logged.
    ResultTableModel *table = plot->findChild<ResultTableView *>("tableView")->tableModel();
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->userData(r, 0).value<CJobResult>().name == name.constData())
            table->setCellData(r, 0, Qt::Checked, Qt::CheckStateRole);
    }
    const QString shownBefore = before.section(" | ", 0, 0);
    QCOMPARE(plotTitle(*plot, name), shownBefore);
    main.findChild<QAction *>("actionLogging")->trigger();
    LoggingWindow *logger = main.lastLoggingWindow();
    QVERIFY(logger);
    QSignalSpy files(logger->dataLogger(), &DataLogger::logFileStarted);
    QTest::mouseClick(logger->findChild<QPushButton *>("btnExec"), Qt::LeftButton);
    QTRY_VERIFY(logger->isLogging());
    QTRY_COMPARE(files.count(), 1);
    // Written in blocks: the header is there once the first block is.
    QTRY_VERIFY_WITH_TIMEOUT(firstLine(files.at(0).at(0).toString()).contains(shownBefore.toLatin1()), 10000);

    // SPEED instead, as the user picks it in Innovate Config.
    main.findChild<QAction *>("actionInnovate_Config")->trigger();
    InnovateConfigForm *form = main.findChild<InnovateConfigForm *>();
    QVERIFY(form);
    auto *list = form->findChild<QListView *>("listView");
    QModelIndex row;
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        if (list->model()->index(i, 0).data().toString() == configRow)
            row = list->model()->index(i, 0);
    }
    QVERIFY2(row.isValid(), qPrintable(configRow));
    list->setCurrentIndex(row);
    form->on_listView_clicked(row);
    auto *type = form->findChild<QComboBox *>("cmbInputType");
    type->setCurrentIndex(type->findText("SPEED"));
    QVERIFY(type->currentIndex() >= 0);
    QMetaObject::invokeMethod(type, "activated", Q_ARG(QString, "SPEED"));

    QTRY_COMPARE_WITH_TIMEOUT(shownRow(*plot, name), after, 20000);
    const QString shownAfter = after.section(" | ", 0, 0);
    // A curve of the new kind; beside one of the same name, the titles
    // name their units.
    const bool sameName = shownAfter == shownBefore;
    auto titled = [sameName](const QString &row) {
        return sameName ? row.section(" | ", 0, 0) + " [" + row.section(" | ", 1) + "]" : row.section(" | ", 0, 0);
    };
    QTRY_COMPARE(plotTitle(*plot, name), titled(after));
    // The job a listener gets: the new name and unit, a speed.
    QTRY_VERIFY(sink.count() > 0 && findResult(sink.last(), name.constData())
                && findResult(sink.last(), name.constData())->unit == "km/h");
    const CJobResult speed = *findResult(sink.last(), name.constData());
    QCOMPARE(QString::fromStdString(speed.displayName.empty() ? speed.name : speed.displayName), shownAfter);
    QVERIFY2(speed.realValue >= 0 && speed.realValue <= max, qPrintable(QString::number(speed.realValue)));
    // Another name or unit: the log goes on in a new file whose header
    // names the column anew (the old file keeps the old name over the old
    // values).
    QTRY_COMPARE_WITH_TIMEOUT(files.count(), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(firstLine(files.at(1).at(0).toString()).contains(shownAfter.toLatin1()), 10000);
    QVERIFY(firstLine(files.at(0).at(0).toString()).contains(shownBefore.toLatin1()));

    // A hand edit gives it back its old function.
    wd.write("config/InputConfigs.xml", good);
    QTRY_COMPARE_WITH_TIMEOUT(shownRow(*plot, name), before, 20000);
    QTRY_COMPARE(plotTitle(*plot, name), titled(before));

    QTest::mouseClick(logger->findChild<QPushButton *>("btnExec"), Qt::LeftButton);
    QTRY_VERIFY(!logger->isLogging());
    plot->close();
    chain.stop();
    InnovateStandIn::reset();
}

// A chain whose AUX4 is missing from every other packet (its readings do
// not reach the LM-2 in time): the plot window's rows, its ticks and plots
// with their points, the logged columns and the log stay; the AUX4's input
// has no value, no point and no cell for a packet without it.
void TestExtLoggerSetupWindow::innovateDeviceMissingFromPacketsTakesNothingAway()
{
    WorkDir wd;
    InnovateTestFiles::installDemo(wd);
    PtyDevice dev;
    MtsChain chain(dev);
    chain.setDevices({{"LM-2", "LM-2"}, {"AUX4", "AUX4"}});
    const QByteArray lambda = MtsChain::lambda(0, 147, 500);
    chain.setData({MtsChain::dataPacket(lambda + MtsChain::aux(646) + MtsChain::aux(256) + MtsChain::aux(82)
                                        + MtsChain::aux(0)),
                   MtsChain::dataPacket(lambda)});
    chain.setIntervalMs(40);
    chain.start();

    MainWindow main(QStringList{"kelvo", "simulation"});
    Setup s(&main);
    s.choose("Innovate Serial", dev.slavePath(), "19200");
    s.connectButton();
    QCOMPARE(main.plotWindows().size(), 1);
    PlotWindow *plot = main.plotWindows().first();
    ResultTableModel *table = plot->findChild<ResultTableView *>("tableView")->tableModel();
    QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 5, 20000);
    for (int r = 0; r < table->rowCount(); ++r) {
        const std::string name = table->userData(r, 0).value<CJobResult>().name;
        if (name == "LM-2_1" || name == "AUX4_3")
            table->setCellData(r, 0, Qt::Checked, Qt::CheckStateRole);
    }
    const QStringList ticked{"AUX4_3", "LM-2_1"};
    QCOMPARE(plot->plotWidgets().keys(), ticked);
    const QPointer<PlotWidgetContainer> aux = plot->plotWidgets().value("AUX4_3");
    const QPointer<PlotWidgetContainer> lm2 = plot->plotWidgets().value("LM-2_1");
    main.findChild<QAction *>("actionLogging")->trigger();
    LoggingWindow *logger = main.lastLoggingWindow();
    QVERIFY(logger);
    QCOMPARE(logger->findChild<QListWidget *>("listResultNames")->count(), 2);
    auto *button = logger->findChild<QPushButton *>("btnExec");
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(logger->isLogging());
    const QString file = logger->dataLogger()->fileName();

    auto points = [](PlotWidgetContainer *c) {
        const CustomQwtCurve *curve = c ? c->plotWidget()->curveAt(0) : nullptr;
        return curve ? curve->curveData()->pointCount() : qint64(-1);
    };
    QTRY_VERIFY_WITH_TIMEOUT(points(aux) >= 5 && logger->dataLogger()->lineCount() >= 12, 20000);
    QCOMPARE(table->rowCount(), 5);
    QCOMPARE(plot->plotWidgets().keys(), ticked);
    QCOMPARE(plot->plotWidgets().value("AUX4_3"), aux.data());
    QCOMPARE(plot->plotWidgets().value("LM-2_1"), lm2.data());
    for (int r = 0; r < table->rowCount(); ++r) {
        const std::string name = table->userData(r, 0).value<CJobResult>().name;
        const int state = table->data(table->index(r, 0), Qt::CheckStateRole).toInt();
        QCOMPARE(state, name == "LM-2_1" || name == "AUX4_3" ? int(Qt::Checked) : int(Qt::Unchecked));
    }
    QCOMPARE(logger->findChild<QListWidget *>("listResultNames")->count(), 2);
    QCOMPARE(logger->dataLogger()->fileName(), file);
    // Half the packets bring the AUX4: its curve has about half the points.
    QVERIFY2(points(aux) * 3 < points(lm2) * 2, qPrintable(QString("%1 of %2").arg(points(aux)).arg(points(lm2))));
    for (qint64 i = 0; i < points(aux); ++i)
        QVERIFY(aux->plotWidget()->curveAt(0)->curveData()->rawY(i) != 0.0);

    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(!logger->isLogging());
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().trimmed().split('\n');
    QCOMPARE(lines.first().trimmed().split(',').size(), 3);
    int withAux = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines.at(i).trimmed().split(',');
        QCOMPARE(cells.size(), 3);
        const int lambdaColumn = lines.first().startsWith("time,LM-2") ? 1 : 2;
        QVERIFY2(!cells.at(lambdaColumn).isEmpty(), lines.at(i).constData());
        const QByteArray auxCell = cells.at(3 - lambdaColumn);
        QVERIFY2(auxCell != "0", lines.at(i).constData());
        withAux += auxCell.isEmpty() ? 0 : 1;
    }
    QVERIFY(withAux > 0 && withAux < lines.size() - 1);
    plot->close();
    chain.stop();
}

void TestExtLoggerSetupWindow::valuesOfAnotherKindStartAnew_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("oldUnit");
    QTest::addColumn<double>("oldValue");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("newUnit");
    QTest::addColumn<double>("newValue");
    // The raw 411 of TXb's second input: 36.3 degC as TEMP (-40..150),
    // 0.607 bar as PRESSURE (-1..3).
    QTest::newRow("Innovate input TEMP to PRESSURE")
        << "Innovate Serial" << QByteArray("TXb_2") << "config/InputConfigs.xml" << txbConfig("TEMP")
        << txbConfig("PRESSURE") << "TXb_TEMP_2" << "degC" << 190.0 / 1023.0 * 411 - 40 << "TXb_PRESSURE_2"
        << "bar" << 4.0 / 1023.0 * 411 - 1;
    // The unit converter's degF for the same input: its name stays.
    QTest::newRow("Innovate input degC to degF")
        << "Innovate Serial" << QByteArray("TXb_2") << "config/InputConfigs.xml" << txbConfig("TEMP")
        << txbConfig("TEMP", 1) << "TXb_TEMP_2" << "degC" << 190.0 / 1023.0 * 411 - 40 << "TXb_TEMP_2"
        << "degF" << (190.0 / 1023.0 * 411 - 40) * 9 / 5 + 32;
    // A PLX sensor given another unit keeps its name: its raw 96 is
    // lambda 0.936, then 13.76 AFR.
    QTest::newRow("PLX unit Lambda to AFR")
        << "PLX Real-Time" << QByteArray("STAT_AFR_0") << "config/PLXSensorsConfig.xml" << plxUnit(0)
        << plxUnit(1) << "Wideband air/fuel #0" << "Lambda" << (96 / 3.75 + 68) / 100 << "Wideband air/fuel #0"
        << "AFR gasoline" << (96 / 2.55 + 100) / 10;
}

// A source whose result changes function or unit while it runs, plotted,
// on a gauge screen and logged (the logger opened first, so that it gets
// each job before the plot window): the old curve ends with the last value
// of the old kind and a new one, titled with the name the values now come
// under, starts with the first of the new kind; the dial shows the name and
// unit of what it shows and starts its scale anew; the log ends its file
// before the first new value and starts a new one with it.
void TestExtLoggerSetupWindow::valuesOfAnotherKindStartAnew()
{
    QFETCH(QString, device);
    QFETCH(QByteArray, result);
    QFETCH(QString, file);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, oldName);
    QFETCH(QString, oldUnit);
    QFETCH(double, oldValue);
    QFETCH(QString, newName);
    QFETCH(QString, newUnit);
    QFETCH(double, newValue);
    const char *name = result.constData();
    WorkDir wd;
    InnovateTestFiles::installDemo(wd);
    wd.write("config/PLXSensors.xml", PlxTestFiles::installedDefinitions());
    wd.write(file, before);
    PtyDevice dev;
    std::unique_ptr<MtsChain> chain;
    std::unique_ptr<PtyResponder> hub;
    const bool innovate = device.startsWith("Innovate");
    if (innovate) {
        chain.reset(new MtsChain(dev));
        chain->setDevices({{"TXb", "MTXb"}});
        chain->setData({MtsChain::dataPacket(MtsChain::lambda(0, 147, 500) + MtsChain::aux(411))});
        chain->start();
    } else {
        hub.reset(new PtyResponder(dev));
        hub->play(PlxStream::frame({{0, 0, 96}}), 7, 80);
        hub->start();
    }
    JobSink sink;
    PlotWindowFeed::connect(&sink);

    MainWindow main(QStringList{"kelvo", "simulation"});
    main.findChild<QAction *>("actionLogging")->trigger();
    LoggingWindow *logger = main.lastLoggingWindow();
    QVERIFY(logger);
    main.findChild<QAction *>("actionExternal_source")->trigger();
    ExtLoggerSetupWindow *setup = main.findChild<ExtLoggerSetupWindow *>();
    QVERIFY(setup);
    Setup::choose(setup, device, dev.slavePath(), innovate ? "19200" : "");
    QTest::mouseClick(setup->findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    QCOMPARE(main.plotWindows().size(), 1);
    PlotWindow *plot = main.plotWindows().first();
    QTRY_COMPARE_WITH_TIMEOUT(shownRow(*plot, name), oldName + " | " + oldUnit, 20000);
    ResultTableModel *table = plot->findChild<ResultTableView *>("tableView")->tableModel();
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->userData(r, 0).value<CJobResult>().name == name)
            table->setCellData(r, 0, Qt::Checked, Qt::CheckStateRole);
    }
    QSignalSpy files(logger->dataLogger(), &DataLogger::logFileStarted);
    QTest::mouseClick(logger->findChild<QPushButton *>("btnExec"), Qt::LeftButton);
    QTRY_COMPARE(files.count(), 1);
    QTest::mouseClick(plot->findChild<QPushButton *>("btnGauge"), Qt::LeftButton);
    GaugeContainer *screen = main.findChild<GaugeContainer *>();
    QVERIFY(screen);
    GaugeWidget *dial = dialOf(screen, name);
    QVERIFY(dial);
    // The dial names what it shows before a value has come.
    QCOMPARE(dial->gaugeDef().title, oldName);
    QCOMPARE(dial->gaugeDef().unit, oldUnit);
    QTRY_VERIFY(dial->gauge()->hasValue() && qAbs(dial->gauge()->value() - oldValue) < 1e-3);
    QTRY_VERIFY_WITH_TIMEOUT(loggedColumn(files.at(0).at(0).toString(), oldName).size() >= 3, 10000);

    // Changed by hand while it runs.
    wd.write(file, after);
    QTRY_COMPARE_WITH_TIMEOUT(shownRow(*plot, name), newName + " | " + newUnit, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(plotCurves(*plot, name).size() == 2
                                 && plotCurves(*plot, name).last()->curveData()->pointCount() >= 3,
                             10000);
    QTRY_COMPARE(files.count(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(loggedColumn(files.at(1).at(0).toString(), newName).size() >= 3, 10000);
    QTRY_VERIFY(qAbs(dial->gauge()->value() - newValue) < 1e-3);
    QTest::mouseClick(logger->findChild<QPushButton *>("btnExec"), Qt::LeftButton);
    QTRY_VERIFY(!logger->isLogging());

    // The old curve holds only the old values, up to the last one; the new
    // one only the new, from the first.
    const QList<const CustomQwtCurve *> curves = plotCurves(*plot, name);
    QCOMPARE(curves.size(), 2);
    // Of one name, each names its unit.
    const bool unitOnly = oldName == newName;
    QCOMPARE(curves.first()->title().text(), unitOnly ? oldName + " [" + oldUnit + "]" : oldName);
    QCOMPARE(curves.last()->title().text(), unitOnly ? newName + " [" + newUnit + "]" : newName);
    QCOMPARE(valuesOtherThan(curves.first(), oldValue), QList<double>());
    QCOMPARE(valuesOtherThan(curves.last(), newValue), QList<double>());
    qint64 lastOld = -1;
    qint64 firstNew = -1;
    for (const JobSink::Entry &e : sink.entries()) {
        const CJobResult *r = findResult(e.job, name);
        if (!r || e.job.timeStamp < plot->startTime())
            continue;
        if (qAbs(r->realValue - oldValue) < 1e-3)
            lastOld = e.job.timeStamp - plot->startTime();
        else if (firstNew < 0)
            firstNew = e.job.timeStamp - plot->startTime();
    }
    const CustomQwtCurveData *old = curves.first()->curveData();
    QCOMPARE(qint64(old->rawX(old->pointCount() - 1)), lastOld);
    QCOMPARE(qint64(curves.last()->curveData()->rawX(0)), firstNew);

    // The dial: the new name and unit, its scale made for the new values.
    QCOMPARE(dial->gaugeDef().title, newName);
    QCOMPARE(dial->gaugeDef().unit, newUnit);
    QVERIFY2(dial->gauge()->scaleMax() < oldValue || newValue > oldValue,
             qPrintable(QString::number(dial->gauge()->scaleMax())));

    // The first file ends with the old values, the second starts with the
    // new: no file holds both.
    const QStringList oldCells = loggedColumn(files.at(0).at(0).toString(), oldName);
    QVERIFY(!oldCells.isEmpty());
    QCOMPARE(cellsOtherThan(oldCells, oldValue), QStringList());
    const QStringList newCells = loggedColumn(files.at(1).at(0).toString(), newName);
    QVERIFY(!newCells.isEmpty());
    QCOMPARE(cellsOtherThan(newCells, newValue), QStringList());
}

void TestExtLoggerSetupWindow::plxConfigBrokenWhileRunning()
{
    WorkDir wd;
    const QByteArray good = "<SensorConfigs>\n <SensorConfig address=\"0\" instance=\"0\" unitNum=\"0\"/>\n"
                            "</SensorConfigs>\n";
    wd.write("config/PLXSensorsConfig.xml", good);
    PtyDevice dev;
    PtyResponder hub(dev);
    hub.play(PlxStream::frame({{0, 0, 96}}), 7, 20);
    hub.start();
    FakeHost host;
    Setup s(&host);
    s.choose("PLX Real-Time", dev.slavePath());
    s.connectButton();
    PlotWindow *w = host.windows.first();
    auto *status = w->findChild<QLabel *>("errorStatus");
    QTRY_VERIFY_WITH_TIMEOUT(!shownValue(*w, "STAT_AFR_0").isEmpty(), 10000);
    QTRY_COMPARE(status->text(), QString("Status: OK"));

    // Broken by hand: the status line says why while values keep coming.
    const QByteArray broken = good.left(good.size() / 2);
    wd.write("config/PLXSensorsConfig.xml", broken);
    QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith("  Error: config/PLXSensorsConfig.xml does not read: "),
                             5000);
    QVERIFY2(status->text().endsWith("the units read last stay in use"), qPrintable(status->text()));
    const quint64 messages = w->messageCount();
    QTRY_VERIFY(w->messageCount() > messages + 3);
    QVERIFY(status->text().startsWith("  Error: config/PLXSensorsConfig.xml"));
    QCOMPARE(wd.read("config/PLXSensorsConfig.xml"), broken);

    // Repaired: the next frame reads it and all is well again.
    wd.write("config/PLXSensorsConfig.xml", good);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QString("Status: OK"), 20000);
    w->close();
    hub.stop();
}

void TestExtLoggerSetupWindow::noDeviceDoesNothing()
{
    WorkDir wd;
    FakeHost host;
    Setup s(&host);
    s.port->setEditText("/dev/kelvo-missing");
    s.connectButton();
    QCOMPARE(host.windows.size(), 0);
    QVERIFY(ExtSourceManager::instance()->children().isEmpty());
    QVERIFY(!QFile::exists("kelvo.ini"));
}

void TestExtLoggerSetupWindow::plxThroughMainWindow()
{
    WorkDir wd;
    PtyDevice dev;
    PtyResponder hub(dev);
    hub.play(QByteArray::fromHex("80000000012040"), 7, 50);
    hub.start();
    MainWindow main(QStringList{"kelvo", "simulation"});
    QAction *action = main.findChild<QAction *>("actionExternal_source");
    QVERIFY(action->isEnabled());
    action->trigger();
    ExtLoggerSetupWindow *setup = nullptr;
    for (QMdiSubWindow *sub : main.mdi()->subWindowList())
        setup = setup ? setup : qobject_cast<ExtLoggerSetupWindow *>(sub->widget());
    QVERIFY(setup);
    QVERIFY(setup->isVisible());
    QComboBox *device = setup->findChild<QComboBox *>("comboBox");
    device->setCurrentIndex(device->findText("PLX Real-Time"));
    setup->findChild<QComboBox *>("cmbComPort")->setEditText(dev.slavePath());
    QTest::mouseClick(setup->findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    QCOMPARE(main.plotWindows().size(), 1);
    PlotWindow *plot = main.plotWindows().first();
    QCOMPARE(plot->windowTitle(), QString("PLX real-time"));
    QTRY_COMPARE_WITH_TIMEOUT(shownValue(*plot, "STAT_AFR_0"), QString("0.936"), 10000);
    // The readings take the fan-out, as runner jobs do.
    bool registered = false;
    for (const CJob &job : GlobalJobReceiver::instance()->jobs())
        registered = registered || job.jobName == "PLX_SERIAL_REALTIME";
    QVERIFY(registered);

    // Closing the plot window stops the reader and frees the port.
    plot->close();
    QCOMPARE(ExtSourceManager::instance()->extRunner("PLX_SERIAL_REALTIME"), nullptr);
    QSerialPort port(dev.slavePath());
    QVERIFY(port.open(QIODevice::ReadWrite));
    hub.stop();
}

void TestExtLoggerSetupWindow::closingMainWindowWhileStreamingEndsSoon()
{
    WorkDir wd;
    PtyDevice plxDev;
    PtyDevice aemDev;
    PtyResponder hub(plxDev);
    hub.play(PlxStream::frame({{0, 0, 96}, {6, 0, 100}}), 5, 0);
    hub.start();
    QElapsedTimer t;
    {
        MainWindow main(QStringList{"kelvo", "simulation"});
        ExtLoggerSetupWindow setup(&main);
        Setup plx(&main);
        plx.choose("PLX Real-Time", plxDev.slavePath());
        plx.connectButton();
        Setup aem(&main);
        aem.choose("AEM Air/Fuel Ratio", aemDev.slavePath(), "9600");
        aem.connectButton();
        QCOMPARE(main.plotWindows().size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(shownValue(*main.plotWindows().first(), "STAT_RPM_0"), QString("1955.000"),
                                  10000);
        QTRY_VERIFY(ExtSourceManager::instance()->extRunner("AEM_AFR")->isReading());
        main.close();
        t.start();
    }
    QVERIFY2(t.elapsed() < 4000, qPrintable(QString::number(t.elapsed())));
    hub.stop();
    // Both ports are free again.
    QSerialPort a(plxDev.slavePath());
    QVERIFY(a.open(QIODevice::ReadWrite));
    QSerialPort b(aemDev.slavePath());
    QVERIFY(b.open(QIODevice::ReadWrite));
}

namespace {
// A device's stream on a pseudo-terminal, as PLX or AEM sends it.
QByteArray streamOf(const QString &device)
{
    return device == "PLX Real-Time" ? PlxStream::frame({{0, 0, 96}}) : QByteArray("14.7\t1\r\n");
}

QString statusOf(PlotWindow &w)
{
    return w.findChild<QLabel *>("errorStatus")->text();
}
} // namespace

void TestExtLoggerSetupWindow::reconnectAfterPortComesBack_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("jobName");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("PLX") << "PLX Real-Time" << "PLX_SERIAL_REALTIME" << QByteArray("STAT_AFR_0");
    QTest::newRow("AEM") << "AEM Air/Fuel Ratio" << "AEM_AFR" << QByteArray("AEM_AFR_VALUE");
}

void TestExtLoggerSetupWindow::reconnectAfterPortComesBack()
{
    QFETCH(QString, device);
    QFETCH(QString, jobName);
    QFETCH(QByteArray, result);
    WorkDir wd;
    // The port as a by-id link would name it: the same name before the
    // adapter is pulled and after it is plugged in again.
    const QString link = wd.filePath("ttyDevice");
    auto first = std::make_unique<PtyDevice>();
    QVERIFY(QFile::link(first->slavePath(), link));
    auto device1 = std::make_unique<PtyResponder>(*first);
    device1->play(streamOf(device), 7, 20);
    device1->start();
    FakeHost host;
    Setup s(&host);
    QLabel *said = s.window.findChild<QLabel *>("lblStatus");
    QVERIFY(said);
    s.choose(device, link, "9600");
    s.connectButton();
    QCOMPARE(host.windows.size(), 1);
    PlotWindow *w = host.windows.first();
    QTRY_VERIFY_WITH_TIMEOUT(!shownValue(*w, result).isEmpty(), 10000);
    QTRY_COMPARE(statusOf(*w), QString("Status: OK"));
    QCOMPARE(said->text(), QString());

    // While it runs, a second Connect starts nothing and says so.
    QExtRunnerThread *reader = ExtSourceManager::instance()->extRunner(jobName);
    s.connectButton();
    QCOMPARE(host.windows.size(), 1);
    QCOMPARE(ExtSourceManager::instance()->extRunner(jobName), reader);
    QCOMPARE(said->text(), device + " is connected already on " + link
                               + "; press Disconnect (or close its plot window) to connect it anew.");

    // Pulled: the window says so and its rate is 0 at once, and stays 0.
    device1->stop();
    first->unplug();
    QTRY_VERIFY_WITH_TIMEOUT(statusOf(*w).startsWith("  Error: port lost: "), 10000);
    QCOMPARE(w->messagesPerSecond(), 0.0);
    w->timerTimeout();
    QCOMPARE(w->findChild<QLabel *>("lblThroughPut")->text().trimmed(), QString("0.0 msg / sec"));

    // Plugged in again under the same name: Connect starts the source again
    // in its own window, which follows the device once more.
    device1.reset();
    auto second = std::make_unique<PtyDevice>();
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(second->slavePath(), link));
    PtyResponder device2(*second);
    device2.play(streamOf(device), 7, 20);
    device2.start();
    s.connectButton();
    QCOMPARE(host.windows.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(said->text(), device + " started again in its plot window.", 10000);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(*w), QString("Status: OK"), 10000);
    const quint64 messages = w->messageCount();
    QTRY_VERIFY_WITH_TIMEOUT(w->messageCount() > messages + 2, 10000);
    QVERIFY(w->messagesPerSecond() > 0);
    QVERIFY(ExtSourceManager::instance()->isSourceRunning(jobName));
    w->close();
    device2.stop();
}

void TestExtLoggerSetupWindow::innovateReconnectAfterConfigRepaired_data()
{
    QTest::addColumn<bool>("repaired");
    QTest::newRow("repaired") << true;
    QTest::newRow("still broken") << false;
}

// An Innovate chain started with a configuration that does not read: its
// window says why. The port is lost, the file repaired (or not), the chain
// plugged in again and connected: the window no longer holds the old reason
// while the readings come, and says it again if the file still does not
// read.
void TestExtLoggerSetupWindow::innovateReconnectAfterConfigRepaired()
{
    QFETCH(bool, repaired);
    WorkDir wd;
    InnovateTestFiles::installDemo(wd);
    const QByteArray good = wd.read("config/InputConfigs.xml");
    QVERIFY(!good.isEmpty());
    wd.write("config/InputConfigs.xml", good.left(good.size() / 2));
    const QString link = wd.filePath("ttyDevice");
    auto first = std::make_unique<PtyDevice>();
    QVERIFY(QFile::link(first->slavePath(), link));
    auto chain1 = std::make_unique<MtsChain>(*first);
    InnovateTestFiles::playDemoChain(*chain1);
    chain1->start();
    FakeHost host;
    Setup s(&host);
    s.choose("Innovate Serial", link, "19200");
    s.connectButton();
    QCOMPARE(host.windows.size(), 1);
    PlotWindow *w = host.windows.first();
    QTRY_VERIFY_WITH_TIMEOUT(statusOf(*w).startsWith("  Error: config/InputConfigs.xml does not read: "), 20000);

    chain1->stop();
    first->unplug();
    QTRY_VERIFY_WITH_TIMEOUT(statusOf(*w).startsWith("  Error: port lost: "), 10000);
    chain1.reset();
    if (repaired)
        wd.write("config/InputConfigs.xml", good);
    PtyDevice second;
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(second.slavePath(), link));
    MtsChain chain2(second);
    InnovateTestFiles::playDemoChain(chain2);
    chain2.start();
    s.connectButton();
    QTRY_COMPARE_WITH_TIMEOUT(s.window.findChild<QLabel *>("lblStatus")->text(),
                              QString("Innovate Serial started again in its plot window."), 10000);
    const quint64 messages = w->messageCount();
    QTRY_VERIFY_WITH_TIMEOUT(w->messageCount() > messages + 2, 10000);
    if (repaired) {
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(*w), QString("Status: OK"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!shownValue(*w, "AUX4_2").isEmpty(), 10000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(*w).startsWith("  Error: config/InputConfigs.xml does not read: "),
                                 10000);
    }
    w->close();
    chain2.stop();
}

void TestExtLoggerSetupWindow::statusSaysThePortOpenedAtOnce_data()
{
    QTest::addColumn<QString>("device");
    QTest::newRow("PLX") << "PLX Real-Time";
    QTest::newRow("AEM") << "AEM Air/Fuel Ratio";
    QTest::newRow("TechEdge") << "TechEdge WBO2";
    QTest::newRow("14point7") << "14point7 SLC PP2";
    QTest::newRow("Innovate Serial") << "Innovate Serial";
    QTest::newRow("USBTin CAN") << "USBTin CAN adapter";
}

// A device that has sent nothing yet (a TechEdge never does): its plot
// window says that the port is open as soon as it is, at Connect and again
// after a loss; a Connect while the port is gone says why in both windows.
void TestExtLoggerSetupWindow::statusSaysThePortOpenedAtOnce()
{
    QFETCH(QString, device);
    WorkDir wd;
    InnovateTestFiles::installDemo(wd);
    const QString link = wd.filePath("ttyDevice");
    auto first = std::make_unique<PtyDevice>();
    QVERIFY(QFile::link(first->slavePath(), link));
    FakeHost host;
    Setup s(&host);
    QLabel *said = s.window.findChild<QLabel *>("lblStatus");
    s.choose(device, link, "19200");
    s.connectButton();
    QCOMPARE(host.windows.size(), 1);
    PlotWindow *w = host.windows.first();
    const QString open = "Status: connected to " + link;
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(*w), open, 10000);
    QCOMPARE(said->text(), QString());

    // Pulled, and Connect while it is gone: both windows say why.
    first->unplug();
    QTRY_VERIFY_WITH_TIMEOUT(statusOf(*w).startsWith("  Error: port lost: "), 10000);
    QVERIFY(QFile::remove(link));
    s.connectButton();
    const QString missing = "failed to open port " + link + ": No such file or directory";
    QTRY_COMPARE_WITH_TIMEOUT(said->text(), device + " did not start again: " + missing, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(*w), "  Error: " + missing, 10000);

    // Plugged in again: Connect, and the window says the port is open, with
    // no reading to wait for; the setup window says it started.
    PtyDevice second;
    QVERIFY(QFile::link(second.slavePath(), link));
    s.connectButton();
    QCOMPARE(host.windows.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(said->text(), device + " started again in its plot window.", 10000);
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(*w), open, 10000);
    s.connectButton();
    QVERIFY2(said->text().startsWith(device + " is connected already"), qPrintable(said->text()));
    QCOMPARE(statusOf(*w), open);
    w->close();
}

void TestExtLoggerSetupWindow::secondConnectWhileRunningRefused_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("jobName");
    QTest::addColumn<bool>("serial");
    QTest::newRow("AEM Boost") << "AEM Boost" << "AEM_BOOST" << true;
    QTest::newRow("PLX") << "PLX Real-Time" << "PLX_SERIAL_REALTIME" << true;
    QTest::newRow("14point7") << "14point7 SLC PP2" << "14POINT7" << true;
    QTest::newRow("Innovate Serial") << "Innovate Serial" << "INNOVATE" << true;
    QTest::newRow("TechEdge") << "TechEdge WBO2" << "WBO2" << true;
    QTest::newRow("USBTin CAN") << "USBTin CAN adapter" << "CAN" << true;
    QTest::newRow("Innovate USB") << "Innovate USB" << "INNOVATE_USB" << false;
    QTest::newRow("Innovate MTS") << "Innovate MTS" << "MTS" << false;
}

void TestExtLoggerSetupWindow::secondConnectWhileRunningRefused()
{
    QFETCH(QString, device);
    QFETCH(QString, jobName);
    QFETCH(bool, serial);
    WorkDir wd;
    InnovateTestFiles::installDemo(wd);
    wd.write("innovate/innovate.json", InnovateTestFiles::demoFile("innovate/innovate.json"));
    PtyDevice dev;
    const QString port = serial ? dev.slavePath() : device == "Innovate MTS" ? QString("MTS-1") : QString();
    FakeHost host;
    Setup s(&host);
    s.choose(device, port, "19200");
    s.connectButton();
    QCOMPARE(host.windows.size(), 1);
    ExtSourceManager *manager = ExtSourceManager::instance();
    QTRY_VERIFY_WITH_TIMEOUT(manager->isSourceRunning(jobName), 10000);
    const QList<QObject *> sources = manager->children();

    // A second setup window sees it as well: the device is not started
    // twice, and no window shows another source's values as its own.
    Setup again(&host);
    again.choose(device, port, "19200");
    again.connectButton();
    QCOMPARE(host.windows.size(), 1);
    QCOMPARE(manager->children(), sources);
    const QString said = again.window.findChild<QLabel *>("lblStatus")->text();
    QVERIFY2(said.startsWith(device + " is connected already"), qPrintable(said));
    QVERIFY(manager->isSourceRunning(jobName));

    // Once its window is closed, Connect opens a new one.
    host.windows.first()->close();
    QVERIFY(!manager->sourceWindow(jobName));
    again.connectButton();
    QCOMPARE(host.windows.size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(manager->isSourceRunning(jobName), 10000);
    host.windows.last()->close();
    InnovateStandIn::reset();
}

void TestExtLoggerSetupWindow::failedOpenSaysWhy_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<UnopenablePort::How>("how");
    for (const char *device : {"PLX Real-Time", "Innovate Serial", "14point7 SLC PP2"}) {
        for (UnopenablePort::How how : UnopenablePort::all())
            QTest::newRow(QByteArray(device) + ", " + UnopenablePort::name(how)) << device << how;
    }
}

void TestExtLoggerSetupWindow::failedOpenSaysWhy()
{
    QFETCH(QString, device);
    QFETCH(UnopenablePort::How, how);
    WorkDir wd;
    PtyDevice dev;
    // Held here: the Innovate Simulator, say, has it open.
    UnopenablePort blocked(how, dev, wd.filePath("ttyNone"));
    const QString port = blocked.path();
    FakeHost host;
    Setup s(&host);
    s.choose(device, port, "19200");
    s.connectButton();
    PlotWindow *w = host.windows.first();
    QTRY_VERIFY_WITH_TIMEOUT(statusOf(*w).startsWith("  Error: "), 10000);
    QCOMPARE(statusOf(*w), "  Error: failed to open port " + port + ": " + blocked.reason());
    blocked.asUser(false);
    QCOMPARE(w->messagesPerSecond(), 0.0);
    w->close();
}

void TestExtLoggerSetupWindow::innovateMtsSaysWhyItDoesNotConnect_data()
{
    QTest::addColumn<bool>("scripted");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("said");
    QTest::newRow("no SDK") << false << "MTS-1" << "  Error: MTS SDK not available";
    QTest::newRow("no such port") << true << "MTS-9"
                                  << "  Error: failed to open port MTS-9: no such MTS port (the MTS SDK reports MTS-1)";
}

void TestExtLoggerSetupWindow::innovateMtsSaysWhyItDoesNotConnect()
{
    QFETCH(bool, scripted);
    QFETCH(QString, port);
    QFETCH(QString, said);
    WorkDir wd;
    InnovateTestFiles::installDemo(wd);
    if (scripted)
        wd.write("innovate/innovate.json", InnovateTestFiles::demoFile("innovate/innovate.json"));
    FakeHost host;
    Setup s(&host);
    s.choose("Innovate MTS", port, "");
    s.connectButton();
    PlotWindow *w = host.windows.first();
    QTRY_COMPARE_WITH_TIMEOUT(statusOf(*w), said, 10000);
    // No other port was taken in its place.
    QCOMPARE(InnovateStandIn::callCount("MTS::Connect"), 0);
    QVERIFY(!ExtSourceManager::instance()->isSourceRunning("MTS"));
    w->close();
    InnovateStandIn::reset();
}

int main(int argc, char **argv)
{
    int holderRc = 0;
    if (UnopenablePort::holdPortIfAsked(argc, argv, &holderRc))
        return holderRc;
    qputenv("QT_NO_GLIB", "1");
    PrivateTemp temp;
    QApplication app(argc, argv);
    TestExtLoggerSetupWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int rc = QTest::qExec(&test, argc, argv);
    PlotWindowFeed::stopReceiver();
    return rc;
}

// Space in a device's plot window: the device goes on sending, the window
// stands still and says "Paused" until Space again; the device's job never
// goes into the job queue, which runs ECU jobs (nor when its parameters are
// set).
void TestExtLoggerSetupWindow::pausedDeviceWindowStandsStill()
{
    WorkDir wd;
    PtyDevice pty;
    PtyResponder device(pty);
    device.play("14.7\t1\r\n15.3\t1\r\n", 7, 10);
    device.start();
    FakeHost host;
    Setup s(&host);
    s.choose("AEM Air/Fuel Ratio", pty.slavePath(), "9600");
    s.connectButton();
    QCOMPARE(host.windows.size(), 1);
    PlotWindow *w = host.windows.first();
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(w->messageCount() > 3, 10000);
    QCOMPARE(statusOf(*w), QString("Status: OK"));

    QTest::keyClick(w, Qt::Key_Space);
    QVERIFY(w->isPaused());
    QCOMPARE(JobQueue::instance()->jobCount(), 0);
    // The table catches up with the last reading taken before the pause.
    QTest::qWait(PlotWindow::ValueRefreshMs + 200);
    const quint64 pausedAt = w->messageCount();
    const QString shown = shownValue(*w, "AEM_AFR_VALUE");
    const qint64 played = device.bytesPlayed();
    QTRY_VERIFY_WITH_TIMEOUT(device.bytesPlayed() > played + 60, 5000);
    QTest::qWait(100);
    QCOMPARE(w->messageCount(), pausedAt);
    QCOMPARE(shownValue(*w, "AEM_AFR_VALUE"), shown);
    QCOMPARE(statusOf(*w), QString("Paused"));

    ModalAnswerer answer([](QWidget *dialog) { QMetaObject::invokeMethod(dialog, "accept"); });
    w->runMenuAction("Job parameters");
    QCOMPARE(JobQueue::instance()->jobCount(), 0);

    QTest::keyClick(w, Qt::Key_Space);
    QVERIFY(!w->isPaused());
    QCOMPARE(JobQueue::instance()->jobCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(w->messageCount() > pausedAt + 3, 10000);
    QTRY_COMPARE(statusOf(*w), QString("Status: OK"));
    w->runMenuAction("Job parameters");
    QCOMPARE(JobQueue::instance()->jobCount(), 0);
    w->close();
    device.stop();
}

namespace {
// How an AEM gauge's readings end in the test below.
enum class Ending { PortLost, Paused, Quiet };

// The last point of a result's curve, NaN while it has none.
double lastPoint(PlotWindow &w, const char *name)
{
    const QList<const CustomQwtCurve *> curves = plotCurves(w, name);
    if (curves.isEmpty() || curves.last()->curveData()->pointCount() == 0)
        return std::numeric_limits<double>::quiet_NaN();
    const CustomQwtCurveData *data = curves.last()->curveData();
    return data->rawY(data->pointCount() - 1);
}
} // namespace

Q_DECLARE_METATYPE(Ending)

void TestExtLoggerSetupWindow::lastReadingShownHoweverReadingsStop_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<QString>("rate"); // "graph/FPS"
    QTest::newRow("port lost") << Ending::PortLost << "realtime";
    QTest::newRow("paused") << Ending::Paused << "realtime";
    QTest::newRow("quiet") << Ending::Quiet << "realtime";
    QTest::newRow("port lost, 2 Hz") << Ending::PortLost << "2";
    QTest::newRow("paused, 2 Hz") << Ending::Paused << "2";
}

// An AEM gauge reads 14.7 at 50 a second, then once 14.8, and its readings
// end: its port is lost some 50 ms later, Space pauses the window right
// after the reading (while the gauge goes on with 14.9), or the gauge goes
// quiet. The 14.8 comes while the value cells wait for their turn (the next
// frame that may write them, or the next tick of a timed refresh), just
// after they took the 14.7: the table shows it all the same, as the dial
// and the export do.
void TestExtLoggerSetupWindow::lastReadingShownHoweverReadingsStop()
{
    QFETCH(Ending, ending);
    QFETCH(QString, rate);
    WorkDir wd;
    KelvoSettings::open()->setValue("graph/FPS", rate);
    PtyDevice pty;
    PtyResponder device(pty);
    // 0: 14.6 while the windows are set up; 1: 14.7; 2: one 14.8; 3: the
    // ending; 4 (paused): 14.9.
    std::atomic<int> phase{0};
    int ticksSince = 0;
    device.every(20, [&phase, &ticksSince, ending](PtyDevice &d) {
        switch (phase.load()) {
        case 0:
            d.writeNow("14.6\r\n");
            return;
        case 1:
            d.writeNow("14.7\r\n");
            return;
        case 2:
            d.writeNow("14.8\r\n");
            ticksSince = 0;
            phase = 3;
            return;
        case 3:
            if (ending == Ending::PortLost && ++ticksSince == 3)
                d.unplug();
            return;
        default:
            d.writeNow("14.9\r\n");
        }
    });
    device.start();
    FakeHost host;
    FakeMdiHost mdi;
    Setup s(&host);
    s.choose("AEM Air/Fuel Ratio", pty.slavePath(), "9600");
    s.connectButton();
    QCOMPARE(host.windows.size(), 1);
    PlotWindow *w = host.windows.first();
    QCOMPARE(w->isRealtime(), rate == "realtime");
    w->setMainWnd(&mdi);
    w->show();
    QTRY_COMPARE_WITH_TIMEOUT(shownValue(*w, "AEM_AFR_VALUE"), QString("14.600"), 10000);
    QTest::mouseClick(w->findChild<QPushButton *>("btnMarkAll"), Qt::LeftButton);
    QVERIFY(w->plotWidgets().contains("AEM_AFR_VALUE"));
    QTest::mouseClick(w->findChild<QPushButton *>("btnGauge"), Qt::LeftButton);
    QCOMPARE(mdi.windows<GaugeContainer>().size(), 1);
    GaugeWidget *dial = dialOf(mdi.windows<GaugeContainer>().first(), "AEM_AFR_VALUE");
    QVERIFY(dial);

    // The cells have just taken the 14.7 when the 14.8 comes.
    phase = 1;
    QTRY_COMPARE_WITH_TIMEOUT(shownValue(*w, "AEM_AFR_VALUE"), QString("14.700"), 10000);
    phase = 2;
    switch (ending) {
    case Ending::PortLost:
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(*w).startsWith("  Error: port lost: "), 10000);
        break;
    case Ending::Paused:
        QTRY_COMPARE_WITH_TIMEOUT(lastPoint(*w, "AEM_AFR_VALUE"), 14.8, 10000);
        QTest::keyClick(w, Qt::Key_Space);
        QVERIFY(w->isPaused());
        phase = 4;
        break;
    case Ending::Quiet:
        QTRY_COMPARE_WITH_TIMEOUT(lastPoint(*w, "AEM_AFR_VALUE"), 14.8, 10000);
        break;
    }
    QTRY_COMPARE_WITH_TIMEOUT(shownValue(*w, "AEM_AFR_VALUE"), QString("14.800"), 5000);
    // Longer than the cells ever wait: nothing else comes.
    QTest::qWait(2 * PlotWindow::ValueRefreshMs);
    QCOMPARE(shownValue(*w, "AEM_AFR_VALUE"), QString("14.800"));
    QCOMPARE(lastPoint(*w, "AEM_AFR_VALUE"), 14.8);
    // The dial follows the gauge itself, not the paused window.
    if (ending != Ending::Paused)
        QTRY_COMPARE(dial->gauge()->value(), 14.8);

    // Ctrl+S: the curve ends with the same reading.
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    const QStringList files = QDir(wd.path()).entryList({"*AEM_AFR_VALUE.csv"});
    QCOMPARE(files.size(), 1);
    const QList<QByteArray> lines = wd.read(files.first()).trimmed().split('\n');
    QVERIFY(lines.size() > 2);
    QCOMPARE(lines.last().mid(lines.last().indexOf(';') + 1), QByteArray("14.8"));
    w->close();
    device.stop();
}

// An MTS input of a type the source does not read (an SSI4's): its result
// carries no number. Its table cell stays empty, never "0.000", as its curve
// has no point and its dial shows none, beside an LM-2 whose reading shows.
void TestExtLoggerSetupWindow::innovateMtsInputWithoutNumberShowsNone()
{
    WorkDir wd;
    wd.write("innovate/innovate.json",
             R"({"mts": {"ports": ["MTS-1"], "connect": {"result": 0}, "intervalMs": 50, "inputs": [
                 {"InputName": "LM-2 AFR", "InputUnit": "AFR", "InputDeviceName": "LM-2", "InputType": 1,
                  "InputFunction": 0, "InputAFRMultiplier": 14.7, "samples": [500]},
                 {"InputName": "SSI4_1", "InputUnit": "V", "InputDeviceName": "SSI4", "InputType": 3,
                  "InputFunction": 4, "samples": [512]}]}})");
    FakeHost host;
    FakeMdiHost mdi;
    Setup s(&host);
    s.choose("Innovate MTS", "MTS-1", "");
    s.connectButton();
    QCOMPARE(host.windows.size(), 1);
    PlotWindow *w = host.windows.first();
    w->setMainWnd(&mdi);
    QTRY_COMPARE_WITH_TIMEOUT(shownValue(*w, "LM-2 AFR"), QString("14.700"), 20000);
    QCOMPARE(shownValue(*w, "SSI4_1_INPUTTYPE"), QString("3.000"));
    QCOMPARE(shownValue(*w, "DEVICE_NAMESSI4"), QString("4.000"));
    QVERIFY(!shownRow(*w, "SSI4_1").isNull());
    QCOMPARE(shownValue(*w, "SSI4_1"), QString(""));

    // Plotted and on a dial: no point, no reading.
    QTest::mouseClick(w->findChild<QPushButton *>("btnMarkAll"), Qt::LeftButton);
    QVERIFY(w->plotWidgets().contains("SSI4_1"));
    QTest::mouseClick(w->findChild<QPushButton *>("btnGauge"), Qt::LeftButton);
    QCOMPARE(mdi.windows<GaugeContainer>().size(), 1);
    GaugeContainer *screen = mdi.windows<GaugeContainer>().first();
    QVERIFY(dialOf(screen, "SSI4_1"));
    QTRY_VERIFY_WITH_TIMEOUT(qIsFinite(lastPoint(*w, "LM-2 AFR")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(dialOf(screen, "LM-2 AFR")->gauge()->hasValue(), 10000);
    const quint64 seen = w->messageCount();
    QTRY_VERIFY_WITH_TIMEOUT(w->messageCount() > seen + 3, 10000);
    QVERIFY(!qIsFinite(lastPoint(*w, "SSI4_1")));
    QVERIFY(!dialOf(screen, "SSI4_1")->gauge()->hasValue());
    QCOMPARE(shownValue(*w, "SSI4_1"), QString(""));
    w->close();
    QTRY_COMPARE(InnovateStandIn::callCount("MTS::Disconnect"), 1);
    InnovateStandIn::reset();
}

namespace {
// Every point the plots of a window hold, by result name.
QMap<QString, qint64> plottedPoints(PlotWindow &w)
{
    QMap<QString, qint64> points;
    for (auto it = w.plotWidgets().cbegin(); it != w.plotWidgets().cend(); ++it) {
        qint64 n = 0;
        for (const CustomQwtCurve *curve : plotCurves(w, it.key().toLatin1().constData()))
            n += curve->curveData()->pointCount();
        points.insert(it.key(), n);
    }
    return points;
}

void clickButton(ExtLoggerSetupWindow &w, const char *name)
{
    QTest::mouseClick(w.findChild<QPushButton *>(name), Qt::LeftButton);
}
} // namespace

void TestExtLoggerSetupWindow::disconnectKeepsTheWindowAndConnectGoesOn_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("jobName");
    QTest::newRow("AEM Air/Fuel Ratio") << "AEM Air/Fuel Ratio" << "AEM_AFR";
    QTest::newRow("AEM Boost") << "AEM Boost" << "AEM_BOOST";
    QTest::newRow("PLX") << "PLX Real-Time" << "PLX_SERIAL_REALTIME";
    QTest::newRow("14point7") << "14point7 SLC PP2" << "14POINT7";
    QTest::newRow("Innovate Serial") << "Innovate Serial" << "INNOVATE";
    QTest::newRow("Innovate USB") << "Innovate USB" << "INNOVATE_USB";
    QTest::newRow("Innovate MTS") << "Innovate MTS" << "MTS";
    QTest::newRow("TechEdge") << "TechEdge WBO2" << "WBO2";
    QTest::newRow("USBTin CAN") << "USBTin CAN adapter" << "CAN";
}

// A device streams and is plotted; Disconnect stops it as closing its plot
// window would (its port free for another program, nothing more asked of
// it, no reading more), yet the window stays with its curves and says that
// it is disconnected, at 0 msg/sec. Disconnect once more finds nothing to
// disconnect. Connect starts it again in that window, whose curves go on.
void TestExtLoggerSetupWindow::disconnectKeepsTheWindowAndConnectGoesOn()
{
    QFETCH(QString, device);
    QFETCH(QString, jobName);
    WorkDir wd;
    InnovateTestFiles::installDemo(wd);
    StreamingDevice rig(device, wd);
    const bool quiet = device == "TechEdge WBO2"; // its frames are not decoded
    // How the window names the port: the LM-2 has none of its own.
    const QString port = device == "Innovate USB" ? QString("LM-2 USB") : rig.port();
    FakeHost host;
    Setup s(&host);
    QLabel *said = s.window.findChild<QLabel *>("lblStatus");
    s.choose(device, rig.port(), rig.baud());
    s.connectButton();
    QCOMPARE(host.windows.size(), 1);
    PlotWindow *w = host.windows.first();
    ExtSourceManager *manager = ExtSourceManager::instance();
    if (quiet) {
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(*w), "Status: connected to " + port, 10000);
    } else {
        ResultTableModel *table = w->findChild<ResultTableView *>("tableView")->tableModel();
        QTRY_VERIFY_WITH_TIMEOUT(table->rowCount() > 0, 20000);
        const quint64 first = w->messageCount();
        QTRY_VERIFY_WITH_TIMEOUT(w->messageCount() > first + 3, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(*w), QString("Status: OK"), 10000);
        QTest::mouseClick(w->findChild<QPushButton *>("btnMarkAll"), Qt::LeftButton);
        QVERIFY(!w->plotWidgets().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(plottedPoints(*w).first() > 2, 10000);
    }

    clickButton(s.window, "pushButton_2");
    QCOMPARE(said->text(), device == "Innovate USB" ? device + " disconnected."
                                                    : device + " disconnected from " + rig.port() + ".");
    QVERIFY(!manager->isSourceRunning(jobName));
    QCOMPARE(statusOf(*w), "Status: disconnected from " + port);
    QCOMPARE(host.windows.size(), 1);
    QVERIFY(w->isVisible());
    if (rig.onPty()) {
        QSerialPort other(rig.port());
        QVERIFY2(other.open(QIODevice::ReadWrite), qPrintable(other.errorString()));
        other.close();
    }
    if (device == "USBTin CAN adapter")
        QVERIFY(!rig.canAdapter()->channelOpen());
    if (device == "Innovate USB")
        QCOMPARE(InnovateStandIn::lm2OpenHandles(), 0);
    if (device == "Innovate MTS")
        QCOMPARE(InnovateStandIn::callCount("MTS::Disconnect"), 1);
    // Readings that were on their way have come.
    QTest::qWait(100);
    const quint64 messages = w->messageCount();
    const QMap<QString, qint64> points = plottedPoints(*w);
    const int sent = rig.received().size();
    QTest::qWait(600);
    QCOMPARE(w->messageCount(), messages);
    QCOMPARE(rig.received().size(), sent);
    QCOMPARE(plottedPoints(*w), points);
    QCOMPARE(w->messagesPerSecond(), 0.0);
    w->timerTimeout();
    QCOMPARE(w->findChild<QLabel *>("lblThroughPut")->text().trimmed(), QString("0.0 msg / sec"));
    QCOMPARE(statusOf(*w), "Status: disconnected from " + port);

    // Nothing runs: Disconnect says so and changes nothing.
    clickButton(s.window, "pushButton_2");
    QCOMPARE(said->text(), device + " is not connected.");
    QCOMPARE(statusOf(*w), "Status: disconnected from " + port);

    s.connectButton();
    QCOMPARE(host.windows.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(said->text(), device + " started again in its plot window.", 20000);
    QVERIFY(manager->isSourceRunning(jobName));
    if (quiet) {
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(*w), "Status: connected to " + port, 10000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(w->messageCount() > messages + 3, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(*w), QString("Status: OK"), 10000);
        QTRY_VERIFY(w->messagesPerSecond() > 0);
        // The same curves go on.
        QCOMPARE(plottedPoints(*w).keys(), points.keys());
        QTRY_VERIFY_WITH_TIMEOUT(plottedPoints(*w).first() > points.first() + 2, 10000);
    }
    w->close();
    QVERIFY(!manager->isSourceRunning(jobName));
    InnovateStandIn::reset();
}

void TestExtLoggerSetupWindow::closeClosesOnlyTheSetupWindow_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("jobName");
    QTest::newRow("AEM") << "AEM Air/Fuel Ratio" << "AEM_AFR";
    QTest::newRow("USBTin CAN") << "USBTin CAN adapter" << "CAN";
}

// Close in the main window's External source window: that window goes,
// the device it connected streams on into its plot window.
void TestExtLoggerSetupWindow::closeClosesOnlyTheSetupWindow()
{
    QFETCH(QString, device);
    QFETCH(QString, jobName);
    WorkDir wd;
    StreamingDevice rig(device, wd);
    MainWindow main(QStringList{"kelvo", "simulation"});
    main.findChild<QAction *>("actionExternal_source")->trigger();
    QPointer<ExtLoggerSetupWindow> setup = lastSubWindowOf<ExtLoggerSetupWindow>(main);
    QVERIFY(setup);
    const int windows = main.mdi()->subWindowList().size();
    Setup::choose(setup, device, rig.port(), rig.baud());
    clickButton(*setup, "pushButton");
    QCOMPARE(main.plotWindows().size(), 1);
    PlotWindow *plot = main.plotWindows().first();
    QTRY_VERIFY_WITH_TIMEOUT(plot->messageCount() > 3, 20000);

    clickButton(*setup, "pushButton_3");
    QTRY_VERIFY(!setup);
    QCOMPARE(main.mdi()->subWindowList().size(), windows);
    QCOMPARE(main.plotWindows(), QList<PlotWindow *>{plot});
    QVERIFY(plot->isVisible());
    QVERIFY(ExtSourceManager::instance()->isSourceRunning(jobName));
    const quint64 messages = plot->messageCount();
    QTRY_VERIFY_WITH_TIMEOUT(plot->messageCount() > messages + 3, 10000);
    QCOMPARE(statusOf(*plot), QString("Status: OK"));
    plot->close();
}

#include "tst_extloggersetupwindow.moc"
