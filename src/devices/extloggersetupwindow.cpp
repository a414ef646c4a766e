/*
 * Handles the setup window's buttons. Connect maps the device combo's item data to a list entry
 * and saves the three combo texts. It then asks ExtSourceManager whether that job name has a
 * filed, running source, and retires a stopped one. The source is started through connectAem,
 * connectPlx or a commonSource() factory, into the old plot window or a new one. When an old
 * window is reused, watchRestart() listens for the new source's first portOpened or jobFinished
 * and reports it in the status label. Connect and Disconnect drop any such watch before doing
 * anything else.
 */
#include "extloggersetupwindow.h"
#include "ui_extloggersetupwindow.h"

#include "aemdatahandler.h"
#include "canadapterfe.h"
#include "cjob.h"
#include "extsourcehost.h"
#include "extsourcejob.h"
#include "extsourcemanager.h"
#include "innovatedatahandler.h"
#include "innovatemtssdkhandler.h"
#include "kelvosettings.h"
#include "latin1.h"
#include "plotwindow.h"
#include "plxdatahandler.h"
#include "q14point7thread.h"
#include "qextrunnerthread.h"
#include "techedgewbo2datahandler.h"

#include <QCloseEvent>
#include <QDebug>
#include <QMdiSubWindow>
#include <QSerialPortInfo>

namespace {
// The settings keys for the three combo texts; saveSettings() writes them and restoreSettings()
// reads them back.
const char *const DeviceKey = "external_source/device";
const char *const BaudKey = "external_source/baud";
const char *const PortKey = "external_source/comport";
} // namespace

// Built once, on the first call; the combo follows this list's order, not id order, and
// chosenDevice() returns pointers into it, which stay valid because the list never changes.
const QVector<ExtLoggerSetupWindow::Device> &ExtLoggerSetupWindow::devices()
{
    // "Innovate USB" (8) comes before "TechEdge WBO2" (7).
    static const QVector<Device> list = {
        {AemAirFuelRatio, QT_TR_NOOP("AEM Air/Fuel Ratio"), "AEM_AFR", "AEM air/fuel ratio"},
        {AemBoost, QT_TR_NOOP("AEM Boost"), "AEM_BOOST", "Boost"},
        {PlxRealTime, QT_TR_NOOP("PLX Real-Time"), PLXDataHandler::JobName, "PLX real-time"},
        {FourteenPoint7, QT_TR_NOOP("14point7 SLC PP2"), "14POINT7", "14point7"},
        {InnovateSerial, QT_TR_NOOP("Innovate Serial"), "INNOVATE", "Innovate"},
        {InnovateMts, QT_TR_NOOP("Innovate MTS"), "MTS", "Innovate MTS SDK"},
        {InnovateUsb, QT_TR_NOOP("Innovate USB"), "INNOVATE_USB", "Innovate USB"},
        {TechEdgeWbo2, QT_TR_NOOP("TechEdge WBO2"), "WBO2", "TechEdge WBo2"},
        {UsbTinCan, QT_TR_NOOP("USBTin CAN adapter"), "CAN", "USBTin CAN adapter"},
    };
    return list;
}

CJob ExtLoggerSetupWindow::deviceJob(const Device &device)
{
    // Only the title is added to the job that make() names, so the window's job has the same job
    // name and empty ECU as the source's readings.
    CJob job = ExtSourceJob::make(std::string(device.jobName));
    job.jobTitle = device.jobTitle;
    return job;
}

