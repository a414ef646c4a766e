/*
 * Turns the messages of a Q14Point7Reader into pseudo jobs. onDataRead keeps only messages of the
 * reader's message size whose first four bytes hold a finite float. For each one it emits a job
 * with the hex bytes, a boost from byte 17 and an air/fuel ratio from that float. The constructor
 * wires the reader's signals, sets a default port and reads the pauses, read timeout and lambda
 * factor from the settings. start(), stop() and isRunning() pass straight to the reader; a reader
 * error becomes one failure job that names the port, and an opened port becomes portOpened with
 * its name.
 */
#include "q14point7thread.h"

#include "decimalarithmetic.h"
#include "extsourcefailure.h"
#include "extsourcejob.h"
#include "extsourceresult.h"
#include "kelvosettings.h"
#include "latin1.h"
#include "numbertext.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <cmath>
#include <cstring>

namespace {
// The factor named in the warning when the configured lambda2afr is rejected; the member starts
// from the same value, so a rejected or absent key leaves 14.7 in use.
const double DefaultLambdaToAfr = 14.7;
// A pause longer than a minute is a typing error, not a timing.
const int MaxPauseMs = 60000;
} // namespace

Q14Point7Thread::Q14Point7Thread(QString jobName, QObject *parent)
    : QObject(parent)
    , name(std::move(jobName))
    , logger(KelvoLog::get("qextrunnerthread"))
{
    LOG4CPLUS_DEBUG(logger, "Q14Point7 started");
    qRegisterMetaType<Q14point7TimingSettings>("Q14point7TimingSettings");
    // The opened handler reads the port name when the signal fires, so a setSerialSettings made
    // after construction is the name that portOpened carries.
    connect(&reader, &Q14Point7Reader::dataRead, this, &Q14Point7Thread::onDataRead);
    connect(&reader, &Q14Point7Reader::error, this, &Q14Point7Thread::onReaderError);
    connect(&reader, &Q14Point7Reader::opened, this, [this] { emit portOpened(reader.serialSettings().name); });
    // The Windows default "COM1" cannot be opened on Linux.
    SerialPortSettings settings;
    settings.name = QStringLiteral("/dev/ttyUSB0");
    settings.baudRate = 14400;
    settings.dataBits = 8;
    settings.parity = 0;
    settings.stopBits = 1;
    settings.flowControl = 0;
    reader.setSerialSettings(settings);

    QString replaced;
    // intValue takes a default and the range 0 to MaxPauseMs; when replaced comes back non-null,
    // the warning below prints it as the text that was not used.
    pauseInit = KelvoSettings::intValue(QStringLiteral("14point7/pause_init"), 100, 0, MaxPauseMs, &replaced);
    LOG4CPLUS_DEBUG_FMT(logger, "pause between init bytes:%d", pauseInit);
    pauseData = KelvoSettings::intValue(QStringLiteral("14point7/pause_data"), 40, 0, MaxPauseMs, &replaced);
    if (!replaced.isNull())
        LOG4CPLUS_WARN_FMT(logger, "14point7/pause_data '%s' is no pause: %d ms used", KELVO_QS(replaced),
                           pauseData);
    LOG4CPLUS_DEBUG_FMT(logger, "pause between data request:%d", pauseData);
    timeoutRead = KelvoSettings::intValue(QStringLiteral("14point7/read_timeout"), 40, 0, MaxPauseMs);
    LOG4CPLUS_DEBUG_FMT(logger, "read timeout:%d", timeoutRead);
    {
        auto ini = KelvoSettings::open();
        const QString key = QStringLiteral("14point7/lambda2afr");
        if (ini->contains(key)) {
            bool ok = false;
            const double factor = NumberText::toDouble(ini->value(key).toString(), &ok);
            // A factor that is no positive finite number would make every
            // AFR meaningless.
            if (ok && std::isfinite(factor) && factor > 0)
                lambda2afr = factor;
            else
                LOG4CPLUS_WARN_FMT(logger, "14point7/lambda2afr '%s' is no factor: %f used",
                                   KELVO_QS(ini->value(key).toString()), DefaultLambdaToAfr);
        }
    }
    LOG4CPLUS_DEBUG_FMT(logger, "lambda2afr conversion:%f", lambda2afr);
    // The reader gets the data pause only after the settings have been read, so a configured value
    // replaces the 40 ms default before start() runs.
    reader.setDataPause(pauseData);
}

Q14Point7Thread::~Q14Point7Thread()
{
    LOG4CPLUS_DEBUG(logger, "~Q14Point7()");
    // The port is stopped here, before the reader member itself is destroyed.
    reader.stop();
}

void Q14Point7Thread::onTimingSettingsChanged(Q14point7TimingSettings settings)
{
    LOG4CPLUS_DEBUG_FMT(logger, "Timingsettings changed: dataPause:%d, readTimeout:%d", settings.dataPause,
                        settings.readTimeout);
    // Stored only: the running reader keeps its pause.
    pauseData = settings.dataPause;
    timeoutRead = settings.readTimeout;
}

void Q14Point7Thread::start()
{
    reader.start();
}

