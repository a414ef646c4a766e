/*
 * Logs, through a DataLogger that lives on its own QThread, the first curve of every plot in the
 * host's plot windows, and drives that logger from the window's controls. createSaveFilter builds
 * m_filter and the logger's filter from those curves, in the same order. fillParameterList, the
 * sync lists and the rule combo are then built from m_filter, so they must follow that rebuild.
 * Start, stop and errors come back as queued signals that set the button, the label and the
 * logging flag. Finished jobs pass through onJobFinished, which adjusts the columns to new result
 * kinds and then queues each job into the logger's thread. Presets from DataLoggerSet tick rows of
 * the result table, and KelvoSettings keeps the window's choices between sessions.
 */
#include "loggingwindow.h"
#include "ui_loggingwindow.h"

#include "customqwtcurve.h"
#include "datalogger.h"
#include "dataloggerset.h"
#include "globaljobreceiver.h"
#include "kelvosettings.h"
#include "latin1.h"
#include "loggingrule.h"
#include "loggingwindowhost.h"
#include "numbertext.h"
#include "plotwidget.h"
#include "plotwidgetcontainer.h"
#include "plotwindow.h"
#include "readablecolour.h"
#include "resultkind.h"
#include "threadcall.h"
#include "translationmgr.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSet>
#include <QThread>

namespace {
// The label of written lines polls the logger's lineCount at this pace, about five times a second.
const int linesCountIntervalMs = 200;
// The red of a failure, in a shade that reads on the theme's background.
const QColor failureColour(0xd0, 0, 0);

// A stored choice: its index, or the default when the text is no number or
// no entry of the box (an index out of range would leave the box blank
// while the logger used something else).
int storedIndex(QSettings &settings, const QString &key, int def, int count)
{
    bool ok = false;
    // The value is read as text and trimmed, so " 2 " gives 2, while "x" fails toInt and, like 4
    // for a box of four entries, yields def.
    const int index = settings.value(key, def).toString().trimmed().toInt(&ok);
    return ok && index >= 0 && index < count ? index : def;
}

// An unquoted INI value with commas reads back as a list: join it again.
QString storedText(QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    // A path stored as a,b that reads back as the list (a, b) becomes "a,b" again.
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}
} // namespace

LoggingWindow::LoggingWindow(QWidget *parent, LoggingWindowHost *host)
    : QWidget(parent)
    , ui(new Ui::LoggingWindow)
    , m_host(host)
{
    // Every ui-> access below needs the widgets that setupUi creates.
    ui->setupUi(this);
    m_translations = TranslationMgr::instance();
    logger = KelvoLog::get("logging");
    // This must come before loadSettings, because storedIndex bounds each stored index by the
    // box's count, which is zero while the boxes are empty.
    fillCombos();

    // The logger and its thread have no parent: moveToThread needs that, and the destructor
    // deletes both itself.
    m_dataLogger = new DataLogger();
    m_loggerThread = new QThread();
    m_loggerThread->setObjectName(QStringLiteral("dataLoggerThread"));
    ui->tableView->verticalHeader()->setDefaultSectionSize(24);

    // The receiver emits it while its registry changes; the slot reads the
    // registry again, so the delivery stays queued.
    connect(GlobalJobReceiver::instance(), &GlobalJobReceiver::jobsChanged, this, &LoggingWindow::jobsChanged,
            Qt::QueuedConnection);
    connect(&m_linesTimer, &QTimer::timeout, this, &LoggingWindow::updateLinesCount);
    m_linesTimer.start(linesCountIntervalMs);

    // From here on the logger's slots and events run on m_loggerThread, and signals the window
    // sends it across threads are delivered queued.
    m_dataLogger->moveToThread(m_loggerThread);
    m_loggerThread->start(QThread::InheritPriority);
    // The flag turns true only when logFileStarted arrives, not on the click that asks for a
    // start.
    logging = false;

    // The logger's own thread emits them: for a start or stop by a rule as
    // for every other.
    connect(m_dataLogger, &DataLogger::logFileStarted, this, &LoggingWindow::logFileStarted, Qt::QueuedConnection);
    connect(m_dataLogger, &DataLogger::logFileStopped, this, &LoggingWindow::logFileStopped, Qt::QueuedConnection);
    connect(m_dataLogger, &DataLogger::logFileError, this, &LoggingWindow::logFileError, Qt::QueuedConnection);

    if (m_host)
        m_host->connectJobListener(this);
    // Closing deletes the window, so closeEvent is followed by the destructor, and both save the
    // settings.
    setAttribute(Qt::WA_DeleteOnClose);

    // This must precede loadSettings, which ends in fillParameterList, and that reads m_filter.
    createSaveFilter();
    // The logger sits in another thread, so the default connection queues the marker to it, behind
    // the jobs already posted.
    connect(this, &LoggingWindow::markerEvent, m_dataLogger, &DataLogger::onMarkerEvent);

    fillPresetList();
    loadSettings();
    // The table is filled before the preset is applied, so rowsToTick matches the rows that are
    // there now.
    ui->tableView->fill(GlobalJobReceiver::instance()->jobs());
    // This applies the preset that loadSettings put in the box.
    on_cmbPreset_activated(ui->cmbPreset->currentText());
    // What the "Data" tab ticks feeds no column: it stays out of reach.
    ui->tabJobData->setEnabled(false);
}

