/*
 * Builds the error texts and failure jobs of an external source. fromStreamError() sorts a stream
 * error into a loss or an open failure by its prefix. It then rebuilds that text around the part
 * after the first colon. Each failure job is freshly made and stamped with the current time in
 * milliseconds.
 */
#include "extsourcefailure.h"

#include "extsourcejob.h"
#include "latin1.h"

#include <QDateTime>

QString ExtSourceFailure::openFailed(const QString &port, const QString &reason)
{
    const QString where = port.isEmpty() ? QStringLiteral("(no port named)") : port;
    return QStringLiteral("failed to open port %1: %2").arg(where, reason);
}

QString ExtSourceFailure::lost(const QString &reason)
{
    return QStringLiteral("port lost: ") + reason;
}

bool ExtSourceFailure::isLoss(const QString &streamError)
{
    return streamError.startsWith(QLatin1String("port lost"));
}

QString ExtSourceFailure::reasonOf(const QString &streamError)
{
    const int colon = streamError.indexOf(QLatin1String(": "));
    // Example: "port lost: gone" gives "gone"; a text with no ": " gives "unknown error".
    return colon < 0 ? QStringLiteral("unknown error") : streamError.mid(colon + 2);
}

CJob ExtSourceFailure::job(const QString &jobName, const QString &errorText)
{
    CJob job = ExtSourceJob::make(jobName);
    job.timeStamp = QDateTime::currentMSecsSinceEpoch();
    job.errorText = Latin1::toStd(errorText);
    return job;
}

CJob ExtSourceFailure::fromStreamError(const QString &jobName, const QString &port, const QString &streamError)
{
    const QString reason = reasonOf(streamError);
    return job(jobName, isLoss(streamError) ? lost(reason) : openFailed(port, reason));
}
