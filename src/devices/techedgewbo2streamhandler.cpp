/*
 * Owns the controller's serial port. open() applies the stored settings to a freshly opened port
 * and flushes it, and start() reports the outcome as opened() or error(). onReadyRead drains every
 * arrival into the log. A SerialPortLoss watching the port forwards individual errors to onError,
 * which only logs them, and a loss to portLost, which emits one error. Settings can be replaced at
 * any time but take effect only at the next open().
 */
#include "techedgewbo2streamhandler.h"
#include "serialportsetup.h"

TechEdgeWBo2StreamHandler::TechEdgeWBo2StreamHandler(QObject *parent)
    : QObject(parent)
    , logger(KelvoLog::get("wbo2"))
{
    connect(&port, &QSerialPort::readyRead, this, &TechEdgeWBo2StreamHandler::onReadyRead);
    connect(&loss, &SerialPortLoss::portError, this, &TechEdgeWBo2StreamHandler::onError);
    connect(&loss, &SerialPortLoss::lost, this, &TechEdgeWBo2StreamHandler::portLost);
    LOG4CPLUS_DEBUG(logger, "TechEdgeWBo2StreamHandler()");
    // The port name starts as defaultPortName; the settings are only applied to the port by
    // open().
    setupDefaultComSettings();
}

TechEdgeWBo2StreamHandler::~TechEdgeWBo2StreamHandler()
{
    if (port.isOpen())
        port.close();
}

void TechEdgeWBo2StreamHandler::setupDefaultComSettings()
{
    LOG4CPLUS_DEBUG(logger, "TechEdgeWBo2StreamHandler: setComSettings");
    settings.name = defaultPortName;
    settings.baudRate = 19200;
    settings.dataBits = QSerialPort::Data8;
    settings.parity = QSerialPort::NoParity;
    settings.stopBits = QSerialPort::OneStop;
    settings.flowControl = QSerialPort::NoFlowControl;
}

bool TechEdgeWBo2StreamHandler::open()
{
    // A second open() leaves the port as it is, and start() then emits "open port failed: open
    // already".
    if (port.isOpen()) {
        LOG4CPLUS_INFO_FMT(logger, "TechEdgeWBo2StreamHandler: %s is open already", KELVO_QS(port.portName()));
        openFailure = QStringLiteral("open already");
        return false;
    }
    port.setPortName(settings.name);
    if (!port.open(QIODevice::ReadWrite)) {
        openFailure = serialPortOpenError(port);
        LOG4CPLUS_ERROR_FMT(logger, "TechEdgeWBo2StreamHandler: cannot open %s: %s", KELVO_QS(settings.name),
                            KELVO_QS(openFailure));
        return false;
    }
    LOG4CPLUS_DEBUG(logger, "TechEdgeWBo2StreamHandler: open port OK");
    // A pseudo-terminal refuses some settings; the bytes pass all the same.
    auto refused = [this](const char *what) {
        logRefusedSetting(logger, port,
                          QStringLiteral("TechEdgeWBo2StreamHandler: port refused the %1 setting").arg(QLatin1String(what)));
    };
    applySerialPortSettings(port, settings, refused);
    // clear() discards data buffered before the settings took effect; clearError() resets any
    // error that a refused setting left behind.
    port.clear();
    port.clearError();
    return true;
}

void TechEdgeWBo2StreamHandler::start()
{
    LOG4CPLUS_DEBUG(logger, ">start");
    LOG4CPLUS_DEBUG(logger, "TechEdgeWBo2StreamHandler: start pressed");
    if (!open()) {
        LOG4CPLUS_DEBUG(logger, "TechEdgeWBo2StreamHandler: open port failed");
        emit error(QStringLiteral("open port failed: ") + openFailure);
    } else {
        LOG4CPLUS_DEBUG(logger, "TechEdgeWBo2StreamHandler: open port ok");
        emit opened();
    }
    LOG4CPLUS_DEBUG(logger, "<start");
}

void TechEdgeWBo2StreamHandler::stop()
{
    LOG4CPLUS_DEBUG(logger, "TechEdgeWBo2StreamHandler: stop");
    if (port.isOpen())
        port.close();
}

void TechEdgeWBo2StreamHandler::onReadyRead()
{
    // readAll empties the read buffer on every call, so the buffer does not grow while nothing
    // else consumes the bytes.
    const QByteArray bytes = port.readAll();
    // Every byte passes here: format only what is printed.
    if (logger.isEnabledFor(log4cplus::TRACE_LOG_LEVEL))
        LOG4CPLUS_TRACE_FMT(logger, "TechEdgeWBo2StreamHandler: read:%s", bytes.toHex().constData());
}

void TechEdgeWBo2StreamHandler::write(const QByteArray &data)
{
    LOG4CPLUS_DEBUG_FMT(logger, "TechEdgeWBo2StreamHandler: write:%s", data.toHex().constData());
    // A write to a closed port is logged and then dropped.
    if (port.isOpen())
        port.write(data);
}

void TechEdgeWBo2StreamHandler::onError(QSerialPort::SerialPortError code)
{
    LOG4CPLUS_DEBUG_FMT(logger, "TechEdgeWBo2StreamHandler: onError:%d", int(code));
}

void TechEdgeWBo2StreamHandler::portLost(const QString &reason)
{
    LOG4CPLUS_ERROR_FMT(logger, "TechEdgeWBo2StreamHandler: port lost: %s: %s", KELVO_QS(settings.name),
                        KELVO_QS(reason));
    // start() and a loss share the error signal; the prefix tells the two apart.
    emit error(QStringLiteral("port lost: ") + reason);
}
