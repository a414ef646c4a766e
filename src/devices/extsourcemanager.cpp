/*
 * Keeps the external sources that the setup window starts, under one manager that instance()
 * creates on first use and destroy() deletes. Each source's readings are wired to the job listener
 * by queued connections, and its stop to its plot window's close. Two tables are kept by job name.
 * runners holds the reader threads, which are deleted on replacement, window close, retirement and
 * destruction. filed holds each device's source, window and port, which Connect, Disconnect and
 * the running check consult. A filed entry outlives a retired source and is erased only when its
 * window closes or is gone.
 */
#include "extsourcemanager.h"

#include "canadapterfe.h"
#include "extsourcedatahandler.h"
#include "innovatedatahandler.h"
#include "innovatemtssdkhandler.h"
#include "latin1.h"
#include "plotwindow.h"
#include "q14point7thread.h"
#include "qextrunnerthread.h"
#include "techedgewbo2datahandler.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

namespace {
// Set by instance() and cleared by destroy(); while it is null, the next instance() builds a new
// manager.
ExtSourceManager *theManager = nullptr;
}

ExtSourceManager::ExtSourceManager(QObject *parent)
    : QObject(parent)
    , logger(KelvoLog::get("extsourcemanager"))
{
}

ExtSourceManager::~ExtSourceManager()
{
    LOG4CPLUS_DEBUG(logger, "> ~ExtSourceManager()");
    // Readers first: they use handlers, which die with the manager's children.
    const QList<QString> names = runners.keys();
    for (const QString &name : names) {
        LOG4CPLUS_DEBUG_FMT(logger, "> manager deleting thread:%s", KELVO_QS(name));
        delete runners.take(name);
        LOG4CPLUS_DEBUG_FMT(logger, "< manager deleting thread:%s", KELVO_QS(name));
    }
    qDebug() << "< ~ExtSourceManager()";
}

ExtSourceManager *ExtSourceManager::instance()
{
    // Created without a parent, so only destroy() deletes it.
    if (!theManager)
        theManager = new ExtSourceManager(nullptr);
    return theManager;
}

void ExtSourceManager::destroy()
{
    LOG4CPLUS_DEBUG(KelvoLog::get("extsourcemanager"), ">destroy()");
    ExtSourceManager *manager = theManager;
    // Cleared before the delete, so a call to instance() made during the teardown never hands out
    // the manager being deleted.
    theManager = nullptr;
    delete manager;
}

bool ExtSourceManager::connectToListener(QObject *source, QObject *listener)
{
    // A null end is refused up front, and callers only log it.
    if (!source || !listener)
        return false;
    // Queued, so the listener's slot runs in the listener's thread even when the source emits from
    // its own thread; false also means the signal or slot was not found.
    return bool(connect(source, SIGNAL(jobFinished(CJob, int)), listener, SLOT(onJobFinished(CJob, int)),
                        Qt::QueuedConnection));
}

void ExtSourceManager::connectSource(QObject *source, QObject *listener, PlotWindow &window)
{
    if (!connectToListener(source, listener))
        LOG4CPLUS_ERROR_FMT(logger, "readings of %s reach no listener", KELVO_QS(source->objectName()));
    // Queued, so stop() runs from the event loop after the close handler returns; a source without
    // a notice signal is not wired to its window's notice line.
    connect(&window, SIGNAL(closed(QCloseEvent *)), source, SLOT(stop()), Qt::QueuedConnection);
    // What a source has to say that is no job's failure goes to its window.
    if (source->metaObject()->indexOfSignal("notice(QString)") >= 0)
        connect(source, SIGNAL(notice(QString)), &window, SLOT(setSourceNotice(QString)));
}

InnovateDataHandler *ExtSourceManager::createInnovate(const QString &name, QObject *listener, PlotWindow &window)
{
    auto *source = new InnovateDataHandler(name, this);
    source->setObjectName(name);
    connectSource(source, listener, window);
    return source;
}

InnovateMTSSDKHandler *ExtSourceManager::createMTS(const QString &name, QObject *listener, PlotWindow &window)
{
    LOG4CPLUS_DEBUG(logger, "createMTS");
    auto *source = new InnovateMTSSDKHandler(name, this);
    LOG4CPLUS_DEBUG(logger, "1");
    source->setObjectName(name);
    connectSource(source, listener, window);
    LOG4CPLUS_DEBUG(logger, "2");
    LOG4CPLUS_DEBUG(logger, "3");
    return source;
}