LoggingWindow::~LoggingWindow()
{
    // This also covers a destruction that was not preceded by a close event.
    saveSettings();
    // Stopped first, so the timer no longer polls a logger that is about to be deleted.
    m_linesTimer.stop();
    // Once disconnected, no queued start, stop or error can reach a window that is being torn
    // down, and markerEvent no longer reaches the logger.
    disconnect(m_dataLogger, nullptr, this, nullptr);
    disconnect(this, nullptr, m_dataLogger, nullptr);
    // No rule may start a file once the window is gone. The logger ends in
    // its own thread, after the jobs already handed to it, and closes and
    // syncs its file; the window waits for that.
    m_dataLogger->setRule(LoggingRule());
    DataLogger *worker = m_dataLogger;
    QThread *thread = m_loggerThread;
    // The delete and the quit are posted to the logger's thread behind the pending work, so the
    // thread's loop ends only after the worker is gone; wait() blocks the GUI thread until then.
    ThreadCall::run(worker, [worker, thread] {
        delete worker;
        thread->quit();
    });
    thread->wait();
    // The thread is deleted only after wait() has returned, once it has finished.
    delete thread;
    m_dataLogger = nullptr;
    delete ui;
}

void LoggingWindow::fillCombos()
{
    // Each entry's data is the DataLogger time format that on_btnExec_clicked passes to
    // setTimeFormat.
    ui->cmdTimeFormat->addItem(QStringLiteral("Milliseconds"), int(DataLogger::Milliseconds));
    ui->cmdTimeFormat->addItem(QStringLiteral("Time in seconds"), int(DataLogger::TimeInSeconds));
    ui->cmdTimeFormat->addItem(QStringLiteral("Current time"), int(DataLogger::CurrentTime));
    ui->cmdTimeFormat->addItem(QStringLiteral("System time milliseconds"), int(DataLogger::SystemTimeMilliseconds));
    // The data 0, 1 and 2 is mapped to ';', ',' and tab in on_btnExec_clicked.
    ui->cmbCSVSep->addItem(QStringLiteral("Semi-colon"), 0);
    ui->cmbCSVSep->addItem(QStringLiteral("Comma"), 1);
    ui->cmbCSVSep->addItem(QStringLiteral("Tab"), 2);
    // The entries follow the order of ColumnText (Original 0, Translated 1, Result name 2), which
    // columnTitle switches on.
    ui->cmdParamDisplay->addItem(QStringLiteral("Original"));
    ui->cmdParamDisplay->addItem(QStringLiteral("Translated"));
    ui->cmdParamDisplay->addItem(QStringLiteral("Result name"));
}

// ---------------------------------------------------------------- columns

QString LoggingWindow::columnTitle(const CJobResultPair &plotted) const
{
    // With no entry chosen (index -1) the switch falls to the default and gives the original
    // display name.
    switch (ui->cmdParamDisplay->currentIndex()) {
    case ResultNameText:
        return Latin1::toQString(plotted.resultName);
    case TranslatedText: {
        QString text = m_translations->lookup(RES_S, plotted.resultName);
        // Both an empty text and "-" count as no translation, and the translator is then tried
        // with the raw result name.
        if (text.isEmpty() || text == QLatin1String("-")) {
            const QByteArray asItIs = Latin1::toQString(plotted.resultName).toUtf8();
            text = m_translations->translator()->translate(RES_S, asItIs.constData(), nullptr);
            LOG4CPLUS_DEBUG_FMT(logger, "custom jobs translation:%s", asItIs.constData());
        }
        return text;
    }
    case OriginalText:
    default:
        return Latin1::toQString(plotted.resultDisplayName);
    }
}

