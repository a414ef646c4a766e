/*
 * Checks the JobQueue singleton: how a job's key is formed, the round-robin order of getNextJob,
 * refusal of a second job with the same key, the statusChanged events sent on add and remove, and
 * reads from another thread. Each test gets the queue from instance() and adds CJob values built
 * by the job() helper. A job is then looked up again by its key string.
 */
#include "jobqueue.h"

#include <QSignalSpy>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <thread>

class TestJobQueue : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test function, so each test's instance() call starts with an empty queue,
    // which emptyAndSingle relies on.
    void cleanup() { JobQueue::destroy(); }
    void emptyAndSingle();
    void roundRobin();
    void duplicateRefused();
    void removeAnnouncesStoredCopy();
    void virtualAndPlainAreTwoEntries();
    void stressAgainstRunnerThread();
};

static CJob job(const char *ecu, const char *name)
{
    // The helper takes the ECU first and the job name second, yet the key puts the job name first:
    // job("ECU", "J") is keyed "J.ECU".
    return CJob(ecu, name);
}

void TestJobQueue::emptyAndSingle()
{
    JobQueue *q = JobQueue::instance();
    // An empty queue answers with an empty string, which the reader thread below treats as nothing
    // to fetch.
    QCOMPARE(q->getNextJob(), QString());
    QCOMPARE(q->jobCount(), 0);
    QVERIFY(q->jobs().isEmpty());
    CJob j = job("ECU", "J");
    QVERIFY(q->addJob(j));
    // With one job the pass wraps onto the same key every time.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(q->getNextJob(), QString("J.ECU"));
    QCOMPARE(q->job("J.ECU").jobName, std::string("J"));
    // An unknown key yields a default CJob with an empty job name.
    QCOMPARE(q->job("missing").jobName, std::string());
}

void TestJobQueue::roundRobin()
{
    JobQueue *q = JobQueue::instance();
    CJob j1 = job("E", "J1"), j2 = job("E", "J2"), j3 = job("E", "J3");
    q->addJob(j1);
    q->addJob(j2);
    q->addJob(j3);
    // The pass follows the table's own order, whatever it is.
    QStringList order;
    for (const CJob &j : q->jobs())
        order << JobQueue::jobKey(j);
    QCOMPARE(order.size(), 3);
    QStringList seen;
    // Six calls over three jobs make two whole passes, so the expected list is the table order
    // twice.
    for (int i = 0; i < 6; ++i)
        seen << q->getNextJob();
    QCOMPARE(seen, order + order);

    // Removing the current job restarts the pass at the first key.
    QCOMPARE(q->getNextJob(), order[0]);
    QCOMPARE(q->getNextJob(), order[1]);
    CJob current = q->job(order[1]);
    q->removeJob(current);
    QStringList rest;
    for (const CJob &j : q->jobs())
        rest << JobQueue::jobKey(j);
    // After order[1] is removed, the next call gives the first remaining key rather than the one
    // that followed order[1].
    QCOMPARE(q->getNextJob(), rest[0]);
}

void TestJobQueue::duplicateRefused()
{
    JobQueue *q = JobQueue::instance();
    CJob first = job("E", "J");
    first.arguments = "first";
    QVERIFY(q->addJob(first));
    QSignalSpy spy(q, &JobQueue::statusChanged);
    CJob second = job("E", "J");
    second.arguments = "second";
    CJobResult r;
    second.addResult(r);
    QVERIFY(!q->addJob(second));
    // addJob clears the results of the job it is passed even when it refuses it.
    QCOMPARE(second.getResultCount(), 0); // still cleared
    QCOMPARE(spy.count(), 0);
    QCOMPARE(q->jobCount(), 1);
    QCOMPARE(q->job("J.E").arguments, std::string("first"));
}

void TestJobQueue::removeAnnouncesStoredCopy()
{
    JobQueue *q = JobQueue::instance();
    CJob stored = job("E", "J");
    stored.arguments = "stored";
    QSignalSpy spy(q, &JobQueue::statusChanged);
    QVERIFY(q->addJob(stored));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<JobQueue::Event>(), JobQueue::JobAdded);

    CJob other = job("E", "J");
    other.arguments = "other";
    CJobResult r;
    other.addResult(r);
    // Removal matches by key only, so a copy with other arguments and results still removes the
    // stored job.
    q->removeJob(other);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).value<JobQueue::Event>(), JobQueue::JobRemoved);
    // The JobRemoved event carries the queue's stored copy, not the argument.
    QCOMPARE(spy.at(1).at(1).value<CJob>().arguments, std::string("stored"));
    QCOMPARE(q->jobCount(), 0);

    q->removeJob(other); // absent: only logged
    QCOMPARE(spy.count(), 2);
}

void TestJobQueue::virtualAndPlainAreTwoEntries()
{
    JobQueue *q = JobQueue::instance();
    CJob plain = job("E", "J");
    CJob virt = job("E", "J");
    // A virtual name makes a different key, so both jobs are stored.
    virt.virtualName = "V";
    QVERIFY(q->addJob(plain));
    QVERIFY(q->addJob(virt));
    QCOMPARE(q->jobCount(), 2);
}

// The GUI thread adds and removes while the runner thread reads: run under
// ThreadSanitizer this shows the table is guarded everywhere, jobs() included.
void TestJobQueue::stressAgainstRunnerThread()
{
    JobQueue *q = JobQueue::instance();
    std::atomic<bool> stop{false};
    std::atomic<int> fetched{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const QString key = q->getNextJob();
            if (!key.isEmpty()) {
                CJob j = q->job(key);
                Q_UNUSED(j);
                ++fetched;
            }
            // The return value is ignored; the call is made so that jobCount also runs against the
            // writer.
            q->jobCount();
        }
    });
    for (int round = 0; round < 2000; ++round) {
        // Seven names in turn make each name alternate between add and remove: round 0 adds J0,
        // and round 7 finds J0 and removes it.
        CJob j = job("E", qPrintable(QString("J%1").arg(round % 7)));
        if (!q->addJob(j))
            q->removeJob(j);
        q->jobs();
    }
    // On a loaded machine the reader may not have run yet: with a job left
    // in the queue it fetches one as soon as it does.
    CJob last = job("E", "LAST");
    q->addJob(last);
    QElapsedTimer waited;
    waited.start();
    // Waits up to 20 s, polling every millisecond.
    while (fetched.load() == 0 && waited.elapsed() < 20000)
        QThread::msleep(1);
    stop = true;
    reader.join();
    QVERIFY(fetched.load() > 0);
}

QTEST_GUILESS_MAIN(TestJobQueue)
#include "tst_jobqueue.moc"
