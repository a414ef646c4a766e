/*
 * Applies stored settings to an open port, logs the ones it refuses, and turns a failed open into
 * a reason that says who holds the port. applySerialPortSettings tries each setting and reports
 * each refusal through its callback. logRefusedSetting picks the log level from the port's current
 * error. serialPortOpenError reads only the port's error state and, for a permission error, the
 * lock file that portLockFile finds.
 */
#include "serialportsetup.h"

#include "kelvolog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLockFile>
#include <QSerialPort>
#include <cerrno>
#include <signal.h>
#include <unistd.h>

// Each setter is tried on its own, so one refusal never stops the ones after it. Parity and flow
// control are always passed on; only baud rate, data bits and stop bits can be skipped.
void applySerialPortSettings(QSerialPort &port, const SerialPortSettings &s,
                             const std::function<void(const char *)> &refused)
{
    if (s.baudRate > 0 && !port.setBaudRate(s.baudRate, QSerialPort::AllDirections))
        refused("baud rate");
    if (s.dataBits >= QSerialPort::Data5 && s.dataBits <= QSerialPort::Data8
        && !port.setDataBits(QSerialPort::DataBits(s.dataBits)))
        refused("data bits");
    if (!port.setParity(QSerialPort::Parity(s.parity)))
        refused("parity");
    if (s.stopBits >= QSerialPort::OneStop && s.stopBits <= QSerialPort::TwoStop
        && !port.setStopBits(QSerialPort::StopBits(s.stopBits)))
        refused("stop bits");
    if (!port.setFlowControl(QSerialPort::FlowControl(s.flowControl)))
        refused("flow control");
}

void logRefusedSetting(log4cplus::Logger &logger, const QSerialPort &port, const QString &text)
{
    if (port.error() == QSerialPort::UnsupportedOperationError)
        LOG4CPLUS_DEBUG_FMT(logger, "%s: %s", KELVO_QS(text), KELVO_QS(port.errorString()));
    else
        LOG4CPLUS_WARN_FMT(logger, "%s: %s", KELVO_QS(text), KELVO_QS(port.errorString()));
}

namespace {
// The lock file Qt takes for a port: "LCK.." and the port's name with "/"
// as "_", in the first of these folders that has it.
QString portLockFile(const QString &portName)
{
    // Searched in this order, and the first existing file wins: port "ttyUSB0" is looked for first
    // as "/var/lock/LCK..ttyUSB0".
    static const char *const folders[] = {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                                          "/tmp", "/var/tmp", "/var/lock/lockdev", "/run/lock"};
    QString name = portName;
    // A name with a folder in it such as "pts/3" becomes "pts_3", which is a single file name.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char *folder : folders) {
        const QString path = QString::fromLatin1(folder) + QStringLiteral("/LCK..") + name;
        if (QFileInfo::exists(path))
            return path;
    }
    // Empty when no folder has the file; the caller then skips the lock check.
    return QString();
}
} // namespace

QString serialPortOpenError(const QSerialPort &port)
{
    // Qt's own text for a held lock says nothing of who holds it.
    if (port.error() == QSerialPort::PermissionError) {
        const QString lockPath = portLockFile(port.portName());
        qint64 pid = 0;
        QString host;
        QString app;
        // kill with signal 0 sends nothing and only probes the process. Success, or EPERM (the
        // process exists but belongs to another user), means the holder is alive. A lock left by a
        // dead process falls through to the system's text.
        if (!lockPath.isEmpty() && QLockFile(lockPath).getLockInfo(&pid, &host, &app) && pid > 0
            && (::kill(pid_t(pid), 0) == 0 || errno == EPERM)) {
            // The lock names our own process, so this program already opened the port.
            if (pid == qint64(::getpid()))
                return QStringLiteral("in use in this program already");
            return QStringLiteral("in use by another program (%1, process %2)")
                .arg(app.isEmpty() ? QStringLiteral("unnamed") : app)
                .arg(pid);
        }
    }
    const QString text = port.errorString();
    // The lock was let go again before it could be read.
    if (port.error() == QSerialPort::PermissionError
        && text == QCoreApplication::translate("QSerialPort", "Permission error while locking the device"))
        return QStringLiteral("in use by another program (it holds the port's lock)");
    // Never returns an empty reason.
    if (port.error() == QSerialPort::NoError || text.isEmpty())
        return QStringLiteral("unknown error");
    return text;
}
