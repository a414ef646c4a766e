/*
 * Runs one external source through the MTS SDK control rather than a byte stream. start() arms a
 * single-shot timer, and startConnect() picks a port by name and calls Connect(). The control's
 * connection event starts the data flow, and each NewData becomes one job built input by input
 * from the control's current-input properties. Every slot checks the shared stopped flag, so after
 * fail() or stop() any late SDK event is dropped. The input configuration is followed through
 * config and follower, and follower is refreshed before each sample set is read.
 */
#include "innovatemtssdkhandler.h"

#include "exactnumber.h"
#include "exponenttext.h"
#include "extsourcefailure.h"
#include "extsourcejob.h"
#include "extsourceresult.h"
#include "innovatereading.h"
#include "latin1.h"
#include "mtssdklib.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QStringList>

namespace {
// A result added without a value: no number in any view, not even in its
// real value, which a reader taking it alone would show as 0.
CJobResult bareResult(const QString &name)
{
    CJobResult r;
    r.name = Latin1::toStd(name);
    ExactNumber::setNoNumber(r);
    return r;
}

CJobResult realResult(const QString &name, double value)
{
    CJobResult r;
    r.name = Latin1::toStd(name);
    ExtSourceResult::setReal(r, value);
    return r;
}

void setExponentText(CJobResult &r, double value)
{
    char text[32];
    ExponentText::write(value, text, sizeof text);
    r.setTextValue(text);
}
} // namespace

// name and config are declared before follower, which is built from both, so both exist when
// follower is constructed. The control gets this as its Qt parent, so it is deleted with the
// handler.
InnovateMTSSDKHandler::InnovateMTSSDKHandler(QString jobName, QObject *parent)
    : QObject(parent)
    , name(std::move(jobName))
    , logger(KelvoLog::get("innovate"))
    , control(new MTSSDKLib::MTS(this))
    , follower(config, name)
{
    LOG4CPLUS_DEBUG(logger, "Innovate MTS started");
    // The control's signals are connected by their string signatures, as the SDK control declares
    // them.
    connect(control, SIGNAL(NewData()), this, SLOT(onNewData()));
    connect(control, SIGNAL(ConnectionError()), this, SLOT(onConnectionError()));
    connect(control, SIGNAL(ConnectionEvent(int)), this, SLOT(onConnectionEvent(int)));
    // What does not read is told at start(), once the window listens.
    config.load();
    connect(&follower, &InnovateConfigFollower::notice, this, &InnovateMTSSDKHandler::notice);
    // Single-shot, so each start() gives exactly one connection attempt after ConnectDelayMs;
    // calling start() again restarts the wait instead of adding a second attempt.
    connectTimer.setSingleShot(true);
    connectTimer.setTimerType(Qt::PreciseTimer);
    connect(&connectTimer, &QTimer::timeout, this, &InnovateMTSSDKHandler::startConnect);
}

InnovateMTSSDKHandler::~InnovateMTSSDKHandler()
{
    LOG4CPLUS_DEBUG(logger, "~Innovate()");
    // Disconnects the control if the handler has not already stopped; a second call only stops the
    // timer again.
    stop();
}

int InnovateMTSSDKHandler::intProperty(const char *property) const
{
    return control->property(property).toInt();
}

double InnovateMTSSDKHandler::realProperty(const char *property) const
{
    return control->property(property).toDouble();
}

QString InnovateMTSSDKHandler::textProperty(const char *property) const
{
    return control->property(property).toString();
}

void InnovateMTSSDKHandler::start()
{
    // Once stopped, the handler cannot be started again; a new handler is needed.
    if (stopped)
        return;
    follower.noteReadError();
    connectTimer.start(ConnectDelayMs);
}

void InnovateMTSSDKHandler::startConnect()
{
    // The timer may fire after stop() if the event was already queued, so the flag is checked
    // again here.
    if (stopped)
        return;
    qDebug() << "StartConnect";
    LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: start(), portname:%s", KELVO_QS(settings.name));
    if (control->isNull()) {
        fail(QStringLiteral("MTS SDK not available"));
        return;
    }
    // Each port is selected through CurrentPort before its PortName is read. With an empty
    // settings name no port matches, and the loop leaves CurrentPort on the last port it visited.
    const int ports = intProperty("PortCount");
    LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: portcount: %d", ports);
    QStringList names;
    bool found = false;
    for (int i = 0; i < ports && !found; ++i) {
        control->setProperty("CurrentPort", i);
        LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: setCurrentPort: %d", i);
        const QString portName = textProperty("PortName");
        LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: port %s found", KELVO_QS(portName));
        names << portName;
        if (portName == settings.name) {
            control->setProperty("CurrentPort", i);
            LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: port %d (%s) selected", i, KELVO_QS(portName));
            found = true;
        }
    }
    // A port named that the SDK does not know is not quietly swapped for
    // another one; no name leaves the choice to the SDK.
    if (!found && !settings.name.isEmpty()) {
        // The message lists every port name the SDK gave, e.g. "no such MTS port (the MTS SDK
        // reports COM3, COM4)".
        fail(ExtSourceFailure::openFailed(
            settings.name, names.isEmpty() ? QStringLiteral("no such MTS port (the MTS SDK reports none)")
                                           : QStringLiteral("no such MTS port (the MTS SDK reports %1)")
                                                 .arg(names.join(QStringLiteral(", ")))));
        return;
    }
    LOG4CPLUS_DEBUG(logger, "Innovate MTS: calling connect()");
    // The result arrives later through ConnectionEvent or ConnectionError, not as a return value.
    control->Connect();
    LOG4CPLUS_DEBUG(logger, "Innovate MTS: after connect()");
}

