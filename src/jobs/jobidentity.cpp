/*
 * Builds identity keys for jobs and texts that tell their entries apart. setJobs must run before
 * of(): it marks each base key (the job queue key) under which the given jobs carry more than one
 * argument string. of() then appends a control character and the arguments to marked keys only.
 * distinctTexts and partResults each build a local JobIdentity from their entries and count
 * identities per text to decide which texts need a bracketed suffix.
 */
#include "jobidentity.h"
#include "jobqueue.h"
#include "latin1.h"

#include <QHash>

namespace {
// Cannot occur in a job's names or arguments.
const QChar argumentsMark(0x1f);
} // namespace

QString JobIdentity::base(const CJob &job)
{
    return JobQueue::jobKey(job);
}

void JobIdentity::setJobs(const QList<CJob> &jobs)
{
    m_byArguments.clear();
    QHash<QString, std::string> argumentsOf;
    for (const CJob &job : jobs) {
        const QString key = base(job);
        const auto it = argumentsOf.constFind(key);
        // The first job's arguments stand for the key; a later job with other arguments marks it,
        // and a repeat with the same arguments does not.
        if (it == argumentsOf.constEnd())
            argumentsOf.insert(key, job.arguments);
        else if (*it != job.arguments)
            m_byArguments.insert(key);
    }
}

QString JobIdentity::of(const CJob &job) const
{
    QString key = base(job);
    if (!m_byArguments.isEmpty() && m_byArguments.contains(key))
        key += argumentsMark + Latin1::toQString(job.arguments);
    return key;
}

QStringList JobIdentity::distinctTexts(const QList<QPair<QString, CJob>> &entries)
{
    QList<CJob> jobs;
    for (const auto &e : entries)
        jobs << e.second;
    JobIdentity identity;
    identity.setJobs(jobs);
    // The jobs behind each text, and behind it on each ECU with their
    // names.
    struct OnEcu
    {
        QSet<QString> jobs;
        QSet<QString> names;
    };
    QHash<QString, QSet<QString>> jobsOf;
    QHash<QString, QHash<QString, OnEcu>> onEcuOf;
    for (const auto &e : entries) {
        const QString id = identity.of(e.second);
        jobsOf[e.first].insert(id);
        OnEcu &onEcu = onEcuOf[e.first][Latin1::toQString(e.second.ecuName)];
        onEcu.jobs.insert(id);
        onEcu.names.insert(e.second.getDisplayName());
    }
    QStringList texts;
    for (const auto &e : entries) {
        // A text that only one job uses, however often, stays as it is.
        if (jobsOf.value(e.first).size() < 2) {
            texts << e.first;
            continue;
        }
        const CJob &job = e.second;
        QString which = Latin1::toQString(job.ecuName);
        const OnEcu onEcu = onEcuOf.value(e.first).value(which);
        // Where the ECU does not tell the jobs apart, the job's name does,
        // or else its arguments.
        if (onEcu.jobs.size() >= 2 && onEcu.names.size() >= 2)
            which += QLatin1Char(' ') + job.getDisplayName();
        if (identity.of(job) != base(job))
            which += QLatin1Char(' ') + Latin1::toQString(job.arguments);
        which = which.trimmed();
        // A job without an ECU (an external source's) by its name.
        if (which.isEmpty())
            which = job.getDisplayName();
        texts << QStringLiteral("%1 (%2)").arg(e.first, which);
    }
    return texts;
}

QStringList JobIdentity::partResults(const QList<QPair<QString, CJob>> &entries, const QStringList &resultNames)
{
    QList<CJob> jobs;
    for (const auto &e : entries)
        jobs << e.second;
    JobIdentity identity;
    identity.setJobs(jobs);
    auto key = [&identity](const QPair<QString, CJob> &e) { return identity.of(e.second) + argumentsMark + e.first; };
    QHash<QString, int> count;
    for (const auto &e : entries)
        ++count[key(e)];
    QStringList texts;
    for (int i = 0; i < entries.size(); ++i) {
        const QString &text = entries.at(i).first;
        const QString result = resultNames.value(i);
        // e.g. one job's two entries "Pressure" from results P1 and P2 become "Pressure (P1)" and
        // "Pressure (P2)"; a missing or equal result name leaves the text.
        if (count.value(key(entries.at(i))) > 1 && !result.isEmpty() && result != text)
            texts << QStringLiteral("%1 (%2)").arg(text, result);
        else
            texts << text;
    }
    return texts;
}
