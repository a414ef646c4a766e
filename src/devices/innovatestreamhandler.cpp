/*
 * Turns the bytes of an Innovate MTS chain into packets, reading either a serial port or an LM-2
 * over USB. For serial, QSerialPort readyRead supplies bytes; for USB, a 50 ms timer polls the
 * driver. Both paths feed bytes one at a time into mtsParser, and each complete packet is emitted
 * with the time since the previous one. setIsUSB() and setPortName() must come before start(),
 * which opens the chosen device and reports through opened() or error().
 */
#include "innovatestreamhandler.h"

#include "lm2usb.h"
#include "serialportsetup.h"

#include <QDateTime>
#include <QTimer>

InnovateStreamHandler::InnovateStreamHandler(QObject *parent)
    : QObject(parent)
    , logger(KelvoLog::get("innovatestream"))
{
    // Registered so that InnovateMTSPacket can pass through queued signal connections.
    qRegisterMetaType<InnovateMTSPacket>("InnovateMTSPacket");
    connect(&port, &QSerialPort::readyRead, this, &InnovateStreamHandler::onReadyRead);
    connect(&loss, &SerialPortLoss::portError, this, &InnovateStreamHandler::onError);
    connect(&loss, &SerialPortLoss::lost, this, &InnovateStreamHandler::portLost);
    LOG4CPLUS_DEBUG(logger, "InnovateStreamReader()");
    setupDefaultComSettings();
    isUSB = false;
    // Until start(), the first packet's time counts from the handler's making.
    lastEmitTime = QDateTime::currentMSecsSinceEpoch();
}

InnovateStreamHandler::~InnovateStreamHandler()
{
    stop();
}

void InnovateStreamHandler::setupDefaultComSettings()
{
    LOG4CPLUS_DEBUG(logger, "InnovateStreamReader: setComSettings");
    portSettings.name.clear();
    // 19200 baud, 8 data bits, no parity, 1 stop bit, no flow control; the port name stays empty
    // until setPortName().
    portSettings.baudRate = 19200;
    portSettings.dataBits = 8;
    portSettings.parity = 0;
    portSettings.stopBits = 1;
    portSettings.flowControl = 0;
}

void InnovateStreamHandler::setPortName(const QString &name)
{
    LOG4CPLUS_DEBUG_FMT(logger, "InnovateStreamReader: setPortname:%s", KELVO_QS(name));
    portSettings.name = name;
}

void InnovateStreamHandler::setIsUSB(bool usb)
{
    if (usb) {
        LOG4CPLUS_DEBUG(logger, "InnovateStreamReader: setIsUsb TRUE");
        // The poll timer is created only once and kept when USB is switched off; stop() halts it.
        if (!usbTimer) {
            usbTimer = new QTimer(this);
            usbTimer->setInterval(50);
            connect(usbTimer, &QTimer::timeout, this, &InnovateStreamHandler::usbReadEvent);
        }
    } else {
        LOG4CPLUS_DEBUG(logger, "InnovateStreamReader: setIsUsb FALSE");
    }
    isUSB = usb;
}

bool InnovateStreamHandler::isOpen() const
{
    return isUSB ? usbOpen : port.isOpen();
}

bool InnovateStreamHandler::open()
{
    port.setPortName(portSettings.name);
    if (isUSB) {
        // Opening an already open device is a no-op that reports success.
        if (usbOpen)
            return true;
        const int result = lm2Open();
        LOG4CPLUS_DEBUG_FMT(logger, "InnovateStreamReader: open USB port %d", result);
        // lm2Open() returns nonzero on success.
        usbOpen = result != 0;
        if (!usbOpen)
            openFailure = QString::fromLatin1(lm2OpenFailure());
        // Polling begins only once the LM-2 is open.
        if (usbOpen && usbTimer)
            usbTimer->start();
        return usbOpen;
    }
    if (port.isOpen())
        return true;
    if (!port.open(QIODevice::ReadWrite)) {
        openFailure = serialPortOpenError(port);
        return false;
    }
    LOG4CPLUS_DEBUG(logger, "InnovateStreamReader: open port OK");
    // A pseudo-terminal refuses some of these; the bytes pass all the same.
    applySerialPortSettings(port, portSettings, [this](const char *what) {
        LOG4CPLUS_INFO_FMT(logger, "InnovateStreamReader: port refused the %s setting", what);
    });
    port.flush();
    return true;
}

