/*
 * Keeps one process-wide receiver that relays finished jobs from its slot to its jobFinished
 * signal. It also holds a mutex-guarded hash of the jobs plot windows show, keyed by
 * JobQueue::jobKey, and emits each signal with the mutex released.
 */
#include "globaljobreceiver.h"
#include "jobmetatypes.h"
#include "jobqueue.h"

#include <QDebug>
#include <QThread>

GlobalJobReceiver *GlobalJobReceiver::instance()
{
    // Asked for with every job a window shows: says so once, when made.
    static GlobalJobReceiver *receiver = new GlobalJobReceiver();
    return receiver;
}

GlobalJobReceiver::GlobalJobReceiver()
{
    qDebug() << "GlobalJobReceiver:instance";
    JobMetaTypes::registerAll();
    qDebug() << "GlobalJob thread:" << QThread::currentThreadId();
}

void GlobalJobReceiver::onJobFinished(CJob job, int result)
{
    emit jobFinished(job, result);
}

namespace {
bool sameResults(const CJob &a, const CJob &b)
{
    if (a.results.size() != b.results.size())
        return false;
    for (int i = 0; i < a.results.size(); ++i) {
        if (a.results.at(i).name != b.results.at(i).name)
            return false;
    }
    return true;
}
} // namespace

void GlobalJobReceiver::addJob(const CJob &job)
{
    bool changed = true;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const QString key = JobQueue::jobKey(job);
        auto it = registry.find(key);
        if (it == registry.end()) {
            registry.insert(key, job);
        } else {
            // Only names and their order count: new values under the same names update the entry
            // silently.
            changed = !sameResults(*it, job);
            *it = job;
        }
    }
    if (changed)
        emit jobsChanged();
}

void GlobalJobReceiver::removeJob(const CJob &job)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        registry.remove(JobQueue::jobKey(job));
    }
    // Emitted even when no entry had the key.
    emit jobsChanged();
}

QList<CJob> GlobalJobReceiver::jobs()
{
    // Before the lock: a listener connected directly may call addJob, which would block on the
    // non-recursive mutex were it held here.
    emit listing();
    std::lock_guard<std::mutex> lock(mutex);
    return registry.values();
}
