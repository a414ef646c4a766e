/*
 * Turns the byte stream of an Innovate chain into pseudo jobs. The constructor loads the shared
 * configuration, points the serial settings at a default port, and arms a timer that asks the
 * chain for its device names and then its types. start() opens the stream. Each packet then comes
 * in through onMTSPacketRead, which stores a query reply, or else builds one CJob from the devices
 * whose input configuration exists. Per-input texts are cached and rebuilt when the
 * configuration's generation changes, and the follower reloads the configuration when it goes
 * stale on disk.
 */
#include "innovatedatahandler.h"

#include "extsourcefailure.h"
#include "extsourcejob.h"
#include "extsourceresult.h"
#include "innovatemtsextconfig.h"
#include "innovatereading.h"
#include "latin1.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>

InnovateDataHandler::InnovateDataHandler(QString jobName, QObject *parent)
    : QObject(parent)
    , name(std::move(jobName))
    , logger(KelvoLog::get("innovate"))
    , config(InnovateMTSExtConfig::instance())
    , follower(*config, name)
    , jobName(Latin1::toStd(name))
{
    LOG4CPLUS_DEBUG(logger, "Innovate started");
    // What does not read is told at start(), once the window listens.
    config->load();
    connect(&follower, &InnovateConfigFollower::notice, this, &InnovateDataHandler::notice);
    // Both connections are direct, so they run at once in the emitting thread. A configuration
    // change therefore marks the follower stale before the next packet is handled.
    const bool c1 = connect(config, &InnovateMTSExtConfig::inputConfigChanged, this,
                            &InnovateDataHandler::configChanged, Qt::DirectConnection);
    const bool c2 = connect(&stream, &InnovateStreamHandler::MTSPacketRead, this,
                            &InnovateDataHandler::onMTSPacketRead, Qt::DirectConnection);
    qDebug() << "connect=" << c1 << "connect2=" << c2;
    connect(&stream, &InnovateStreamHandler::error, this, &InnovateDataHandler::onStreamError);
    // The port text is sent rather than the serial settings, so an LM-2 is reported as "LM-2 USB"
    // and not by a device path.
    connect(&stream, &InnovateStreamHandler::opened, this, [this] { emit portOpened(portText()); });
    // The Windows default "COM1" cannot be opened on Linux.
    SerialPortSettings settings = stream.serialSettings();
    settings.name = QStringLiteral("/dev/ttyUSB0");
    settings.baudRate = 19200;
    settings.dataBits = 8;
    settings.parity = 0;
    settings.stopBits = 1;
    settings.flowControl = 0;
    stream.setSerialSettings(settings);
    ceReply.clear();
    f3Reply.clear();
    // The timer is single-shot. queryTimer re-arms it after each query, so the names go out 250 ms
    // after construction and the types 500 ms after that. On the third timeout both flags are set,
    // nothing is re-armed, and the timer stays idle. None of this waits for start().
    queries.setSingleShot(true);
    connect(&queries, &QTimer::timeout, this, &InnovateDataHandler::queryTimer);
    queries.start(250);
}

InnovateDataHandler::~InnovateDataHandler()
{
    stream.stop();
}

void InnovateDataHandler::start()
{
    // Only now is the plot window listening.
    follower.noteReadError();
    stream.start();
}

bool InnovateDataHandler::isRunning() const
{
    return stream.isOpen();
}

void InnovateDataHandler::stop()
{
    // Nothing is asked of a chain that is no longer read.
    queries.stop();
    stream.stop();
}

void InnovateDataHandler::setUSB(bool USB)
{
    isUSB = USB;
    stream.setIsUSB(true);
}

void InnovateDataHandler::configChanged()
{
    qDebug() << "config changed:";
    // Only marks the configuration. The reload itself happens in follower.refresh() when the next
    // packet arrives.
    follower.markStale();
}