Q14Point7Thread *ExtSourceManager::create14Point7(const QString &name, QObject *listener, PlotWindow &window)
{
    auto *source = new Q14Point7Thread(name, this);
    source->setObjectName(name);
    connectSource(source, listener, window);
    // Remembered for last14Point7(); each later create14Point7() replaces it.
    fourteenPoint7 = source;
    return source;
}

Q14Point7Thread *ExtSourceManager::last14Point7() const
{
    return fourteenPoint7.data();
}

TechEdgeWBo2DataHandler *ExtSourceManager::createTechEdge(const QString &name, QObject *listener,
                                                          PlotWindow &window)
{
    auto *source = new TechEdgeWBo2DataHandler(name, this);
    source->setObjectName(name);
    connectSource(source, listener, window);
    return source;
}

QExtRunnerThread *ExtSourceManager::createExtRunner(CJob &job, ExtSourceDataHandler *handler, QObject *listener,
                                                    bool readLine)
{
    const QString name = Latin1::toQString(job.jobName);
    QExtRunnerThread *runner = nullptr;
    QExtRunnerThread *replaced = nullptr;
    {
        // The lock covers only the creation and the table swap; the replaced reader is deleted
        // after the lock is released.
        QMutexLocker lock(&mutex);
        runner = new QExtRunnerThread(name, handler, readLine);
        if (!connectToListener(runner, listener))
            LOG4CPLUS_ERROR_FMT(logger, "readings of %s reach no listener", KELVO_QS(name));
        // Example: a second Connect of the same job name finds the first reader here, files the
        // new one in its place and deletes the old one below.
        replaced = runners.value(name, nullptr);
        runners.insert(name, runner);
    }
    // An earlier reader of the name would read on unreachable: stop it.
    if (replaced) {
        LOG4CPLUS_WARN_FMT(logger, "replacing the reader of %s", KELVO_QS(name));
        delete replaced;
    }
    return runner;
}

CANAdapterFE *ExtSourceManager::createCANAdapter(const QString &name, QObject *listener, PlotWindow &window)
{
    // This source is given the window itself and does not go through connectSource(), so its stop
    // is wired by the lambda below.
    auto *source = new CANAdapterFE(name, &window, this);
    if (!connectToListener(source, listener))
        LOG4CPLUS_ERROR_FMT(logger, "readings of %s reach no listener", KELVO_QS(name));
    // Queued, so that the close returns at once; the event itself does not
    // travel (it is gone by then).
    connect(&window, &PlotWindow::closed, source,
            [source] { QMetaObject::invokeMethod(source, "stop", Qt::QueuedConnection); });
    return source;
}

QExtRunnerThread *ExtSourceManager::extRunner(const QString &jobName) const
{
    // Null for a job name with no reader, including after a close or a retirement removed it.
    return runners.value(jobName, nullptr);
}

void ExtSourceManager::onCloseEvent(QCloseEvent *)
{
    // Only a PlotWindow sender is handled; a direct call, where sender() is null, ends at the
    // error log.
    PlotWindow *window = qobject_cast<PlotWindow *>(sender());
    if (!window) {
        LOG4CPLUS_ERROR(logger, "can not cast to PlotWindow");
        return;
    }
    const QString name = Latin1::toQString(window->job().jobName);
    LOG4CPLUS_DEBUG_FMT(logger, "> onCloseEvent :%s", KELVO_QS(name));
    LOG4CPLUS_DEBUG_FMT(logger, "closing window with jobname:%s", KELVO_QS(name));
    QExtRunnerThread *runner = runners.value(name, nullptr);
    if (runner) {
        LOG4CPLUS_DEBUG(logger, ">stop and delete thread");
        // Removed from the table before the stop and the delete, so no lookup finds a reader that
        // is being torn down.
        runners.remove(name);
        runner->stop();
        delete runner;
        LOG4CPLUS_DEBUG(logger, "<stop and delete thread");
    } else if (sourceWindow(name) == window) {
        // Its reader was stopped before (Disconnect): nothing is left to stop.
        LOG4CPLUS_DEBUG_FMT(logger, "no reader runs for window:%s", KELVO_QS(name));
    } else {
        LOG4CPLUS_ERROR_FMT(logger, "Can not find window:%s", KELVO_QS(name));
    }
    LOG4CPLUS_DEBUG(logger, "< onCloseEvent");
}

