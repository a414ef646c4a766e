/*
 * Runs one CANAdapter in a thread of its own and relays its jobs. start() moves the adapter into a
 * new thread whose start signal runs its read loop. stop() flags the loop, waits for the thread
 * and deletes thread and adapter, after which start() and setSerialSettings() do nothing.
 */
#include "canadapterfe.h"

#include "canadapter.h"
#include "tsanannotate.h"

#include <QDebug>
#include <QThread>

CANAdapterFE::CANAdapterFE(const QString &name, QObject *startTimeReceiver, QObject *parent)
    : QObject(parent)
    , canAdapter(new CANAdapter(name, nullptr))
{
    canAdapter->setStartTimeReceiver(startTimeReceiver);
    // Emitted in the adapter's thread and queued once, by whoever listens.
    connect(canAdapter, &CANAdapter::jobFinished, this, &CANAdapterFE::jobFinished, Qt::DirectConnection);
}

CANAdapterFE::~CANAdapterFE()
{
    qDebug() << "~CANAdfapterFE";
    stop();
}

SerialPortSettings CANAdapterFE::serialSettings() const
{
    return canAdapter ? canAdapter->serialSettings() : SerialPortSettings();
}

void CANAdapterFE::setSerialSettings(const SerialPortSettings &settings)
{
    // Settings are taken only before start(), and not after stop() has deleted the adapter.
    if (canAdapter && !thread)
        canAdapter->setSerialSettings(settings);
}

void CANAdapterFE::start()
{
    // A second start() while the thread exists, or any start() after stop(), does nothing.
    if (!canAdapter || thread)
        return;
    const QString port = canAdapter->serialSettings().name;
    connect(
        canAdapter, &CANAdapter::connected, this, [this, port] { emit portOpened(port); }, Qt::DirectConnection);
    thread = new QThread;
    thread->setObjectName(QStringLiteral("canAdapter"));
    canAdapter->moveToThread(thread);
    // startLoop runs in the new thread because the adapter now lives there.
    connect(thread, &QThread::started, canAdapter, &CANAdapter::startLoop);
    thread->start(QThread::HighPriority);
}

bool CANAdapterFE::isRunning() const
{
    return thread != nullptr && canAdapter && !canAdapter->hasEnded();
}

void CANAdapterFE::stop()
{
    qDebug() << "canAdapter stop";
    if (!canAdapter)
        return;
    canAdapter->stop();
    if (thread) {
        // The loop sees the stop within its read wait, closes the channel
        // and the port, and returns; the thread's event loop then ends.
        thread->quit();
        thread->wait();
        KELVO_TSAN_ACQUIRE(canAdapter);
        delete thread;
        thread = nullptr;
    }
    // Deleted only after wait() has returned, so the loop no longer touches it.
    delete canAdapter;
    canAdapter = nullptr;
}