void InnovateDataHandler::queryTimer()
{
    LOG4CPLUS_DEBUG(logger, ">queryTimer");
    // ceSent and f3Sent are only ever set, so each query goes out at most once per handler.
    if (!ceSent) {
        stream.write(QByteArray(1, char(InnovateMTSPacket::DeviceNames)));
        LOG4CPLUS_DEBUG(logger, "CE Sent");
        queries.start(500);
        ceSent = true;
    } else if (!f3Sent) {
        stream.write(QByteArray(1, char(InnovateMTSPacket::DeviceTypes)));
        LOG4CPLUS_DEBUG(logger, "F3 Sent");
        queries.start(500);
        f3Sent = true;
    }
}

QString InnovateDataHandler::portText() const
{
    return isUSB ? QStringLiteral("LM-2 USB") : stream.serialSettings().name;
}

void InnovateDataHandler::onStreamError(const QString &message)
{
    LOG4CPLUS_ERROR_FMT(logger, "%s: %s", KELVO_QS(name), KELVO_QS(message));
    // The failure becomes a job of its own, sent through the same jobFinished as the data jobs,
    // with ExtSourceFailure's result code.
    emit jobFinished(ExtSourceFailure::fromStreamError(name, portText(), message), ExtSourceFailure::Result);
}

void InnovateDataHandler::takeDeviceNames(const InnovateMTSPacket &packet)
{
    // Each names reply rebuilds the list from scratch, so a later reply replaces the device order
    // entirely.
    devNames.clear();
    const QStringList names = packet.deviceNames();
    LOG4CPLUS_DEBUG_FMT(logger, "devCount:%d", names.size());
    // The second, third, ... device of one name get the letters a, b, ...
    // and, past the letters, their occurrence number.
    QHash<QString, int> seen;
    for (const QString &n : names) {
        LOG4CPLUS_DEBUG_FMT(logger, "devname added:'%s'", KELVO_QS(n));
        // k counts earlier devices with the same name. Example: the names X, X, X give k = 0, 1, 2
        // and become "X", "Xa", "Xb". With 14 letters, the 16th X gets k = 15 and becomes "X16".
        const int k = seen[n]++;
        if (k == 0)
            devNames << n;
        else if (k <= letters.size())
            devNames << n + letters.at(k - 1);
        else
            devNames << n + QString::number(k + 1);
    }
}