void InnovateMTSSDKHandler::onConnectionEvent(int result)
{
    LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: connectionevent:%d", result);
    // The event's result is only logged; any event that arrives while running counts as a
    // connection.
    if (stopped)
        return;
    // connected is set before StartData, so an error from now on is reported as a loss rather than
    // an open failure.
    connected = true;
    emit portOpened(portText());
    control->StartData();
}

void InnovateMTSSDKHandler::onConnectionError()
{
    LOG4CPLUS_ERROR(logger, "Innovate MTS: connectionError");
    if (stopped)
        return;
    const QString reason = QStringLiteral("the MTS SDK reports a connection error");
    // An error before any connection event names the port that could not be opened; after one, it
    // is reported as a lost connection.
    fail(connected ? ExtSourceFailure::lost(reason) : ExtSourceFailure::openFailed(portText(), reason));
}

QString InnovateMTSSDKHandler::portText() const
{
    return settings.name.isEmpty() ? textProperty("PortName") : settings.name;
}

void InnovateMTSSDKHandler::fail(const QString &text)
{
    LOG4CPLUS_ERROR_FMT(logger, "Innovate MTS: %s", KELVO_QS(text));
    // Stops first, so that the failure job is the last one this handler emits and later SDK events
    // are ignored.
    stop();
    emit jobFinished(ExtSourceFailure::job(name, text), ExtSourceFailure::Result);
}

bool InnovateMTSSDKHandler::isRunning() const
{
    return !stopped;
}

void InnovateMTSSDKHandler::stop()
{
    connectTimer.stop();
    if (stopped)
        return;
    // Set before Disconnect(), so that no slot works on a control that is being cleared.
    stopped = true;
    LOG4CPLUS_DEBUG(logger, "Innovate MTS: stop()");
    control->Disconnect();
    control->clear();
}

void InnovateMTSSDKHandler::onNewData()
{
    LOG4CPLUS_DEBUG(logger, "Innovate MTS: onNewData()");
    if (stopped)
        return;
    // Re-reads a changed configuration before the inputs are read, so the whole sample set uses
    // one configuration.
    follower.refresh();
    QElapsedTimer clock;
    clock.start();
    CJob job = ExtSourceJob::make(name);
    // The time the set was taken. duration measures only the reading of the inputs, in
    // milliseconds.
    job.timeStamp = QDateTime::currentMSecsSinceEpoch();
    const int inputs = intProperty("InputCount");
    for (int input = 0; input < inputs; ++input)
        addJobResultForInput(job, input);
    job.duration = clock.elapsed();
    // Result 0 marks a normal sample set; failures carry ExtSourceFailure::Result instead.
    emit jobFinished(job, 0);
}