void LoggingWindow::createSaveFilter()
{
    // Everything is cleared first, so without a host the window logs no column.
    m_dataLogger->clearFilter();
    m_filter.clear();
    m_identity.setJobs({});
    if (!m_host)
        return;
    for (PlotWindow *window : m_host->plotWindows()) {
        // A plot window that closes takes its columns with it.
        connect(window, &QObject::destroyed, this, &LoggingWindow::onPlotWindowGone,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        const QMap<QString, PlotWidgetContainer *> &plots = window->plotWidgets();
        for (PlotWidgetContainer *container : plots) {
            // A plot without curves has nothing to log.
            const CustomQwtCurve *curve = container->plotWidget()->curveAt(0);
            if (!curve)
                continue;
            const CJobResultPair &plotted = *curve->resultPair();
            CJobResultPair pair;
            // The job comes from the plot window, while the result and its name come from the
            // curve. The title is fixed now in the chosen "Column text" mode, which is why a
            // change of mode rebuilds the filter.
            pair.job = window->job();
            pair.result = plotted.result;
            pair.resultName = plotted.resultName;
            pair.resultDisplayName = Latin1::toStd(titleOf(plotted));
            LOG4CPLUS_DEBUG_FMT(logger, "pair: job %s res: %s disp: %s", KELVO_QS(pair.job.getDisplayName()),
                                pair.resultName.c_str(), pair.resultDisplayName.c_str());
            // The logger and m_filter receive the same pairs in the same order, so position i
            // means the same column in both and in the lists built from m_filter.
            m_dataLogger->addToFilter(pair);
            m_filter << pair;
        }
    }
    QList<CJob> jobs;
    for (const CJobResultPair &pair : qAsConst(m_filter))
        jobs << pair.job;
    // The identity learns one job per column, repeats included, once the loop is done.
    m_identity.setJobs(jobs);
}

QString LoggingWindow::titleOf(const CJobResultPair &plotted) const
{
    const QString title = columnTitle(plotted);
    if (!title.isEmpty())
        return title;
    LOG4CPLUS_DEBUG(logger, "resultdisplayname was empty, setting resultname instead");
    return Latin1::toQString(plotted.resultName);
}

bool LoggingWindow::followKinds(const CJob &job)
{
    QString id;
    bool changed = false;
    for (CJobResultPair &pair : m_filter) {
        for (const CJobResult &result : qAsConst(job.results)) {
            // Only a result with the column's name that the column's current result does not take
            // counts; a result it takes leaves the column as it is.
            if (result.name != pair.resultName || ResultKind::takes(pair.result, result))
                continue;
            // The job's identity is computed once per call, and only when a candidate appears.
            if (id.isNull())
                id = m_identity.of(job);
            // This column belongs to another job, so the search for it ends and the next column is
            // tried.
            if (m_identity.of(pair.job) != id)
                break;
            LOG4CPLUS_INFO_FMT(logger, "%s now comes as %s [%s]", result.name.c_str(), result.displayName.c_str(),
                               result.unit.c_str());
            // The title is taken from a copy that carries the new display name. In Original mode
            // the column then reads the new name; the other modes work from the unchanged result
            // name.
            CJobResultPair plotted = pair;
            plotted.resultDisplayName = result.displayName;
            pair.resultDisplayName = Latin1::toStd(titleOf(plotted));
            pair.result = result;
            changed = true;
            break;
        }
    }
    if (!changed)
        return false;
    // The logger's filter is rebuilt from m_filter, so both keep the same columns in the same
    // order.
    m_dataLogger->clearFilter();
    for (const CJobResultPair &pair : qAsConst(m_filter))
        m_dataLogger->addToFilter(pair);
    fillParameterList();
    return true;
}

QStringList LoggingWindow::entryTexts() const
{
    QList<QPair<QString, CJob>> entries;
    QStringList results;
    for (const CJobResultPair &pair : qAsConst(m_filter)) {
        // The titles are the logger's own, so the lists read like the file's header.
        entries << qMakePair(DataLogger::columnTitle(pair), pair.job);
        results << Latin1::toQString(pair.resultName);
    }
    // Two results of one job titled alike by their result names, as the
    // logs read them back.
    const QStringList parted = JobIdentity::partResults(entries, results);
    // Callers index the result by position in m_filter, so it holds one text per column, in that
    // order.
    for (int i = 0; i < entries.size(); ++i)
        entries[i].first = parted.at(i);
    return JobIdentity::distinctTexts(entries);
}

void LoggingWindow::fillParameterList()
{
    ui->listResultNames->clear();
    const QStringList texts = entryTexts();
    for (int i = 0; i < m_filter.size(); ++i) {
        auto *item = new QListWidgetItem(texts.at(i), ui->listResultNames);
        // Each item keeps its pair. on_btnExec_clicked takes an empty list to mean that nothing is
        // selected.
        item->setData(Qt::UserRole, QVariant::fromValue(m_filter.at(i)));
    }
}

void LoggingWindow::plotWidgetStatusChanged(int, CJob job, QString result)
{
    LOG4CPLUS_DEBUG_FMT(logger, "Logwnd: job %s result: %s", KELVO_QS(job.getDisplayName()), KELVO_QS(result));
    // Both arguments only reach the log: every change rebuilds all columns.
    logColumnsChanged();
}

void LoggingWindow::onPlotWindowGone()
{
    logColumnsChanged();
}

void LoggingWindow::on_cmdParamDisplay_activated(int)
{
    logColumnsChanged();
}

void LoggingWindow::logColumnsChanged()
{
    // The rebuild comes first, because each step that follows reads m_filter.
    createSaveFilter();
    fillParameterList();
    // The sync and rule lists offer what is logged now, not what was when
    // their tab was last opened.
    refreshSyncJobs();
    refreshRuleJobs();
    // While a file is open, the label then shows 0 values if no column is left.
    if (logging)
        showSaving();
}

// ---------------------------------------------------------------- start and stop

bool LoggingWindow::ruleBound(QLineEdit *field, const QString &fieldName, double *value)
{
    // An empty field yields 0, so a rule with both fields empty keeps its bounds at 0 and 0.
    QString text = field->text().trimmed();
    if (text.isEmpty()) {
        *value = 0.0;
        return true;
    }
    // A decimal comma is taken too; "nan" and "inf" are no bounds.
    bool ok = false;
    *value = NumberText::toDouble(text, &ok, NumberText::PointOrComma);
    if (!ok)
        showMessage(QStringLiteral("%1 \"%2\" is not a number: the rule cannot start.")
                        .arg(fieldName, field->text()));
    return ok;
}

void LoggingWindow::on_btnExec_clicked()
{
    // While logging, the button only asks for a stop; logFileStopped later resets the button and
    // the flag.
    if (logging) {
        m_dataLogger->stopLog();
        return;
    }
    if (ui->listResultNames->count() == 0) {
        showMessage(QStringLiteral("No results selected !"));
        return;
    }
    const QChar decimal = ui->chkComma->isChecked() ? QLatin1Char(',') : QLatin1Char('.');
    QChar separator;
    // Data outside 0 to 2 leaves the separator null, and the logger then keeps the separator it
    // has.
    switch (ui->cmbCSVSep->currentData().toInt()) {
    case 0:
        separator = QLatin1Char(';');
        break;
    case 1:
        separator = QLatin1Char(',');
        break;
    case 2:
        separator = QLatin1Char('\t');
        break;
    default:
        break;
    }
    // The logger would write "." instead: refused, so that the user's choice is not silently changed.
    if (!separator.isNull() && DataLogger::decimalFor(decimal, separator) != decimal) {
        showMessage(QStringLiteral("The decimal comma cannot be used with the \"Comma\" column separator: "
                                   "the lines could not be split back into their columns. "
                                   "Choose another separator or the decimal point."));
        return;
    }
    double minimum = 0.0;
    double maximum = 0.0;
    // The bounds are read only for an enabled rule. A bad minimum stops at the first field, so one
    // message is shown and the maximum is not read.
    if (ui->chkRuleEnable->isChecked()
        && (!ruleBound(ui->txtMin, ui->label_5->text(), &minimum)
            || !ruleBound(ui->txtMax, ui->label_6->text(), &maximum)))
        return;

    // A failure from the last run is cleared here, and the label loses its red but keeps its text
    // until the start is confirmed.
    m_failure.clear();
    showFileState(ui->labelFileName->text(), false);

    m_dataLogger->setDecimalSeparator(decimal);
    m_dataLogger->setMarkerColumn(ui->chkMarker->isChecked());
    if (!separator.isNull())
        m_dataLogger->setSeparator(separator);
    m_dataLogger->setFillColumns(ui->chkFillCols->isChecked());
    m_dataLogger->setTimeFormat(ui->cmdTimeFormat->currentData().toInt());
    m_dataLogger->setLogPath(ui->txtLogFIle->text());
    m_dataLogger->setFilePrefix(ui->cmbPrefix->currentText());

    // Rebuilt at start so the file takes the plots as they are now, not as they were at the last
    // change signal.
    createSaveFilter();
    // A rule over a value that is not logged would never see it: the file
    // would be written without the condition the user set.
    if (ui->chkRuleEnable->isChecked() && !ruleValueLogged()) {
        showMessage(QStringLiteral("The rule watches no logged value: choose one on \"Rules\"."));
        return;
    }

    // The sync jobs are the ones the user moved into the selected list, each read from its JobRole
    // data.
    m_dataLogger->clearSyncJobs();
    for (int i = 0; i < ui->listSelectedSyncJobs->count(); ++i) {
        const CJob job = ui->listSelectedSyncJobs->item(i)->data(JobRole).value<CJob>();
        qDebug() << "SYNCJOBS:" << job.getDisplayName() << job.ecuName.c_str();
        m_dataLogger->addSyncJob(job);
    }

    if (ui->chkRuleEnable->isChecked()) {
        const QVariant data = ui->cmbJobs->currentData();
        if (data.canConvert<CJobResultPair>()) {
            const CJobResultPair pair = data.value<CJobResultPair>();
            LoggingRule rule;
            rule.active = true;
            rule.watch(pair);
            rule.lower.value = minimum;
            // The watched value must be above the minimum and below the maximum; empty fields make
            // both bounds 0.
            rule.lower.type = RuleCondition::Larger;
            rule.upper.value = maximum;
            rule.upper.type = RuleCondition::Smaller;
            m_dataLogger->setRule(rule);
        }
    } else {
        // Without a rule, any rule left over from an earlier start is cleared.
        m_dataLogger->setRule(LoggingRule());
    }
    // The window learns the outcome only from the queued logFileStarted or logFileError.
    m_dataLogger->startLog(QString());
}

bool LoggingWindow::ruleValueLogged() const
{
    const QVariant data = ui->cmbJobs->currentData();
    if (!data.canConvert<CJobResultPair>())
        return false;
    const CJobResultPair watched = data.value<CJobResultPair>();
    const QString job = m_identity.of(watched.job);
    // The match uses the result name and the job's identity, not the title, so a column renamed by
    // followKinds or by the title mode still counts.
    for (const CJobResultPair &pair : m_filter)
        if (pair.resultName == watched.resultName && m_identity.of(pair.job) == job)
            return true;
    return false;
}

void LoggingWindow::showFileState(const QString &text, bool failed)
{
    ui->labelFileName->setText(text);
    ReadableColour::setTextColour(ui->labelFileName, failed ? failureColour : QColor());
}

void LoggingWindow::logFileStarted(const QString &file)
{
    LOG4CPLUS_DEBUG_FMT(logger, "log started:%s", KELVO_QS(file));
    logging = true;
    ui->btnExec->setText(QStringLiteral("Stop"));
    // The column count is taken from the logger at the start, so the label keeps the count the
    // file began with even while m_filter changes later.
    m_fileColumns = m_dataLogger->filterCount();
    m_file = file;
    showSaving();
}

void LoggingWindow::showSaving()
{
    // The values the file takes now: none while no result is chosen (it
    // gets no lines then); once columns come again the file goes on, or a
    // new one starts and says so.
    const int values = m_filter.isEmpty() ? 0 : m_fileColumns;
    QString text = QStringLiteral("Saving %1 values to %2").arg(values).arg(m_file);
    if (!m_failure.isEmpty())
        text += QLatin1Char('\n') + m_failure;
    showFileState(text, !m_failure.isEmpty());
}

void LoggingWindow::logFileStopped(const QString &file)
{
    LOG4CPLUS_DEBUG_FMT(logger, "log stopped:%s", KELVO_QS(file));
    logging = false;
    ui->btnExec->setText(QStringLiteral("Start"));
    // A failure seen during the run replaces the file name in the final text and keeps the label
    // red.
    if (m_failure.isEmpty())
        showFileState(QStringLiteral("Saved:") + file, false);
    else
        showFileState(QStringLiteral("Stopped: ") + m_failure, true);
}

void LoggingWindow::logFileError(const QString &message)
{
    LOG4CPLUS_ERROR_FMT(logger, "%s", KELVO_QS(message));
    // The message stays until the next start clears it at the Start click.
    m_failure = message;
    if (logging)
        showSaving();
    else
        showFileState(message, true);
    // Each error is also shown in a warning box of its own.
    showMessage(message);
}

void LoggingWindow::showMessage(const QString &text)
{
    // Not modal: the jobs keep coming and the log keeps its pace meanwhile.
    auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    // The box deletes itself when closed, and with this window as its parent it also goes with the
    // window.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void LoggingWindow::onJobFinished(CJob job, int result)
{
    Q_UNUSED(result);
    // An armed rule watches the jobs also while no file is open.
    if (!logging && !m_dataLogger->isRuleActive())
        return;
    // Ahead of the job: its values of a new kind start the new file.
    followKinds(job);
    // The call is made by name and queued, so handleData must be invokable and CJob must be a
    // registered metatype for Q_ARG to carry it across threads.
    QMetaObject::invokeMethod(m_dataLogger, "handleData", Qt::QueuedConnection, Q_ARG(CJob, job));
}

void LoggingWindow::updateLinesCount()
{
    const int lines = m_dataLogger->lineCount();
    LOG4CPLUS_TRACE_FMT(logger, "linesCount: %d", lines);
    ui->labelLinesCount->setText(QString::number(lines));
}

void LoggingWindow::keyPressEvent(QKeyEvent *event)
{
    // Both Return and the keypad Enter set a marker. The event is accepted so that it goes no
    // further, and every other key goes to QWidget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        LOG4CPLUS_DEBUG(logger, "keyPressEvent: marker");
        emit markerEvent();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LoggingWindow::closeEvent(QCloseEvent *event)
{
    saveSettings();
    // The flag drops at once, without waiting for the queued logFileStopped.
    logging = false;
    // Disarmed first: no rule may open a file after the window closed.
    m_dataLogger->setRule(LoggingRule());
    // The stop is asked for only after the rule is cleared.
    m_dataLogger->stopLog();
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- tabs and lists

void LoggingWindow::on_tabWidget_currentChanged(int index)
{
    QWidget *tab = ui->tabWidget->widget(index);
    qDebug() << "tab selected:" << ui->tabWidget->tabText(index) << "index:" << index;
    // The lists of a tab are rebuilt only when the tab is shown, or when the columns change.
    if (tab == ui->tabSync)
        refreshSyncJobs();
    else if (tab == ui->tabRules)
        refreshRuleJobs();
}

void LoggingWindow::refreshSyncJobs()
{
    // One entry per job: two ECUs' jobs of one name are two entries.
    QSet<QString> selected;
    // The selected ids are gathered before anything is cleared. The selected list is never
    // rebuilt, so a job the user chose stays there even when it is no longer logged.
    for (int i = 0; i < ui->listSelectedSyncJobs->count(); ++i)
        selected.insert(m_identity.of(ui->listSelectedSyncJobs->item(i)->data(JobRole).value<CJob>()));
    ui->listSyncJobs->clear();
    QSet<QString> listed;
    for (const CJobResultPair &pair : qAsConst(m_filter)) {
        const QString id = m_identity.of(pair.job);
        // One entry per job identity; a job that is already selected is not offered again.
        if (listed.contains(id) || selected.contains(id))
            continue;
        listed.insert(id);
        auto *item = new QListWidgetItem;
        item->setData(Qt::UserRole, pair.job.getDisplayName());
        item->setData(JobRole, QVariant::fromValue(pair.job));
        // Inserting at row 0 reverses the order: for columns of jobs A then B, the list shows B
        // above A.
        ui->listSyncJobs->insertItem(0, item);
    }
    // Titles (the display name where a job has none), told apart by ECU
    // where two jobs share one; over both lists, as items move between them.
    QList<QListWidgetItem *> items;
    QList<QPair<QString, CJob>> entries;
    for (QListWidget *list : {ui->listSyncJobs, ui->listSelectedSyncJobs}) {
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            const CJob job = item->data(JobRole).value<CJob>();
            const QString name = job.getDisplayName();
            items << item;
            // An entry is titled by the job title, or by the display name where the job has none.
            entries << qMakePair(job.jobTitle.empty() ? name : Latin1::toQString(job.jobTitle), job);
        }
    }
    const QStringList texts = JobIdentity::distinctTexts(entries);
    for (int i = 0; i < items.size(); ++i) {
        items[i]->setText(texts.at(i));
        // When distinctTexts kept the title as it was, the tooltip is the display name; otherwise
        // the tooltip also names the ECU, for example "name (ecu)".
        items[i]->setToolTip(texts.at(i) == entries.at(i).first
                                 ? entries.at(i).second.getDisplayName()
                                 : QStringLiteral("%1 (%2)").arg(entries.at(i).second.getDisplayName(),
                                                                 Latin1::toQString(entries.at(i).second.ecuName)));
    }
}

void LoggingWindow::refreshRuleJobs()
{
    // The current choice is read before the box is cleared.
    const QVariant chosen = ui->cmbJobs->currentData();
    // This tells the first filling apart from a refill.
    const bool offeredBefore = ui->cmbJobs->count() > 0;
    ui->cmbJobs->clear();
    const QStringList texts = entryTexts();
    for (int i = 0; i < m_filter.size(); ++i)
        ui->cmbJobs->insertItem(0, texts.at(i), QVariant::fromValue(m_filter.at(i)));
    // The value watched so far stays chosen while it is still logged: that
    // result of that ECU's job, not the one of the same name on another ECU.
    if (chosen.canConvert<CJobResultPair>()) {
        const CJobResultPair was = chosen.value<CJobResultPair>();
        const QString wasJob = m_identity.of(was.job);
        for (int i = 0; i < ui->cmbJobs->count(); ++i) {
            const CJobResultPair pair = ui->cmbJobs->itemData(i).value<CJobResultPair>();
            if (pair.resultName == was.resultName && m_identity.of(pair.job) == wasJob) {
                ui->cmbJobs->setCurrentIndex(i);
                return;
            }
        }
        // No longer logged: no other value takes its place unseen.
        ui->cmbJobs->setCurrentIndex(-1);
    } else {
        // The first value offered is chosen; a choice lost stays open.
        ui->cmbJobs->setCurrentIndex(offeredBefore ? -1 : 0);
    }
}

void LoggingWindow::on_listSyncJobs_itemClicked(QListWidgetItem *item)
{
    // takeItem removes the item with its data intact; it gives null if the item is not in this
    // list.
    QListWidgetItem *taken = ui->listSyncJobs->takeItem(ui->listSyncJobs->row(item));
    if (taken)
        ui->listSelectedSyncJobs->insertItem(0, taken);
}

void LoggingWindow::on_listSelectedSyncJobs_itemClicked(QListWidgetItem *item)
{
    QListWidgetItem *taken = ui->listSelectedSyncJobs->takeItem(ui->listSelectedSyncJobs->row(item));
    if (taken)
        ui->listSyncJobs->insertItem(0, taken);
}

void LoggingWindow::on_pushButton_2_clicked()
{
    // The dialog opens at the current folder. On cancel it returns an empty string, and the field
    // is left unchanged.
    const QString dir = QFileDialog::getExistingDirectory(this, QString(), ui->txtLogFIle->text());
    if (!dir.isEmpty())
        ui->txtLogFIle->setText(QDir::toNativeSeparators(dir));
}

// ---------------------------------------------------------------- result table and presets

void LoggingWindow::jobsChanged()
{
    const QList<CJob> jobs = GlobalJobReceiver::instance()->jobs();
    qDebug() << " LoggingWnd: jobsChanged, jobs count=" << jobs.size();
    // After the refill the table is ticked again from the preset, which unchecks every row first,
    // so ticks set by hand outside the preset are cleared.
    ui->tableView->fill(jobs);
    on_cmbPreset_activated(ui->cmbPreset->currentText());
}

void LoggingWindow::onQueueStatusChanged(int)
{
    // The status is only logged here.
    LOG4CPLUS_DEBUG(logger, "onQueueStatusChanged()");
}

void LoggingWindow::on_txtFilter_textChanged(const QString &text)
{
    ui->tableView->setFilterText(text);
}

void LoggingWindow::fillPresetList()
{
    DataLoggerSet set;
    set.readFile();
    // The text shown is restored after the refill, so a name that is typed or loaded survives.
    const QString current = ui->cmbPreset->currentText();
    ui->cmbPreset->clear();
    ui->cmbPreset->addItems(set.presetNames());
    ui->cmbPreset->setCurrentText(current);
}

void LoggingWindow::on_cmbPreset_activated(const QString &name)
{
    LOG4CPLUS_DEBUG_FMT(logger, "preset activated %s", KELVO_QS(name));
    DataLoggerSet set;
    set.readFile();
    QVariantList rows;
    // The rows are built in table order, so the indexes that rowsToTick returns address the table
    // directly.
    for (const LoggingResultTableView::Row &row : ui->tableView->rows())
        rows << DataLoggerSet::entry(row.ecu, row.job, row.result);
    ui->tableView->uncheckAll();
    for (int row : set.rowsToTick(name, rows))
        ui->tableView->setChecked(row, true);
}

void LoggingWindow::on_pushButton_3_clicked()
{
    handleLoggerSetSaveAction();
}

void LoggingWindow::handleLoggerSetSaveAction()
{
    const QString name = ui->cmbPreset->currentText().trimmed();
    if (name.isEmpty()) {
        showMessage(QStringLiteral("Type a name for the preset first."));
        return;
    }
    DataLoggerSet set;
    QString error;
    // A file that reads as Invalid is not overwritten with only this preset.
    if (set.readFile(&error) == DataLoggerSet::Invalid) {
        showMessage(error + QStringLiteral("\nThe preset was not saved."));
        return;
    }
    QVariantList entries;
    // Only checked rows that are visible under the filter text go into the preset.
    for (const LoggingResultTableView::Row &row : ui->tableView->checkedShownRows())
        entries << DataLoggerSet::entry(row.ecu, row.job, row.result);
    set.insertPreset(name, entries);
    if (!set.writeFile(&error)) {
        showMessage(error);
        return;
    }
    qDebug() << "preset name:" << name;
    // The list is refreshed from the written file, and then the saved name is shown.
    fillPresetList();
    ui->cmbPreset->setCurrentText(name);
}

void LoggingWindow::on_btnPresetDel_clicked()
{
    const QString name = ui->cmbPreset->currentText();
    qDebug() << "del preset: " << name;
    DataLoggerSet set;
    QString error;
    if (set.readFile(&error) == DataLoggerSet::Invalid) {
        showMessage(error + QStringLiteral("\nThe preset was not deleted."));
        return;
    }
    qDebug() << "removed: " << set.removePreset(name);
    if (!set.writeFile(&error)) {
        showMessage(error);
        return;
    }
    // The text is cleared before the refill, so that fillPresetList cannot bring back the deleted
    // name.
    ui->cmbPreset->setCurrentText(QString());
    fillPresetList();
    if (ui->cmbPreset->count() > 0)
        ui->cmbPreset->setCurrentIndex(0);
    // The table is ticked again from whichever preset is now shown.
    on_cmbPreset_activated(ui->cmbPreset->currentText());
}

// ---------------------------------------------------------------- settings

void LoggingWindow::loadSettings()
{
    auto settings = KelvoSettings::open();
    // The default 1 chooses "Time in seconds" and "Comma" when nothing valid is stored.
    ui->cmdTimeFormat->setCurrentIndex(
        storedIndex(*settings, QStringLiteral("logging/timeformat"), 1, ui->cmdTimeFormat->count()));
    ui->cmbCSVSep->setCurrentIndex(
        storedIndex(*settings, QStringLiteral("logging/CSVSeparator"), 1, ui->cmbCSVSep->count()));

    QString path = storedText(*settings, QStringLiteral("logging/logfilepath"));
    // A stored folder that no longer exists falls back to the current working directory.
    if (!QDir(path).exists()) {
        qDebug() << path << "does not exist";
        path = QDir::toNativeSeparators(QDir::currentPath());
    }
    ui->txtLogFIle->setText(path);

    const QString prefixes = storedText(*settings, QStringLiteral("logging/logfileprefix"));
    if (!prefixes.isEmpty())
        ui->cmbPrefix->addItems(prefixes.split(QLatin1Char(',')));

    const QString preset = settings->value(QStringLiteral("logging/preset")).toString();
    qDebug() << "preset=" << preset;
    // Only the text is set here; the constructor applies the preset afterwards.
    ui->cmbPreset->setCurrentText(preset);
    // This fills the list from the m_filter that createSaveFilter built earlier.
    fillParameterList();
}

void LoggingWindow::saveSettings()
{
    auto settings = KelvoSettings::open();
    // Indexes are stored, and storedIndex checks them against the boxes when they are read back.
    settings->setValue(QStringLiteral("logging/timeformat"), ui->cmdTimeFormat->currentIndex());
    settings->setValue(QStringLiteral("logging/CSVSeparator"), ui->cmbCSVSep->currentIndex());
    settings->setValue(QStringLiteral("logging/logfilepath"), ui->txtLogFIle->text());
    QStringList prefixes;
    for (int i = 0; i < ui->cmbPrefix->count(); ++i)
        prefixes << ui->cmbPrefix->itemText(i);
    // A prefix typed but not entered is the one in use: kept, and first.
    const QString typed = ui->cmbPrefix->currentText();
    if (!typed.isEmpty() && !prefixes.contains(typed))
        prefixes.prepend(typed);
    // Joined with commas; storedText rejoins the value if the INI file reads it back as a list.
    settings->setValue(QStringLiteral("logging/logfileprefix"), prefixes.join(QLatin1Char(',')));
    settings->setValue(QStringLiteral("logging/preset"), ui->cmbPreset->currentText());
}