void InnovateDataHandler::onMTSPacketRead(InnovateMTSPacket packet)
{
    // A repaired file may lack a device that could not be added while it
    // did not read: it is tried again.
    if (follower.refresh())
        configTried.clear();
    CJob job = ExtSourceJob::make(jobName);
    job.timeStamp = QDateTime::currentMSecsSinceEpoch();

    // A non-zero replyType marks a reply to one of the two queries. It is stored and no job is
    // emitted for that packet.
    if (packet.replyType != 0) {
        LOG4CPLUS_DEBUG_FMT(logger, "Query response:%x", unsigned(packet.replyType));
        if (packet.replyType == InnovateMTSPacket::DeviceNames) {
            ceReply = packet;
            takeDeviceNames(packet);
        } else if (packet.replyType == InnovateMTSPacket::DeviceTypes) {
            f3Reply = packet;
            devTypes = packet.deviceTypes();
            LOG4CPLUS_DEBUG_FMT(logger, "devCount:%d", devTypes.size());
            for (const QString &t : devTypes)
                LOG4CPLUS_DEBUG_FMT(logger, "devtype added:'%s'", KELVO_QS(t));
        }
        return;
    }

    LOG4CPLUS_DEBUG_FMT(logger, "devTypes count:%d, devNames count:%d", devTypes.size(), devNames.size());
    LOG4CPLUS_DEBUG_FMT(logger, "inputs count:%d", packet.channelCount);
    // Names and types are paired by position, so results are built only once both replies have
    // arrived with equal counts. Until then every packet still emits a job, but with no results,
    // carrying only its timestamp and duration.
    if (devTypes.size() == devNames.size() && !devNames.isEmpty()) {
        // At most a result per channel, and one per device that stands in.
        job.results.reserve(qMin<int>(packet.channelCount, InnovateMTSPacket::MaxChannels) + devNames.size());
        int packetInd = 0;
        for (int n = 0; n < devNames.size(); ++n) {
            const QString &devName = devNames.at(n);
            const QString &devType = devTypes.at(n);
            LOG4CPLUS_DEBUG_FMT(logger, "devType:'%s'", KELVO_QS(devType));
            if (config->hasInputConfig(devName)) {
                LOG4CPLUS_DEBUG_FMT(logger, "inputConfig exists:%s, packetInd:%d", KELVO_QS(devName), packetInd);
                fillJobResultsForDevice(job, devName, packet, packetInd);
            } else if (config->deviceDef(devType)) {
                LOG4CPLUS_DEBUG_FMT(logger, "inputConfig does not exists, packetInd:%d", packetInd);
                // Once per device: a configuration that does not take (a
                // default function without a sensor definition) is not
                // appended again with every packet.
                if (!configTried.contains(devName)) {
                    // The device goes into configTried before the write is attempted, so a failing
                    // addNewConfig is not repeated with every packet.
                    configTried.insert(devName);
                    LOG4CPLUS_DEBUG_FMT(logger, "add new config for:%s", KELVO_QS(devName));
                    config->addNewConfig(devName, devType);
                    // addNewConfig writes the file and emits inputConfigChanged. The reload here
                    // lets the new device's inputs show from the next packet on.
                    follower.reload();
                }
            } else {
                LOG4CPLUS_DEBUG_FMT(logger, "inputConfig does not exists, packetInd:%d", packetInd);
                CJobResult result;
                // A device whose type has no definition gives one placeholder result with the
                // value 0, named after its type.
                result.name = "STAT_UNKNOWN";
                result.displayName = Latin1::toStd(devType + QStringLiteral(" NOT DEFINED"));
                ExtSourceResult::setReal(result, 0.0);
                job.addResult(result);
            }
        }
    }
    // The job always carries result 0. Failures travel only through onStreamError.
    job.duration = packet.elapsedMs;
    LOG4CPLUS_DEBUG(logger, "emit job");
    emit jobFinished(job, 0);
}

const QVector<InnovateDataHandler::InputText> &InnovateDataHandler::inputTexts(const QString &deviceName,
                                                                                 const DeviceInputConfig &device)
{
    // When the configuration's generation differs from the one the cache was built at, the texts
    // of every device are dropped together.
    if (textsGeneration != config->generation()) {
        texts.clear();
        textsGeneration = config->generation();
    }
    auto it = texts.find(deviceName);
    if (it != texts.end())
        return *it;
    // Slots are indexed by input number minus one, and only numbers 1 up to the input count are
    // looked up. Example: inputs numbered 1 and 3 give two slots, with slot 2 left unconfigured.
    QVector<InputText> list(device.inputs.size());
    for (int i = 1; i <= list.size(); ++i) {
        const auto found = device.inputs.constFind(i);
        if (found == device.inputs.constEnd())
            continue;
        const SensorDef &item = *found;
        InputText &t = list[i - 1];
        t.configured = true;
        // Example: input 2 of device "A" with the function LAMBDA is named "A_2" and displayed as
        // "A_LAMBDA_2".
        t.name = Latin1::toStd(deviceName + QLatin1Char('_') + QString::number(i));
        t.displayName = Latin1::toStd(deviceName + QLatin1Char('_') + item.name + QLatin1Char('_') + QString::number(i));
        // shownUnit decides whether the value is shown in the configured unit through a conversion
        // or stays in the definition's unit. The cache keeps that decision.
        const InnovateMTSExtConfig::ShownUnit shown = config->shownUnit(item);
        LOG4CPLUS_DEBUG_FMT(logger, "%s: conf unit:%s, shown in:%s", KELVO_QS(item.name), KELVO_QS(item.unit),
                            KELVO_QS(shown.unit));
        t.convertFrom = shown.convertFrom;
        t.convertTo = shown.convertTo;
        t.unit = Latin1::toStd(shown.unit);
    }
    return *texts.insert(deviceName, list);
}

