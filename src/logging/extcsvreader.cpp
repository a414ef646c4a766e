/*
 * Reads fixed-size messages from a serial port and turns each one into a finished job for the rest
 * of the program. start opens the port named in settings and applies its settings; readyRead then
 * passes each chunk of bytes to onDataRead, which wraps it as one hex text result. A loss reported
 * by the SerialPortLoss member becomes a job with error text instead. stop, also run by the
 * destructor, closes an open port.
 */
#include "extcsvreader.h"
#include "serialportsetup.h"

#include "latin1.h"

#include <QDateTime>

ExtCSVReader::ExtCSVReader(QObject *parent)
    : QObject(parent)
    , logger(KelvoLog::get("CSVReader"))
{
    connect(&port, &QSerialPort::readyRead, this, &ExtCSVReader::onReadyRead);
    connect(&loss, &SerialPortLoss::lost, this, &ExtCSVReader::portLost);
}

ExtCSVReader::~ExtCSVReader()
{
    stop();
}

void ExtCSVReader::start()
{
    // Closing first lets a repeated start reopen the port under the name now in settings.
    port.close();
    port.setPortName(settings.name);
    if (!port.open(QIODevice::ReadWrite)) {
        LOG4CPLUS_ERROR_FMT(logger, "ExtCsvReader: open port %s failed: %s", KELVO_QS(settings.name),
                            KELVO_QS(port.errorString()));
        return;
    }
    LOG4CPLUS_DEBUG(logger, "ExtCsvReader: open port OK");
    applySettings();
    port.flush();
}

void ExtCSVReader::applySettings()
{
    // A pseudo-terminal refuses some of these; the bytes pass all the same.
    auto refused = [this](const char *what) {
        logRefusedSetting(logger, port,
                          QStringLiteral("port %1 refused the %2 setting").arg(settings.name, QLatin1String(what)));
    };
    applySerialPortSettings(port, settings, refused);
    // Clears the error left by a refused setting, so it does not stay as the port's state.
    port.clearError();
}

void ExtCSVReader::stop()
{
    if (!port.isOpen())
        return;
    LOG4CPLUS_DEBUG_FMT(logger, "ExtCsvReader: close port %s", KELVO_QS(port.portName()));
    port.close();
}

void ExtCSVReader::portLost(const QString &reason)
{
    LOG4CPLUS_ERROR_FMT(logger, "ExtCsvReader: port lost: %s: %s", KELVO_QS(settings.name), KELVO_QS(reason));
    CJob job;
    job.jobName = Latin1::toStd(jobName);
    job.timeStamp = QDateTime::currentMSecsSinceEpoch();
    job.errorText = "port lost";
    // This job carries no result, only its error text, and is emitted with 349 where a read emits
    // 0.
    emit jobFinished(job, 349);
}

void ExtCSVReader::onReadyRead()
{
    const QByteArray bytes = port.readAll();
    if (!bytes.isEmpty())
        onDataRead(bytes);
}

void ExtCSVReader::onDataRead(QByteArray responseData)
{
    LOG4CPLUS_DEBUG_FMT(logger, "read msg: '%s'", responseData.toHex().constData());
    // Only a read of exactly MessageSize bytes becomes a job; a chunk split or merged by the port
    // is dropped whole.
    if (responseData.size() != MessageSize)
        return;
    CJob job;
    job.jobName = Latin1::toStd(jobName);
    job.timeStamp = QDateTime::currentMSecsSinceEpoch();
    CJobResult result;
    result.name = "RAWDATA_AS_HEX";
    result.typeName = "string";
    result.format = 6;
    result.setTextValue(responseData.toHex().constData());
    job.addResult(result);
    // The duration spans only the building of the job since its time stamp, not the transfer.
    job.duration = QDateTime::currentMSecsSinceEpoch() - job.timeStamp;
    emit jobFinished(job, 0);
}