ExtLoggerSetupWindow::SourceFactory ExtLoggerSetupWindow::commonSource(int id)
{
    // Each case returns a factory, not a source: nothing is created until connectCommon() calls it
    // with the manager, job name, listener and window.
    switch (id) {
    case FourteenPoint7:
        return [](ExtSourceManager &m, const QString &name, QObject *listener, PlotWindow &w) {
            Q14Point7Thread *s = m.create14Point7(name, listener, w);
            // The lambdas capture the raw pointer s, so they are only good while the source lives;
            // connectCommon() calls them right after creating it.
            return CommonSource{s, [s] { return s->serialSettings(); },
                                [s](const SerialPortSettings &p) { s->setSerialSettings(p); }, [s] { s->start(); }};
        };
    case TechEdgeWbo2:
        return [](ExtSourceManager &m, const QString &name, QObject *listener, PlotWindow &w) {
            TechEdgeWBo2DataHandler *s = m.createTechEdge(name, listener, w);
            return CommonSource{s, [s] { return s->serialSettings(); },
                                [s](const SerialPortSettings &p) { s->setSerialSettings(p); }, [s] { s->start(); }};
        };
    case InnovateSerial:
        return [](ExtSourceManager &m, const QString &name, QObject *listener, PlotWindow &w) {
            auto *s = m.createInnovate(name, listener, w);
            return CommonSource{s, [s] { return s->serialSettings(); },
                                [s](const SerialPortSettings &p) { s->setSerialSettings(p); }, [s] { s->start(); }};
        };
    case InnovateUsb:
        // No port and no baud rate: the LM-2 is reached through its driver.
        return [](ExtSourceManager &m, const QString &name, QObject *listener, PlotWindow &w) {
            auto *s = m.createInnovate(name, listener, w);
            // Empty settings functions make connectCommon() skip the port and baud rate and file
            // an empty port name.
            return CommonSource{s, {}, {}, [s] {
                                    s->setUSB(true);
                                    s->start();
                                }};
        };
    case InnovateMts:
        // start() connects 2 s later.
        return [](ExtSourceManager &m, const QString &name, QObject *listener, PlotWindow &w) {
            auto *s = m.createMTS(name, listener, w);
            return CommonSource{s, [s] { return s->serialSettings(); },
                                [s](const SerialPortSettings &p) { s->setSerialSettings(p); }, [s] { s->start(); }};
        };
    case UsbTinCan:
        return [](ExtSourceManager &m, const QString &name, QObject *listener, PlotWindow &w) {
            CANAdapterFE *s = m.createCANAdapter(name, listener, w);
            return CommonSource{s, [s] { return s->serialSettings(); },
                                [s](const SerialPortSettings &p) { s->setSerialSettings(p); }, [s] { s->start(); }};
        };
    default:
        // An empty function, for ids with no case here, including the ones that
        // on_pushButton_clicked() sends to connectAem or connectPlx; connectCommon() logs it and
        // opens nothing.
        return SourceFactory();
    }
}

ExtLoggerSetupWindow::ExtLoggerSetupWindow(ExtSourceHost *sourceHost, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ExtLoggerSetupWindow)
    , host(sourceHost)
    , logger(KelvoLog::get("extsourcemanager"))
{
    ui->setupUi(this);
    // The item data is the device id that chosenDevice() reads back; the shown text is translated,
    // and it is that text which is saved and matched on restore.
    for (const Device &d : devices())
        ui->comboBox->addItem(tr(d.text), d.id);
    // Pseudo-terminals and by-id links are not listed: the combo is
    // editable, so any path can be typed ("./ttyPLX", "/dev/pts/3").
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ui->cmbComPort->addItem(info.portName());
    const char *const bauds[] = {"9600", "14400", "19200", "38400", "57600", "115200"};
    // Both connect paths read the baud rate from the shown text, not from this item data.
    int data = 1;
    for (const char *baud : bauds)
        ui->cmbBaudRate->addItem(QString::fromLatin1(baud), data++);
    // Runs after the combos are filled, because restoring looks the saved texts up among their
    // items.
    restoreSettings();
    ui->pushButton->setFocus(Qt::OtherFocusReason);
}

ExtLoggerSetupWindow::~ExtLoggerSetupWindow()
{
    delete ui;
}