bool Q14Point7Thread::isRunning() const
{
    return reader.isOpen();
}

void Q14Point7Thread::stop()
{
    LOG4CPLUS_DEBUG(logger, "Q14Point7Reader: stop");
    reader.stop();
}

void Q14Point7Thread::onReaderError(const QString &message)
{
    LOG4CPLUS_ERROR_FMT(logger, "%s: %s", KELVO_QS(name), KELVO_QS(message));
    emit jobFinished(ExtSourceFailure::fromStreamError(name, reader.serialSettings().name, message),
                     ExtSourceFailure::Result);
}

float Q14Point7Thread::sensorValue(const QByteArray &message)
{
    // Fewer than four bytes give 0.0f rather than reading past the end of the array.
    if (message.size() < 4)
        return 0.0f;
    // Byte 0 is the most significant: bytes 3f 80 00 00 give the bits 0x3f800000, and the memcpy
    // reinterprets them as the float 1.0 without breaking aliasing rules.
    const quint32 bits = (quint32(quint8(message.at(0))) << 24) | (quint32(quint8(message.at(1))) << 16)
        | (quint32(quint8(message.at(2))) << 8) | quint32(quint8(message.at(3)));
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

double Q14Point7Thread::afr(float raw, double lambdaToAfr)
{
    // In double: a huge x squared stays finite.
    double x = raw;
    // Values below -57 are held at -57, so the quadratic is never evaluated further out than that.
    if (x < -57.0)
        x = -57.0;
    double lambda;
    // At x 0 this branch gives lambda 0.9966, which with the factor 14.7 becomes an AFR of
    // 14.65002.
    if (x <= 0) {
        lambda = 2.692e-05 * x * x + 0.006872 * x + 0.9966;
    } else {
        double o2 = 0.002976 * x - 3.59e-06 * x * x - 0.0001117;
        // At the cap the denominator below is 1 - 4.76 x 0.209 = 0.00516, still positive.
        if (o2 > 0.209)
            o2 = 0.209;
        lambda = (1 + o2 / 3) / (1 - 4.76 * o2);
    }
    // The factor is a decimal to its user (14.7, 14.5): a lambda of few
    // digits (0.9966 at x 0) times it is the decimal product.
    return DecimalArithmetic::linear(lambda, lambdaToAfr);
}

CJobResult Q14Point7Thread::getBoost(const QByteArray &message) const
{
    CJobResult result;
    result.name = "BOOST";
    result.displayName = "BOOST";
    // A message of 17 bytes or fewer reads as byte 0, a boost of -14.5; byte 255 gives 57.99905.
    const int raw = message.size() > 17 ? quint8(message.at(17)) : 0;
    // raw x 0.28431 - 14.5 in whole hundred-thousandths, divided once: the
    // double nearest the value (byte 51 gives -0.00019, not -0.00018999...).
    const double boost = (raw * 28431 - 1450000) / 100000.0;
    LOG4CPLUS_TRACE_FMT(logger, "boost val:%4.2f", boost);
    ExtSourceResult::setReal(result, boost);
    return result;
}

CJobResult Q14Point7Thread::getAFR(const QByteArray &message) const
{
    CJobResult result;
    result.name = "AFR";
    result.displayName = "AFR";
    LOG4CPLUS_TRACE_FMT(logger, "AFR bytes 1-2-3-4:%s", message.left(4).toHex().constData());
    const float x = sensorValue(message);
    LOG4CPLUS_TRACE_FMT(logger, "AFR bytes converted to float:%3.3f", double(x));
    // Uses the factor settled in the constructor, so a changed lambda2afr key needs a new object.
    const double value = afr(x, lambda2afr);
    LOG4CPLUS_TRACE_FMT(logger, "AFR actual:%4.2f", value);
    ExtSourceResult::setReal(result, value);
    return result;
}

void Q14Point7Thread::onDataRead(QByteArray message)
{
    LOG4CPLUS_TRACE_FMT(logger, "read msg: '%s'", message.toHex().constData());
    // Messages of any other length are dropped without a log line.
    if (message.size() != Q14Point7Reader::MessageSize)
        return;
    // An x that is no number gives no lambda: no reading.
    if (!std::isfinite(sensorValue(message))) {
        LOG4CPLUS_DEBUG_FMT(logger, "message without a sensor value dropped: %s", message.toHex().constData());
        return;
    }
    // The duration covers only building the job, not the serial exchange that produced the
    // message.
    QElapsedTimer timer;
    timer.start();
    CJob job = ExtSourceJob::make(name);
    job.timeStamp = QDateTime::currentMSecsSinceEpoch();
    // The results always come in the order raw hex, BOOST, AFR.
    job.results.reserve(3);
    CJobResult raw;
    raw.name = "RAWDATA_AS_HEX";
    raw.displayName = "RAWDATA_AS_HEX";
    ExtSourceResult::setHex(raw, message);
    job.addResult(raw);
    job.addResult(getBoost(message));
    job.addResult(getAFR(message));
    job.duration = timer.elapsed();
    // Result 0 marks a reading, apart from the failure result that onReaderError emits.
    emit jobFinished(job, 0);
}