void InnovateMTSSDKHandler::addJobResultForInput(CJob &job, int input)
{
    // Every later Input* property refers to this input, so it must be selected first.
    control->setProperty("CurrentInput", input);
    const int function = intProperty("InputFunction");
    const int type = intProperty("InputType");
    const QString inputName = textProperty("InputName");
    const QString inputUnit = textProperty("InputUnit");
    const double afrMultiplier = realProperty("InputAFRMultiplier");
    const QString deviceName = textProperty("InputDeviceName");
    const int deviceChannel = intProperty("InputDeviceChannel");
    if (logger.isEnabledFor(log4cplus::DEBUG_LOG_LEVEL)) {
        LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: addJobResultForInput %s,%d", job.jobName.c_str(), input);
        LOG4CPLUS_DEBUG(logger, "----------- MTS SDK DATA------------------");
        LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: input num: %d", input);
        LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: input function: %d", function);
        LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: input type: %d", type);
        LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: input name: %s", KELVO_QS(inputName));
        LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: input unit: %s", KELVO_QS(inputUnit));
        LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: input AFR Multiplier: %f", afrMultiplier);
        LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: input device name: %s", KELVO_QS(deviceName));
        LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: input device type: %d", intProperty("InputDeviceType"));
        LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: input device channel: %d", deviceChannel);
        LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: input min value: %f", realProperty("InputMinValue"));
        LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: input max value: %f", realProperty("InputMaxValue"));
        LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: input min volt: %f", realProperty("InputMinVolt"));
        LOG4CPLUS_DEBUG_FMT(logger, "Innovate MTS: input max volt: %f", realProperty("InputMaxVolt"));
        LOG4CPLUS_DEBUG(logger, "----------- -------------------------------");
    }
    // The raw sample; how it becomes a number depends on the input type below.
    const int sample = intProperty("InputSample");
    CJobResult r = bareResult(inputName);
    // Adds "<name>_FUNC" with the function code as its value.
    const auto addFunction = [&] { job.addResult(realResult(inputName + QStringLiteral("_FUNC"), function)); };

    switch (type) {
    case 2: // auxiliary input
        // Only function 9 is scaled; any other auxiliary function gets the bare result plus a
        // _FUNC result.
        if (function == 9) {
            double min = realProperty("InputMinValue");
            double max = realProperty("InputMaxValue");
            QString unit = inputUnit;
            InnovateMTSExtConfig::ShownUnit shown;
            // Drops the last two characters of the SDK's input name to find the device
            // configuration, e.g. a name of length 6 keeps its first 4; a name shorter than 2
            // gives an empty name.
            const QString bareInputName = inputName.left(qMax(0, inputName.size() - 2));
            LOG4CPLUS_DEBUG_FMT(logger, "bareInputName:%s", KELVO_QS(bareInputName));
            // Without a configuration entry for this input number, the SDK's own range and unit
            // are used and shown keeps its default-constructed value.
            if (const DeviceInputConfig *device = config.inputConfig(bareInputName)) {
                LOG4CPLUS_DEBUG_FMT(logger, "Input config exists for:%s", KELVO_QS(bareInputName));
                const auto item = device->inputs.constFind(input);
                if (item != device->inputs.constEnd()) {
                    // The range is in the unit of the function's definition:
                    // the value is shown in the configured unit only where
                    // it converts, as the serial source shows it.
                    min = item->min;
                    max = item->max;
                    shown = config.shownUnit(*item);
                    unit = shown.unit;
                    LOG4CPLUS_DEBUG_FMT(logger, "Using SensorFunction: %s for input: %d, min:%f, max:%f, unit:%s",
                                        KELVO_QS(item->name), deviceChannel, min, max, KELVO_QS(unit));
                }
            }
            // A 10-bit scale: min 0, max 5, sample 512 gives (512×5 + 512×0) / 1024 = 2.5.
            const double value = InnovateReading::scaled(min, max, sample, 1024);
            ExtSourceResult::setReal(r, shown.convertFrom == UnitConverter::NoUnit
                                            ? value
                                            : converter.convert(shown.convertFrom, shown.convertTo, &value));
            r.unit = Latin1::toStd(unit);
        } else {
            addFunction();
        }
        job.addResult(r);
        return;
    case 1: { // lambda with AFR
        // The function code also sets the power of ten: function 0 divides (sample + 500) by 1000,
        // function 1 by 100. For example, sample 473 at multiplier 14.7 with function 0 gives
        // 0.973 × 14.7 = 14.3031.
        r.unit = Latin1::toStd(inputUnit);
        if (function == 0 || function == 1) {
            r.realValue = InnovateReading::lambdaTimes(afrMultiplier, sample, function);
            setExponentText(r, r.realValue);
        }
        // Unlike a plain lambda input, the _FUNC result is added here whatever the function is.
        addFunction();
        job.addResult(r);
        return;
    }
    case 0: { // lambda
        r.unit = Latin1::toStd(inputUnit);
        if (function == 0 || function == 1) {
            // Multiplier 1, so the value is the lambda itself: sample 473, function 0 gives 0.973.
            r.realValue = InnovateReading::lambdaTimes(1.0, sample, function);
            setExponentText(r, r.realValue);
        } else {
            // For any other function the result keeps no number, and only its function code is
            // reported.
            addFunction();
        }
        job.addResult(r);
        return;
    }
    default: {
        // Each result one number in its value and its text, so that the
        // table, the curve, the dial and the log show the same: the input
        // type under its name; the device's result (named by the device,
        // no number of its own) the input's function, as logs have it.
        job.addResult(realResult(inputName + QStringLiteral("_INPUTTYPE"), type));
        job.addResult(realResult(inputName + QStringLiteral("_INPUT_FUNC"), function));
        // The device's result is named "DEVICE_NAME" followed by the device name, and its value is
        // the function code.
        job.addResult(realResult(QStringLiteral("DEVICE_NAME") + deviceName, function));
        job.addResult(r);
        return;
    }
    }
}