void ExtLoggerSetupWindow::restoreSettings()
{
    auto settings = KelvoSettings::open();
    const struct
    {
        const char *key;
        QComboBox *combo;
    } saved[] = {{DeviceKey, ui->comboBox}, {BaudKey, ui->cmbBaudRate}, {PortKey, ui->cmbComPort}};
    // The default "1" is neither a device text nor a baud text, so on first start those combos
    // have no current entry.
    for (const auto &s : saved) {
        // The typed port is brought back only when a port key was really saved, so the default "1"
        // never lands in the port combo.
        const QString text = settings->value(QString::fromLatin1(s.key), QStringLiteral("1")).toString();
        // A text that is not listed (first start, a port gone) leaves the
        // combo without a current entry.
        s.combo->setCurrentIndex(s.combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        // A port typed last time (a pseudo-terminal, a by-id link) is never
        // listed: it comes back as typed, and Connect says if it is gone.
        if (s.combo == ui->cmbComPort && s.combo->currentIndex() < 0
            && settings->contains(QString::fromLatin1(s.key)))
            s.combo->setEditText(text);
    }
}

void ExtLoggerSetupWindow::saveSettings()
{
    auto settings = KelvoSettings::open();
    // currentText() is stored, so a port path typed into the editable combo is kept exactly as
    // typed.
    settings->setValue(QString::fromLatin1(DeviceKey), ui->comboBox->currentText());
    settings->setValue(QString::fromLatin1(BaudKey), ui->cmbBaudRate->currentText());
    settings->setValue(QString::fromLatin1(PortKey), ui->cmbComPort->currentText());
}

const ExtLoggerSetupWindow::Device *ExtLoggerSetupWindow::chosenDevice() const
{
    // Without a current entry the id is NoDevice (0), which no list entry has, so the result is
    // null.
    const int id = ui->comboBox->currentIndex() < 0 ? int(NoDevice) : ui->comboBox->currentData().toInt();
    for (const Device &d : devices()) {
        if (d.id == id)
            return &d;
    }
    return nullptr;
}

void ExtLoggerSetupWindow::on_pushButton_clicked()
{
    // The answer below the choices is this Connect's from here on.
    stopWatching();
    const Device *device = chosenDevice();
    if (!device) {
        LOG4CPLUS_INFO(logger, "Connect without a device: nothing to do");
        say(tr("Choose a device first."));
        return;
    }
    saveSettings();
    // The job name is also the key under which the manager files and looks up the device's source.
    const QString name = QString::fromLatin1(device->jobName);
    const QString deviceText = tr(device->text);
    ExtSourceManager *manager = ExtSourceManager::instance();
    PlotWindow *own = manager->sourceWindow(name);
    // Example: a device whose source still runs is refused here. A device whose source stopped
    // after losing its port still has its window, and goes on to be restarted in it.
    if (own && manager->isSourceRunning(name)) {
        const QString port = manager->sourcePort(name);
        const QString text = port.isEmpty()
            ? tr("%1 is connected already; press Disconnect (or close its plot window) to connect it anew.")
                  .arg(deviceText)
            : tr("%1 is connected already on %2; press Disconnect (or close its plot window) to connect it anew.")
                  .arg(deviceText, port);
        LOG4CPLUS_INFO_FMT(logger, "%s", KELVO_QS(text));
        say(text);
        return;
    }
    // Frees the stopped source but keeps its filed window, which is passed on below as the window
    // to reuse.
    if (own)
        manager->retireSource(name);
    // Clears the previous answer; a restart writes its own through watchRestart().
    say(QString());
    // The air/fuel and boost ids share connectAem, PlxRealTime has connectPlx, and every other id
    // goes through the factory path.
    switch (device->id) {
    case AemAirFuelRatio:
    case AemBoost:
        connectAem(*device, own);
        break;
    case PlxRealTime:
        connectPlx(*device, own);
        break;
    default:
        connectCommon(*device, own);
        break;
    }
}

void ExtLoggerSetupWindow::say(const QString &text)
{
    ui->lblStatus->setText(text);
}

void ExtLoggerSetupWindow::watchRestart(QObject *source, const QString &deviceText)
{
    // Drops any older watch, so only the latest restart's signals are reported.
    stopWatching();
    // restarted is a QPointer, so a source deleted before it reports turns the slots' first check
    // false.
    restarted = source;
    restartedDevice = deviceText;
    // Its port opens in a thread of its own, or only later (the MTS SDK):
    // until then the window says nothing it does not know.
    say(tr("Starting %1 again in its plot window ...").arg(deviceText));
    // A string-based connect to a signal the source lacks leaves an invalid connection in the
    // list; disconnect() later just returns false for it.
    restartWatch << connect(source, SIGNAL(portOpened(QString)), this, SLOT(onRestartOpened(QString)));
    restartWatch << connect(source, SIGNAL(jobFinished(CJob, int)), this, SLOT(onRestartFinished(CJob, int)));
}

void ExtLoggerSetupWindow::stopWatching()
{
    // Both connections are cut, so whichever signal came first ends the watch and the other one is
    // ignored.
    for (const QMetaObject::Connection &c : qAsConst(restartWatch))
        disconnect(c);
    restartWatch.clear();
    // Clearing restarted makes any later call from the old source fall through the slots' first
    // check.
    restarted = nullptr;
}

void ExtLoggerSetupWindow::onRestartOpened(const QString &port)
{
    // Ignores calls from anything but the watched source, and all calls once the watch has ended.
    if (!restarted || sender() != restarted)
        return;
    stopWatching();
    LOG4CPLUS_INFO_FMT(logger, "%s started again on %s", KELVO_QS(restartedDevice), KELVO_QS(port));
    say(tr("%1 started again in its plot window.").arg(restartedDevice));
}

void ExtLoggerSetupWindow::onRestartFinished(const CJob &job, int result)
{
    if (!restarted || sender() != restarted)
        return;
    // A reading comes only from an open port.
    if (result == 0) {
        // A result of 0 means a reading arrived, so the port was open: it is reported like
        // portOpened, with no port name.
        onRestartOpened(QString());
        return;
    }
    stopWatching();
    // errorText is a std::string and is converted here for the log and the label.
    const QString why = Latin1::toQString(job.errorText);
    LOG4CPLUS_INFO_FMT(logger, "%s did not start again: %s", KELVO_QS(restartedDevice), KELVO_QS(why));
    say(tr("%1 did not start again: %2").arg(restartedDevice, why));
}

void ExtLoggerSetupWindow::connectAem(const Device &device, PlotWindow *own)
{
    const bool afr = device.id == AemAirFuelRatio;
    const QString keyName = QString::fromLatin1(device.jobName);
    // For the air/fuel entry the result name is its job name plus "_VALUE"; the boost entry uses
    // its job name unchanged.
    const QString resultName = afr ? keyName + QStringLiteral("_VALUE") : keyName;
    const QString resultDisplayName = afr ? QStringLiteral("Air/fuel ratio") : QStringLiteral("AEM Boost");
    ExtSourceManager *manager = ExtSourceManager::instance();
    CJob job = deviceJob(device);
    auto *handler = new AEMDataHandler(manager);
    SerialPortSettings settings = handler->serialSettings();
    settings.name = ui->cmbComPort->currentText();
    const QString baud = ui->cmbBaudRate->currentText();
    // Only "9600" and "19200" are taken as chosen; any other text, such as "14400", "38400" or an
    // empty choice, gives 115200.
    settings.baudRate = baud == QLatin1String("9600") ? 9600 : baud == QLatin1String("19200") ? 19200 : 115200;
    qDebug() << "baud rate:" << settings.baudRate;
    handler->setSerialSettings(settings);
    handler->setJobName(keyName);
    handler->setResultName(resultName);
    handler->setResultDisplayName(resultDisplayName);

    PlotWindow *window = own;
    // A new window is wired to onCloseEvent, which stops and deletes this job name's reader when
    // the window closes.
    if (!window) {
        window = &host->createPlotWindow(job, Qt::WindowFlags());
        connect(window, &PlotWindow::closed, manager, &ExtSourceManager::onCloseEvent);
        window->show();
    }
    // Line mode from the first byte on.
    QExtRunnerThread *runner = manager->createExtRunner(job, handler, host->jobReceiver(), true);
    // The port is filed as chosen now, so later answers and Disconnect can name it.
    manager->fileSource(keyName, runner, *window, settings.name);
    // Only a reused window is watched; a first Connect leaves the status line empty.
    if (own)
        watchRestart(runner, tr(device.text));
}

void ExtLoggerSetupWindow::connectPlx(const Device &device, PlotWindow *own)
{
    ExtSourceManager *manager = ExtSourceManager::instance();
    auto *handler = new PLXDataHandler(manager);
    CJob job = deviceJob(device);
    SerialPortSettings settings = handler->serialSettings();
    settings.name = ui->cmbComPort->currentText();
    handler->setSerialSettings(settings);

    PlotWindow *window = own;
    if (!window) {
        window = &host->createPlotWindow(job, Qt::WindowFlags());
        connect(window, &PlotWindow::closed, manager, &ExtSourceManager::onCloseEvent);
        // Unlike connectAem, this path also wires destroyed to the manager, whose slot only logs.
        connect(window, &QObject::destroyed, manager, &ExtSourceManager::onDestroyed);
    }
    // Said in the window's status line: a unit that stays although the user
    // changed the file must not go unexplained.
    connect(handler, &PLXDataHandler::notice, window, &PlotWindow::setSourceNotice);
    // Set before the source starts, so the window shows the configuration notice from the outset;
    // later changes arrive through the notice connection above.
    window->setSourceNotice(handler->configNotice());
    // Shown only after the notice is set, so a new window never appears without it.
    if (!own)
        window->show();
    QExtRunnerThread *runner = manager->createExtRunner(job, handler, host->jobReceiver());
    manager->fileSource(QString::fromLatin1(device.jobName), runner, *window, settings.name);
    if (own)
        watchRestart(runner, tr(device.text));
}

void ExtLoggerSetupWindow::connectCommon(const Device &device, PlotWindow *own)
{
    // An empty factory means this id has no common source.
    const SourceFactory create = commonSource(device.id);
    if (!create) {
        LOG4CPLUS_WARN_FMT(logger, "%s: not available", device.text);
        return;
    }
    ExtSourceManager *manager = ExtSourceManager::instance();
    PlotWindow *window = own;
    if (!window) {
        CJob job = deviceJob(device);
        window = &host->createPlotWindow(job, Qt::WindowFlags());
        // This window is not wired to onCloseEvent: the manager's create function already
        // connected the window's close to the source's stop.
        window->show();
    }
    // What an earlier source of this window said is not the new one's: a
    // configuration that did not read then may read now, and the new source
    // says only what changes from its first read on (at start()).
    window->setSourceNotice(QString());
    const CommonSource source =
        create(*manager, QString::fromLatin1(device.jobName), host->jobReceiver(), *window);
    if (!source.object) {
        LOG4CPLUS_ERROR_FMT(logger, "%s: no source created", device.text);
        return;
    }
    // A source created without a parent is handed to the manager, so it is deleted together with
    // the manager.
    if (!source.object->parent())
        source.object->setParent(manager);
    QString port;
    // Both functions must be present; the USB entry has neither, so its port stays empty.
    if (source.settings && source.setSettings) {
        SerialPortSettings settings = source.settings();
        settings.name = ui->cmbComPort->currentText();
        // No baud rate chosen (first start): the source keeps its own.
        bool ok = false;
        // Example: "38400" sets 38400; an empty combo text fails toInt(), and the source keeps its
        // own rate.
        const int baud = ui->cmbBaudRate->currentText().toInt(&ok);
        if (ok && baud > 0)
            settings.baudRate = baud;
        source.setSettings(settings);
        port = settings.name;
    }
    // Filed before start(), so a portOpened caused by start() already reaches the window through
    // the connection that fileSource() makes.
    manager->fileSource(QString::fromLatin1(device.jobName), source.object, *window, port);
    // The watch is also set before start(), so the restarted source's first signal is not missed.
    if (own)
        watchRestart(source.object, tr(device.text));
    if (source.start)
        source.start();
}

void ExtLoggerSetupWindow::on_pushButton_2_clicked()
{
    // What a Connect started is no longer waited for: this is the answer.
    stopWatching();
    const Device *device = chosenDevice();
    if (!device) {
        say(tr("Choose a device first."));
        return;
    }
    const QString name = QString::fromLatin1(device->jobName);
    const QString deviceText = tr(device->text);
    ExtSourceManager *manager = ExtSourceManager::instance();
    // Read first, so the answer can name the port the source was filed with.
    const QString port = manager->sourcePort(name);
    // False both for a device that was never filed and for one filed but no longer running; either
    // way its plot window is left as it is.
    if (!manager->disconnectSource(name)) {
        LOG4CPLUS_INFO_FMT(logger, "Disconnect: %s is not connected", KELVO_QS(deviceText));
        say(tr("%1 is not connected.").arg(deviceText));
        return;
    }
    say(port.isEmpty() ? tr("%1 disconnected.").arg(deviceText)
                       : tr("%1 disconnected from %2.").arg(deviceText, port));
}

void ExtLoggerSetupWindow::on_pushButton_3_clicked()
{
    // This window only, with its frame in the main window's area; the
    // sources it started run on in their plot windows.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

void ExtLoggerSetupWindow::closeEvent(QCloseEvent *e)
{
    qDebug() << "setup close event";
    // Always accepted; closing does not touch any source.
    e->accept();
}