void ExtSourceManager::fileSource(const QString &jobName, QObject *source, PlotWindow &window, const QString &port)
{
    // A second filing under the same job name replaces the first entry.
    filed.insert(jobName, FiledSource{source, &window, port});
    // UniqueConnection keeps a window reused by a restart from being connected a second time.
    connect(&window, &PlotWindow::closed, this, &ExtSourceManager::onSourceWindowClosed, Qt::UniqueConnection);
    // Without a portOpened signal the window is never told that the port opened; this is only
    // logged, and the source stays filed.
    if (source && (source->metaObject()->indexOfSignal("portOpened(QString)") < 0
                   || !connect(source, SIGNAL(portOpened(QString)), &window, SLOT(setSourceOpen(QString)))))
        LOG4CPLUS_ERROR_FMT(logger, "the source of %s cannot say that its port opened", KELVO_QS(jobName));
}

PlotWindow *ExtSourceManager::sourceWindow(const QString &jobName) const
{
    const auto it = filed.constFind(jobName);
    // Null when nothing is filed under the name, or when the filed window pointer is null.
    return it == filed.constEnd() ? nullptr : it->window.data();
}

bool ExtSourceManager::isSourceRunning(const QString &jobName) const
{
    const auto it = filed.constFind(jobName);
    if (it == filed.constEnd() || !it->source)
        return false;
    bool running = false;
    // Asked by name through the meta-object, so any filed source with an invokable isRunning()
    // works; a source without one counts as not running.
    if (!QMetaObject::invokeMethod(it->source.data(), "isRunning", Qt::DirectConnection, Q_RETURN_ARG(bool, running)))
        LOG4CPLUS_ERROR_FMT(logger, "the source of %s cannot say whether it runs", KELVO_QS(jobName));
    return running;
}

QString ExtSourceManager::sourcePort(const QString &jobName) const
{
    // An unknown name yields a default entry, and so an empty port.
    return filed.value(jobName).port;
}

void ExtSourceManager::retireSource(const QString &jobName)
{
    auto it = filed.find(jobName);
    if (it == filed.end())
        return;
    QObject *source = it->source.data();
    // The entry stays filed with its window and port; only the source is dropped, so
    // sourceWindow() still finds the window for a restart.
    it->source = nullptr;
    if (!source)
        return;
    LOG4CPLUS_DEBUG_FMT(logger, "retiring the source of %s", KELVO_QS(jobName));
    if (auto *runner = qobject_cast<QExtRunnerThread *>(source)) {
        // Removed only while the table still holds this runner, so a newer reader filed under the
        // name is kept.
        if (runners.value(jobName) == runner)
            runners.remove(jobName);
        // The handler is fetched before the runner is deleted, and is freed later by the event
        // loop.
        auto *handler = dynamic_cast<QObject *>(runner->dataHandler());
        delete runner;
        if (handler)
            handler->deleteLater();
        return;
    }
    // Any other source is stopped at once and deleted on a later pass of the event loop; one
    // without a stop slot is still deleted.
    QMetaObject::invokeMethod(source, "stop", Qt::DirectConnection);
    source->deleteLater();
}

bool ExtSourceManager::disconnectSource(const QString &jobName)
{
    // A job name that is not filed, or whose source no longer runs, is left alone and reported as
    // not disconnected.
    if (!isSourceRunning(jobName))
        return false;
    // Copied before retireSource(), because the window and port are read afterwards.
    const FiledSource entry = filed.value(jobName);
    LOG4CPLUS_INFO_FMT(logger, "disconnecting %s from %s", KELVO_QS(jobName), KELVO_QS(entry.port));
    retireSource(jobName);
    if (PlotWindow *window = entry.window.data()) {
        // The source has stopped; what it told the window before (that its
        // port opened, from its own thread) is taken first, not after.
        QCoreApplication::sendPostedEvents(window, QEvent::MetaCall);
        window->setSourceClosed(entry.port);
    }
    return true;
}

void ExtSourceManager::onSourceWindowClosed()
{
    QObject *window = sender();
    // Erases every entry of the closing window and, in the same pass, every entry whose window is
    // already gone.
    for (auto it = filed.begin(); it != filed.end();) {
        if (it->window && it->window != window) {
            ++it;
            continue;
        }
        // Stopped now, not only by the queued stop(): its port is free for
        // a Connect that follows at once. A reader stops in onCloseEvent.
        QObject *source = it->source.data();
        if (source && !qobject_cast<QExtRunnerThread *>(source))
            QMetaObject::invokeMethod(source, "stop", Qt::DirectConnection);
        // Once its entry is erased, a following Connect finds no window for the name and opens a
        // new one.
        it = filed.erase(it);
    }
}

void ExtSourceManager::onDestroyed(QObject *)
{
    LOG4CPLUS_DEBUG(logger, ">onDestroyed()");
}