void InnovateDataHandler::fillJobResultsForDevice(CJob &job, const QString &deviceName,
                                                  const InnovateMTSPacket &packet, int &packetInd)
{
    const DeviceInputConfig *device = config->inputConfig(deviceName);
    // A device without a configuration adds no results and leaves packetInd where it was, so the
    // next device reads from the same channel.
    if (!device)
        return;
    const QVector<InputText> &inputs = inputTexts(deviceName, *device);
    // packetInd is advanced on every slot, including the skipped ones. Example: if device A has
    // two inputs and starts at channel 0, the next configured device starts at channel 2.
    for (int i = 1; i <= inputs.size(); ++i, ++packetInd) {
        const InputText &text = inputs.at(i - 1);
        // A gap in the numbers, or an input the packet has no channel for:
        // no result, but the channel is the input's all the same.
        if (!text.configured) {
            LOG4CPLUS_WARN_FMT(logger, "%s has no input %d", KELVO_QS(deviceName), i);
            continue;
        }
        if (packetInd >= packet.channelCount || packetInd >= InnovateMTSPacket::MaxChannels) {
            LOG4CPLUS_DEBUG_FMT(logger, "no channel %d for input %d of %s", packetInd, i, KELVO_QS(deviceName));
            continue;
        }
        // This lookup always succeeds, because inputTexts marks a slot configured only when
        // constFind found its number.
        const SensorDef &item = *device->inputs.constFind(i);
        LOG4CPLUS_DEBUG_FMT(logger, "SensorFunction name:%s,packetInd:%d", KELVO_QS(item.name), packetInd);
        const InnovateMTSChannel &channel = packet.channels[packetInd];
        // In double precision, so that a reading keeps its digits.
        double value = 0.0;
        if (item.name == QLatin1String("LAMBDA")) {
            if (channel.function != 0)
                LOG4CPLUS_WARN(logger, "func NOT LAMBDA");
            else
                LOG4CPLUS_DEBUG(logger, "func== LAMBDA");
            LOG4CPLUS_DEBUG(logger, "input type set to LAMBDA");
            // The serial chain gives the multiplier in tenths (147 for 14.7).
            const int tens = channel.function == 1 ? 0 : -1;
            value = InnovateReading::lambdaTimes(packet.afrMultiplier, channel.value, tens);
            LOG4CPLUS_DEBUG_FMT(logger, "lambda func:%d,lambda raw:%d,lambda afrmult:%d, afr:%f",
                                int(channel.function), int(channel.value), int(packet.afrMultiplier), value);
        } else {
            value = InnovateReading::scaled(item.min, item.max, channel.value, 1023);
            LOG4CPLUS_DEBUG_FMT(logger, "SensorFunction AUX,unit:%s,name:'%s', value:%f,raw:%f", KELVO_QS(item.unit),
                                KELVO_QS(item.name), value, double(channel.value));
        }
        // The value is clamped to the definition's range: a reading above max becomes max, and one
        // below min becomes min.
        if (value > item.max)
            value = item.max;
        if (value < item.min)
            value = item.min;

        double shown = value;
        if (text.convertFrom != UnitConverter::NoUnit) {
            // The conversion uses the clamped value, and its returned value is what gets shown.
            // Without a conversion the clamped value is shown as it is.
            shown = converter.convert(text.convertFrom, text.convertTo, &value);
            LOG4CPLUS_DEBUG_FMT(logger, " convval:%f", shown);
        }
        // Filled in place: a result is over a kilobyte to copy.
        job.results.resize(job.results.size() + 1);
        CJobResult &result = job.results.last();
        result.name = text.name;
        result.displayName = text.displayName;
        ExtSourceResult::setReal(result, shown);
        result.unit = text.unit;
    }
}
