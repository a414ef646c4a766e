#pragma once
// Hands every finished job on to all listening windows from a thread of its
// own, so that the runner never waits for a window; keeps the registry of
// the jobs that plot windows show, keyed as the job queue keys them (display
// name and ECU): two ECUs' jobs of one name are two entries.
#include "cjob.h"

#include <QHash>
#include <mutex>
#include <QObject>

class GlobalJobReceiver : public QObject
{
    Q_OBJECT
public:
    static GlobalJobReceiver *instance();

    // Registers the job, or brings its entry up to date with the job's
    // latest run: jobsChanged only where the entry is new or its results
    // are others.
    void addJob(const CJob &job);
    void removeJob(const CJob &job);
    // The registered jobs as they last ran; for the GUI thread.
    QList<CJob> jobs();

public slots:
    void onJobFinished(CJob job, int result);

signals:
    void jobFinished(CJob job, int result);
    // Emitted with the mutex released; listeners connect it queued.
    void jobsChanged();
    // Emitted by jobs() before it lists the entries, in its caller's thread:
    // a window brings its entry up to date then (addJob), rather than with
    // every run.
    void listing();

private:
    GlobalJobReceiver();

    std::mutex mutex;
    QHash<QString, CJob> registry;
};