void InnovateStreamHandler::start()
{
    LOG4CPLUS_DEBUG(logger, ">start");
    LOG4CPLUS_DEBUG(logger, "InnovateStreamReader: start pressed");
    // The first packet's time counts from here.
    lastEmitTime = QDateTime::currentMSecsSinceEpoch();
    // Cleared so that an error message never carries the reason from an earlier attempt.
    openFailure.clear();
    if (!open()) {
        LOG4CPLUS_ERROR_FMT(logger, "InnovateStreamReader: open port failed: %s: %s",
                            KELVO_QS(isUSB ? QStringLiteral("LM-2") : portSettings.name), KELVO_QS(openFailure));
        // The message names the kind of device and appends the reason, e.g. "open com port failed:
        // " followed by openFailure.
        emit error((isUSB ? QStringLiteral("open USB failed: ") : QStringLiteral("open com port failed: "))
                   + openFailure);
    } else {
        LOG4CPLUS_DEBUG(logger, "InnovateStreamReader: open port ok");
        emit opened();
    }
    LOG4CPLUS_DEBUG(logger, "<start");
}

void InnovateStreamHandler::stop()
{
    LOG4CPLUS_DEBUG(logger, "InnovateStreamReader: stop");
    if (usbTimer)
        usbTimer->stop();
    // Only the handler that opened the LM-2 closes it.
    if (usbOpen) {
        lm2Close();
        usbOpen = false;
    }
    if (port.isOpen())
        port.close();
}

void InnovateStreamHandler::write(const QByteArray &data)
{
    LOG4CPLUS_DEBUG_FMT(logger, "InnovateStreamReader: write:%s", data.toHex().constData());
    if (isUSB) {
        if (usbOpen)
            lm2Write(data.size(), reinterpret_cast<const unsigned char *>(data.constData()));
        return;
    }
    if (port.isOpen())
        port.write(data);
}

void InnovateStreamHandler::onReadyRead()
{
    const QByteArray bytes = port.readAll();
    LOG4CPLUS_DEBUG_FMT(logger, "InnovateStreamReader: read:%s", bytes.toHex().constData());
    feed(bytes);
}

void InnovateStreamHandler::feed(const QByteArray &bytes)
{
    for (char c : bytes)
        feedByte(static_cast<quint8>(c));
}

void InnovateStreamHandler::feedByte(quint8 byte)
{
    // feed() returns true only on the byte that completes a packet; partial packets stay in the
    // parser between calls.
    if (!mtsParser.feed(byte))
        return;
    LOG4CPLUS_DEBUG(logger, "InnovateStreamReader: full MTS Packet read");
    InnovateMTSPacket packet;
    packet.clear();
    mtsParser.copyPacket(packet);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    packet.prevPacketTime = lastEmitTime;
    // Time since the previous packet, or since start() for the first one: a last time of 1000 and
    // a current time of 1080 give 80 ms.
    packet.elapsedMs = now - lastEmitTime;
    LOG4CPLUS_DEBUG(logger, "---start emit");
    emit MTSPacketRead(packet);
    // Updated after the emit, so a receiver that reads lastEmitTime during the emit still sees the
    // previous time.
    lastEmitTime = now;
    LOG4CPLUS_DEBUG(logger, "---finish emit");
}

void InnovateStreamHandler::usbReadEvent()
{
    LOG4CPLUS_TRACE(logger, "InnovateStreamReader: usbReadEvent");
    // Whatever has come; a packet cut here is finished by a later tick.
    while (usbOpen && lm2HasData()) {
        const quint8 byte = lm2ReadByte();
        LOG4CPLUS_TRACE_FMT(logger, "InnovateStreamReader: read: 0x%x", unsigned(byte));
        feedByte(byte);
    }
    // Only once the bytes it delivered before are taken.
    if (usbOpen && lm2Lost()) {
        // Stops polling and closes the driver before reporting, so the loss is reported once.
        usbTimer->stop();
        lm2Close();
        usbOpen = false;
        portLost(QStringLiteral("the LM-2 driver delivers no more"));
    }
}

void InnovateStreamHandler::onError(QSerialPort::SerialPortError code)
{
    // Only logged here; a real loss of the port is reported through SerialPortLoss::lost.
    LOG4CPLUS_DEBUG_FMT(logger, "InnovateStreamReader: onError:%d", int(code));
}

void InnovateStreamHandler::portLost(const QString &reason)
{
    LOG4CPLUS_ERROR_FMT(logger, "InnovateStreamReader: port lost: %s: %s",
                        KELVO_QS(isUSB ? QStringLiteral("LM-2") : portSettings.name), KELVO_QS(reason));
    emit error(QStringLiteral("port lost: ") + reason);
}

void InnovateStreamHandler::logMSTPacket(InnovateMTSPacket *packet)
{
    // A null packet is ignored; otherwise the parser's current packet is copied into it.
    if (packet)
        mtsParser.copyPacket(*packet, false);
}
