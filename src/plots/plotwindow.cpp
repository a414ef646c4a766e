#include "plotwindow.h"
#include "pngfile.h"
#include "ui_plotwindow.h"

#include "customqwtcurve.h"
#include "customqwtcurvedata.h"
#include "frameclock.h"
#include "gaugecontainer.h"
#include "gaugedefmanager.h"
#include "gaugelist.h"
#include "globaljobreceiver.h"
#include "jobargumentdialog.h"
#include "jobqueue.h"
#include "kelvolog.h"
#include "kelvosettings.h"
#include "exactnumber.h"
#include "latin1.h"
#include "mdihost.h"
#include "plotwidget.h"
#include "plotwidgetcontainer.h"
#include "plotwindowtitles.h"
#include "resulttableview.h"
#include "safefile.h"
#include "tablecolumns.h"
#include "translationmgr.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaMethod>
#include <QMutexLocker>
#include <QPixmap>
#include <QRegExp>
#include <QSizeGrip>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyle>
#include <QTextStream>
#include <QTime>

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace {
// An export error stays in the status line this long.
const qint64 ExportErrorHoldMs = 5000;

int clampToInt(qint64 v)
{
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(v);
}

} // namespace

PlotWindow::PlotWindow(CJob job, QWidget *parent)
    : QWidget(parent)
    , m_job(job)
    , ui(new Ui::PlotWindow)
    , logger(KelvoLog::get("plotwindow"))
{
    LOG4CPLUS_DEBUG(logger, ">plotWindow");
    // The manager outlives every window: it must never become a window's child.
    m_translations = TranslationMgr::instance();

    QString storedRate;
    {
        auto settings = KelvoSettings::open();
        storedRate = settings->value("graph/FPS").toString();
        m_threads = settings->value("graph/threads", false).toBool();
    }

    m_resizeTimer.setSingleShot(true);
    connect(&m_resizeTimer, &QTimer::timeout, this, &PlotWindow::resizeDone);
    connect(&m_refreshTimer, &QTimer::timeout, this, &PlotWindow::timerTimeout);
    connect(FrameClock::instance(), &FrameClock::frame, this, &PlotWindow::onFrame);
    m_valueTimer.setSingleShot(true);
    connect(&m_valueTimer, &QTimer::timeout, FrameClock::instance(), &FrameClock::request);
    connect(GlobalJobReceiver::instance(), &GlobalJobReceiver::listing, this, &PlotWindow::refreshRegistryEntry,
            Qt::DirectConnection);
    m_refreshTimer.setInterval(500);
    m_paused = false;
    m_started = false;
    m_realtime = false;

    ui->setupUi(this);
    // The form's placeholders would read as a status and figures that no
    // job ever gave: the labels stay empty until something is known.
    for (QLabel *l : {ui->errorStatus, ui->lblJobTime, ui->lblReadyWait, ui->lblUI, ui->lblThroughPut})
        l->clear();
    ui->splitter->setStretchFactor(1, 7);
    ui->splitter->setStretchFactor(0, 3);
    // The first layout splits by the same shares; the user's drag then rules.
    ui->splitter->setSizes({3000, 7000});
    connect(ui->splitter, &QSplitter::splitterMoved, this, [this] { m_splitterMoved = true; });
    PlotWindowTitles::add(this);

    // Filling the combo selects "Realtime" and runs its slot once.
    ui->cmbRefreshRate->addItem("Realtime", 1);
    ui->cmbRefreshRate->addItem("2Hz", 2);
    ui->cmbRefreshRate->addItem("5Hz", 5);
    ui->cmbRefreshRate->addItem("10Hz", 10);
    ui->cmbRefreshRate->addItem("20Hz", 20);
    ui->cmbRefreshRate->addItem("50Hz", 50);
    applyStoredRate(storedRate);

    m_messageCount = 0;
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &PlotWindow::contextMenu);
    m_decimalPoint = QLocale::system().decimalPoint();

    // Enabled once a main window is there to hold the gauge screen.
    ui->btnGauge->setEnabled(false);
    // Enabled by connectNotify once somebody answers them.
    ui->btnMultiCurve->setEnabled(false);
    ui->btnDataLog->setEnabled(false);

    ResultTableModel *model = ui->tableView->tableModel();
    connect(model, &ResultTableModel::itemChecked, this, &PlotWindow::onItemChecked,
            Qt::DirectConnection);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(model);
    m_proxy->setFilterKeyColumn(0);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->setFilterRegExp(ui->txtFilter->text());
    ui->tableView->setModel(m_proxy);
    ui->tableView->horizontalHeader()->setStretchLastSection(true);
    connect(&m_columnTimer, &QTimer::timeout, this, &PlotWindow::resizeTimerFunc);
    m_startTime = 0;
    LOG4CPLUS_DEBUG(logger, "<plotWindow");
}

PlotWindow::~PlotWindow()
{
    LOG4CPLUS_DEBUG(logger, "~PlotWindow");
    PlotWindowTitles::remove(this);
    m_refreshTimer.stop();
    m_resizeTimer.stop();
    m_columnTimer.stop();
    if (m_registered)
        GlobalJobReceiver::instance()->removeJob(m_job);
    // The view (and its model) goes with the form's widgets; the proxy must
    // not outlive its source in the view.
    ui->tableView->setModel(ui->tableView->tableModel());
    delete ui;
}

QString PlotWindow::jobTitleText() const
{
    if (!m_job.jobTitle.empty())
        return Latin1::toQString(m_job.jobTitle);
    return m_job.getDisplayName();
}

QString PlotWindow::titleText() const
{
    return PlotWindowTitles::of(this);
}

bool PlotWindow::jobIsMine(const CJob &job) const
{
    return PlotWidgetData::sameJob(job, m_job);
}

// ---------------------------------------------------------------- refresh rate

void PlotWindow::applyStoredRate(const QString &stored)
{
    const QString text = stored.trimmed();
    // Nothing stored: realtime, with the timer stopped by the combo's slot
    // (no status line) until a rate is chosen.
    if (text.isEmpty())
        return;
    if (text.toLower() == QLatin1String("realtime")) {
        m_refreshTimer.start(); // status line only
        return;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        // Not a rate at all: as if nothing were stored.
        LOG4CPLUS_WARN_FMT(logger, "graph/FPS '%s' is not a rate, using realtime", KELVO_QS(text));
        return;
    }
    if (value == std::floor(value) && value >= 1 && value < 1000) {
        const int rate = int(value);
        const int index = ui->cmbRefreshRate->findData(rate);
        if (index == 0) {
            // 1 is the data of "Realtime": realtime, status line every second.
            m_refreshTimer.start(1000 / rate);
            return;
        }
        if (index > 0) {
            m_refreshTimer.setInterval(1000 / rate);
            ui->cmbRefreshRate->setCurrentIndex(index);
            return;
        }
    }
    // A number the window does not offer (0, 7, 2.5, negative, 1000 and
    // more): stay in realtime mode, as with "realtime".
    LOG4CPLUS_WARN_FMT(logger, "graph/FPS '%s' is no offered rate, using realtime",
                       KELVO_QS(text));
    m_refreshTimer.start(500);
}

void PlotWindow::on_cmbRefreshRate_currentIndexChanged(int index)
{
    const int fps = index >= 0 ? ui->cmbRefreshRate->itemData(index).toInt() : 0;
    qDebug() << "fps:" << fps;
    auto settings = KelvoSettings::open();
    if (index <= 0 || fps <= 1) {
        m_realtime = true;
        m_refreshTimer.stop();
        settings->setValue("graph/FPS", "realtime");
        askForWaitingValues();
        return;
    }
    m_realtime = false;
    m_refreshTimer.start(qMax(1, 1000 / fps));
    settings->setValue("graph/FPS", fps);
}

// ---------------------------------------------------------------- job intake

void PlotWindow::onJobFinished(CJob job, int result)
{
    LOG4CPLUS_DEBUG_FMT(logger, ">jobFinished,job:%s,result:%d,lastExec:%lld",
                        KELVO_QS(job.getDisplayName()), result, (long long)job.timeStamp);
    if (!jobIsMine(job))
        return;
    // A device goes on sending while its window is paused: the window stands
    // still, as an ECU's does once its job is out of the queue. A loss of its
    // port still shows.
    if (m_paused && result == 0 && !runsInQueue())
        return;
    // A good run that brings no result at all (an Innovate chain started
    // again in its window, before it has named its devices) has nothing to
    // show: the table, the ticks, the curves and the Data Logger's entry
    // stay as they are.
    if (result == 0 && job.getResultCount() == 0 && ui->tableView->rowCount() > 0)
        return;
    // The entry is made with the first run and brought up to date when the
    // registry is listed (the Data Logger's table reads its values there) or
    // the rows change, which its listers hear.
    if (!m_registered) {
        GlobalJobReceiver::instance()->addJob(job);
        m_registered = true;
    }
    // The last good job is kept apart only when a failure takes its place:
    // a copy with every job would cost more than the job's own intake.
    if (result != 0 && m_lastResult == 0 && m_hasGoodJob)
        m_lastGoodJob = m_lastJob;
    m_lastJob = job;
    m_lastResult = result;
    ++m_messageCount;
    if (result != 0) {
        // A failed source sends nothing more until it is started again: its
        // rate is 0 now, not an average that fades.
        m_started = false;
        m_sourceOpen = false;
        m_sourceClosed = false;
        m_arrivals.clear();
        ui->lblThroughPut->setText(QString::asprintf("%8.1f msg / sec", 0.0));
        if (!job.errorText.empty())
            ui->errorStatus->setText("  Error: " + Latin1::toQString(job.errorText));
        // The readings end here: the last good job's values, if they have
        // not reached the cells yet, still come when their time does.
        askForWaitingValues();
        return;
    }
    m_hasGoodJob = true;
    // Readings that were on their way when the user disconnected the source
    // still show; its port is closed all the same, and its rate is 0.
    if (!m_sourceClosed) {
        if (!m_started) {
            m_rateClock.start();
            m_rateStartWall = QDateTime::currentMSecsSinceEpoch();
            m_started = true;
        }
        const qint64 arrived = m_rateClock.elapsed();
        while (!m_arrivals.empty() && m_arrivals.front() < arrived - RateSpanMs)
            m_arrivals.pop_front();
        m_arrivals.push_back(arrived);
        setStatusOk();
    }
    const int count = job.getResultCount();
    // A run that brings fewer results (a reply that ended early) keeps every
    // row: its results show no value for it. Only results the rows lack
    // (the first run, a source that names its results anew) rebuild them.
    if (!rowsInOrder(job) && rowsOf(job).contains(-1)) {
        createTableItems(job);
        updateResultsTableWithJob(job, false);
        m_columnTimer.start(500);
        GlobalJobReceiver::instance()->addJob(registryJob(job));
    }
    for (int i = 0; i < count; ++i) {
        // Read in place: a copy would cost about 1 KB per result and job.
        const CJobResult &res = job.resultAt(i);
        PlotWidgetContainer *container = m_plots.value(Latin1::toQString(res.name), nullptr);
        if (container)
            container->plotWidget()->onJobResultUpdated(res, job, result);
    }
    m_valuesWaiting = true;
    // Realtime shows every job with the next display frame: painting per
    // job would paint the table and the plots many times within one frame.
    if (m_realtime) {
        m_framePending = true;
        FrameClock::instance()->request();
    }
    LOG4CPLUS_DEBUG_FMT(logger, "<jobFinished,job:%s,result:%d", KELVO_QS(job.getDisplayName()),
                        result);
}

void PlotWindow::setStatusOk()
{
    if (m_paused)
        return;
    if (m_exportErrorClock.isValid() && m_exportErrorClock.elapsed() < ExportErrorHoldMs)
        return;
    if (m_sourceClosed) {
        ui->errorStatus->setText(m_sourcePort.isEmpty()
                                     ? QStringLiteral("Status: disconnected")
                                     : QStringLiteral("Status: disconnected from ") + m_sourcePort);
        return;
    }
    if (!m_sourceNotice.isEmpty()) {
        ui->errorStatus->setText("  Error: " + m_sourceNotice);
        return;
    }
    // Open, but no reading yet.
    if (m_sourceOpen && !m_started) {
        ui->errorStatus->setText(m_sourcePort.isEmpty() ? QStringLiteral("Status: connected")
                                                        : QStringLiteral("Status: connected to ") + m_sourcePort);
        return;
    }
    ui->errorStatus->setText("Status: OK");
}

void PlotWindow::setSourceNotice(const QString &text)
{
    m_sourceNotice = text;
    // A failed job's message stays until the next job or until the port
    // opens again; before either there is nothing to call OK.
    if (!m_sourceOpen && (m_lastResult != 0 || (text.isEmpty() && m_messageCount == 0)))
        return;
    setStatusOk();
}

void PlotWindow::setSourceOpen(const QString &port)
{
    LOG4CPLUS_INFO_FMT(logger, "%s: port %s open", KELVO_QS(titleText()), KELVO_QS(port));
    m_sourceOpen = true;
    m_sourceClosed = false;
    m_sourcePort = port;
    setStatusOk();
}

void PlotWindow::setSourceClosed(const QString &port)
{
    if (!port.isEmpty())
        m_sourcePort = port;
    LOG4CPLUS_INFO_FMT(logger, "%s: disconnected from %s", KELVO_QS(titleText()), KELVO_QS(m_sourcePort));
    m_sourceClosed = true;
    m_sourceOpen = false;
    m_started = false;
    m_arrivals.clear();
    ui->lblThroughPut->setText(QString::asprintf("%8.1f msg / sec", 0.0));
    setStatusOk();
    // The last reading reaches the cells, as when a port is lost.
    askForWaitingValues();
}

void PlotWindow::timerTimeout()
{
    if (m_messageCount == 0)
        return;
    if (m_messageCount > 1)
        ui->lblThroughPut->setText(QString::asprintf("%8.1f msg / sec", messagesPerSecond()));
    updateStatusLabels(m_lastJob);
    // Only fills the table and draws: the values reached the plots when the
    // job came in, and handing them again would add duplicate points. After
    // a failure the cells keep the values of the last good job, which may
    // have come after the last tick.
    if (!m_realtime && m_hasGoodJob) {
        m_valuesWaiting = false;
        updateResultsTableWithJob(shownJob(), true);
    }
}

void PlotWindow::onFrame()
{
    if (!m_framePending)
        return;
    if (!m_realtime) {
        m_framePending = false;
        return;
    }
    if (m_resizing) {
        // The table follows once the resize is over.
        drawFirstCurves();
        return;
    }
    m_framePending = false;
    if (!m_valuesWaiting) {
        drawFirstCurves();
        return;
    }
    // The curves move with every frame; the value cells, whose texts cost a
    // layout and a paint each time they change, follow at the pace a person
    // reads numbers (twice a second, as the status line). The last value
    // always comes, also when a failure follows it.
    const qint64 since = m_valueClock.isValid() ? m_valueClock.elapsed() : qint64(ValueRefreshMs);
    if (since < ValueRefreshMs) {
        // Newer jobs ask for frames themselves; the last one is written
        // when its time comes. The clock is read once: drawing takes its
        // time, and a second reading could leave no time, or less than none.
        if (!m_valueTimer.isActive())
            m_valueTimer.start(int(ValueRefreshMs - since));
        m_framePending = true;
        drawFirstCurves();
        return;
    }
    writeWaitingValues();
}

void PlotWindow::askForWaitingValues()
{
    if (!m_realtime || !m_valuesWaiting)
        return;
    m_framePending = true;
    FrameClock::instance()->request();
}

void PlotWindow::writeWaitingValues()
{
    m_valueClock.start();
    m_valuesWaiting = false;
    updateResultsTableWithJob(shownJob(), true);
}

double PlotWindow::messagesPerSecond()
{
    if (!m_started)
        return 0.0;
    const qint64 now = m_rateClock.elapsed();
    while (!m_arrivals.empty() && m_arrivals.front() < now - RateSpanMs)
        m_arrivals.pop_front();
    const double n = double(m_arrivals.size());
    // The clock started with the first reading: until a whole span has
    // passed, the intervals since then count.
    if (now < RateSpanMs)
        return n < 2 || now <= 0 ? 0.0 : (n - 1) / double(now) * 1000.0;
    return n / double(RateSpanMs) * 1000.0;
}

void PlotWindow::updateStatusLabels(const CJob &job)
{
    if (!m_paused) {
        ui->lblJobTime->setText(QString::asprintf("Job: % 4d ms", clampToInt(job.duration)));
        const qint64 lag = QDateTime::currentMSecsSinceEpoch() - job.timeStamp;
        ui->lblUI->setText(QString::asprintf("UI: % 4d ms", clampToInt(lag)));
    }
    if (job.hasTelegram())
        ui->lblReadyWait->setText(QString::asprintf("RWait: % 4d ms", clampToInt(job.readWaitTime)));
    else
        ui->lblReadyWait->setText(QString());
}

// ---------------------------------------------------------------- the table

bool PlotWindow::rowsInOrder(const CJob &job) const
{
    const int count = job.getResultCount();
    if (count != m_rowNames.size())
        return false;
    for (int i = 0; i < count; ++i)
        if (job.resultAt(i).name != m_rowNames.at(i))
            return false;
    return true;
}

QVector<int> PlotWindow::rowsOf(const CJob &job) const
{
    // A name's n-th result of the job in the name's n-th row: results of one
    // name (set by set) keep rows of their own.
    std::unordered_map<std::string, QVector<int>> byName;
    for (int row = 0; row < m_rowNames.size(); ++row)
        byName[m_rowNames.at(row)].append(row);
    std::unordered_map<std::string, int> taken;
    const int count = job.getResultCount();
    QVector<int> rows(count, -1);
    for (int i = 0; i < count; ++i) {
        const std::string &name = job.resultAt(i).name;
        const auto found = byName.find(name);
        if (found == byName.end())
            continue;
        int &n = taken[name];
        if (n < found->second.size())
            rows[i] = found->second.at(n++);
    }
    return rows;
}

void PlotWindow::createTableItems(const CJob &job)
{
    const int count = job.getResultCount();
    ResultTableModel *model = ui->tableView->tableModel();
    // A plotted result this run does not bring keeps its row, its tick and
    // its plot, after the job's own rows: the user chose it, and a source
    // that names its results anew may still bring it.
    struct Kept
    {
        CJobResult result;
        QString name;
        QString unit;
    };
    QList<Kept> kept;
    QVector<bool> brought(m_rowNames.size(), false);
    for (int row : rowsOf(job))
        if (row >= 0)
            brought[row] = true;
    for (int row = 0; row < brought.size(); ++row) {
        if (brought.at(row) || !m_plots.contains(Latin1::toQString(m_rowNames.at(row))))
            continue;
        kept << Kept{model->userData(row, 0).value<CJobResult>(), model->data(model->index(row, 0)).toString(),
                     model->data(model->index(row, 1)).toString()};
    }
    const int rows = count + kept.size();
    qDebug() << "createTableItems:rows:" << rows;
    // The filter proxy stays on the view, so a rebuild keeps the filter.
    model->setDimensions(rows, 3);
    m_valueSources.fill(ValueSource(), rows);
    m_rowNames.resize(rows);
    for (int i = 0; i < count; ++i)
        m_rowNames[i] = job.resultAt(i).name;
    for (int k = 0; k < kept.size(); ++k) {
        const int row = count + k;
        m_rowNames[row] = kept.at(k).result.name;
        model->setText(row, 0, kept.at(k).name);
        model->setUserData(row, 0, QVariant::fromValue(kept.at(k).result));
        model->setText(row, 1, kept.at(k).unit);
    }
    // Every plotted result's row stays ticked.
    for (int row = 0; row < rows; ++row)
        if (m_plots.contains(Latin1::toQString(m_rowNames.at(row))))
            model->restoreCheckState(row, Qt::Checked);
}

bool PlotWindow::ValueSource::sameAs(const CJobResult &result) const
{
    quint64 bits = 0;
    std::memcpy(&bits, &result.realValue, sizeof bits);
    return format == result.format && realBits == bits && text == result.textValue
        && numberFormat == result.numberFormat;
}

void PlotWindow::ValueSource::take(const CJobResult &result)
{
    std::memcpy(&realBits, &result.realValue, sizeof realBits);
    format = result.format;
    text = result.textValue;
    numberFormat = result.numberFormat;
}

void PlotWindow::updateResultsTableWithJob(CJob &job, bool withValues)
{
    const int count = job.getResultCount();
    const bool inOrder = rowsInOrder(job);
    QVector<int> rows;
    QVector<bool> brought;
    if (!inOrder) {
        rows = rowsOf(job);
        brought.fill(false, m_rowNames.size());
    }
    for (int i = 0; i < count; ++i) {
        const int row = inOrder ? i : rows.at(i);
        if (row < 0)
            continue;
        const CJobResult &res = job.resultAt(i);
        LOG4CPLUS_TRACE_FMT(logger, "resultName:%s", res.name.c_str());
        PlotWidgetContainer *container = m_plots.value(Latin1::toQString(res.name), nullptr);
        if (container)
            drawFirstCurve(container->plotWidget());
        updateResultsTable2(res, row, withValues);
        if (!inOrder)
            brought[row] = true;
    }
    // A result the run did not bring shows no value for it.
    ResultTableModel *model = ui->tableView->tableModel();
    for (int row = 0; row < brought.size(); ++row) {
        if (brought.at(row))
            continue;
        model->updateText(row, 2, QString());
        if (row < m_valueSources.size())
            m_valueSources[row] = ValueSource();
    }
    if (withValues && m_fitWithUnits)
        fitTable();
}

void PlotWindow::updateResultsTable2(const CJobResult &result, int row, bool withValues)
{
    // Only the cells whose texts changed are painted again.
    ResultTableModel *model = ui->tableView->tableModel();
    const std::string &shown = result.displayName.empty() ? result.name : result.displayName;
    if (!withValues) {
        model->updateText(row, 0, Latin1::toQString(shown));
        model->setUserData(row, 0, QVariant::fromValue(result));
    } else {
        // A source may rename a result while it runs (an Innovate input
        // given another function): the row follows it. A value without a
        // display name (a log's, a test's) renames nothing.
        if (!result.displayName.empty() && model->setText(row, 0, Latin1::toQString(shown))) {
            model->setUserData(row, 0, QVariant::fromValue(result));
            model->refreshCell(row, 0);
        }
        const std::string &unit = result.unit.empty() ? result.typeName : result.unit;
        model->updateText(row, 1, Latin1::toQString(unit));
    }
    if (row >= 0 && row < m_valueSources.size()) {
        ValueSource &source = m_valueSources[row];
        if (source.sameAs(result))
            return;
        source.take(result);
    }
    model->updateText(row, 2, formatValue(result, m_job.hasTelegram()));
}

QString PlotWindow::formatValue(const CJobResult &result, bool serialJob)
{
    switch (result.format) {
    case 8: {
        // A real without a number (a formula that has none yet, a source's
        // result that carries none) shows its text, which is empty then,
        // rather than "nan" or its unset value of 0: the curve, the dial
        // and the log have no number for it either.
        double number = 0.0;
        if (!ExactNumber::resultValue(result, number))
            return result.textQ();
        if (serialJob) {
            // The number format comes from job-list files and data tables
            // and is used as a printf width and precision only: ".2", and
            // the tables' "3.6" and the like, nothing else. A table's format
            // taken for none would show its 13.0224 V as 13.022.
            const QString nf = Latin1::toQString(result.numberFormat).trimmed();
            if (nf.isEmpty())
                return QString::asprintf("% f", number);
            static const QRegExp precision("^(\\d{0,2})\\.(\\d{1,2})$");
            QRegExp rx(precision);
            if (rx.exactMatch(nf))
                return QString::asprintf("% *.*f", rx.cap(1).toInt(), rx.cap(2).toInt(), number);
        }
        return QString::number(number, 'f', 3);
    }
    case 7:
        return result.textQ();
    case 2:
    case 4: {
        // A text without a number (blanks, a message) is shown as it came,
        // never as 0.
        double v = 0.0;
        if (!ExactNumber::resultValue(result, v))
            return result.textQ();
        v = qBound(double(std::numeric_limits<int>::min()), v,
                   double(std::numeric_limits<int>::max()));
        return QString::asprintf("%d", int(v));
    }
    default:
        return result.textQ();
    }
}

void PlotWindow::resizeTimerFunc()
{
    qDebug() << "resizeTimerFunc()";
    ui->tableView->resizeColumnToContents(0);
    m_columnTimer.setSingleShot(true);
    fitTable();
}

void PlotWindow::fitTable()
{
    ResultTableView *view = ui->tableView;
    ResultTableModel *model = view->tableModel();
    if (model->rowCount() == 0)
        return;
    // Units come with the first values; until then the column keeps its
    // width and is fitted again when they are there.
    const bool units = !model->data(model->index(0, 1)).toString().isEmpty();
    m_fitWithUnits = !units;
    if (units)
        view->resizeColumnToContents(1);
    if (m_splitterMoved)
        return;
    const QFontMetrics metrics(view->font());
    const QAbstractItemView *cells = view;
    // Room for a number of ten places, the last column takes the rest: a
    // long text value (hex data) is cut rather than take the plots' room.
    const int margin = 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 4;
    const int value = metrics.horizontalAdvance(QStringLiteral("-00000.000")) + margin;
    const int names = cells->sizeHintForColumn(0);
    const int rest = view->columnWidth(1) + value + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view)
        + 2 * view->frameWidth();
    const QList<int> sizes = ui->splitter->sizes();
    if (sizes.size() != 2)
        return;
    const int total = sizes[0] + sizes[1];
    if (total <= 0)
        return;
    const int table = qMax(sizes[0], qMin(names + rest, total / 2));
    if (table != sizes[0])
        ui->splitter->setSizes({table, total - table});
    view->setColumnWidth(0, qMax(qMin(names, table - rest), metrics.horizontalAdvance(QStringLiteral("MMMMMMMM"))));
}

void PlotWindow::on_txtFilter_textChanged(const QString &text)
{
    qDebug() << "textChanged:" << text;
    QRegExp rx(text, Qt::CaseInsensitive);
    if (!rx.isValid()) // half-typed expressions filter by the plain text
        rx = QRegExp(QRegExp::escape(text), Qt::CaseInsensitive);
    m_proxy->setFilterRegExp(rx);
    TableColumns::fitToContents(ui->tableView);
}

void PlotWindow::on_btnMarkAll_clicked()
{
    if (ui->btnMarkAll->text() == QLatin1String("Mark all")) {
        markAll(false);
        ui->btnMarkAll->setText("Unmark");
    } else {
        markAll(true);
        ui->btnMarkAll->setText("Mark all");
    }
}

void PlotWindow::markAll(bool unmark)
{
    ui->scrollArea->setUpdatesEnabled(false);
    const bool wasBlocked = ui->scrollArea->blockSignals(true);
    const int rows = m_proxy->rowCount();
    for (int r = 0; r < rows; ++r) {
        const QModelIndex index = m_proxy->index(r, 0);
        const CJobResult res = index.data(Qt::UserRole).value<CJobResult>();
        if (!ExactNumber::carriesNumber(res))
            continue;
        m_proxy->setData(index, unmark ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    ui->scrollArea->blockSignals(wasBlocked);
    ui->scrollArea->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------- plots

void PlotWindow::onItemChecked(int row, int col, Qt::CheckState state)
{
    LOG4CPLUS_DEBUG(logger, ">onItemChecked");
    if (col == 0) {
        const CJobResult res =
            ui->tableView->tableModel()->userData(row, 0).value<CJobResult>();
        if (state == Qt::Checked)
            addPlotWidget(res);
        else
            removePlotWidget(Latin1::toQString(res.name));
    }
    LOG4CPLUS_DEBUG(logger, "<onItemChecked");
}

void PlotWindow::addPlotWidget(CJobResult result)
{
    const QString name = Latin1::toQString(result.name);
    {
        QMutexLocker lock(&m_plotMutex);
        if (m_plots.contains(name)) {
            LOG4CPLUS_DEBUG(logger, "result already exists");
            return;
        }
        LOG4CPLUS_DEBUG(logger, "result NOT FOUND");
        auto *container = new PlotWidgetContainer(this, m_threads);
        PlotWidget *plot = container->plotWidget();
        plot->setPlotAllResults(true);
        if (m_startTime == 0)
            m_startTime = QDateTime::currentMSecsSinceEpoch();
        plot->setStartTime(m_startTime);
        CJobResultPair pair;
        pair.job = m_job;
        pair.resultName = result.name;
        pair.resultDisplayName = result.displayName;
        pair.result = result;
        container->setResultPair(pair);
        plot->addCurve(pair);
        // A new curve (values of another kind than the last one's, or the
        // first after a reset): the logger names its columns after the
        // plots' curves and takes it.
        connect(plot->data(), &PlotWidgetData::curveAdded, this,
                [this, name] { emit plotWidgetStatusChanged(0, m_job, name); });
        plot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        plot->setFocusPolicy(Qt::WheelFocus);
        m_plots.insert(name, container);
        ui->scrollVL->addWidget(container);
        if (m_paused) {
            // A plot added while paused looks paused too.
            if (CustomQwtCurve *curve = firstCurve(plot)) {
                m_pausedPens.insert(name, curve->pen());
                curve->setPen(QColor(Qt::gray), 2);
            }
        }
    }
    emit plotWidgetStatusChanged(0, m_job, name);
    LOG4CPLUS_DEBUG_FMT(logger, ">adding pair: %s:%s", KELVO_QS(m_job.getDisplayName()),
                        result.name.c_str());
    LOG4CPLUS_DEBUG(logger, "<addPlotWidget");
}

void PlotWindow::removePlotWidget(QString name)
{
    bool removed = false;
    {
        QMutexLocker lock(&m_plotMutex);
        PlotWidgetContainer *container = m_plots.take(name);
        if (container) {
            ui->scrollVL->removeWidget(container);
            container->hide();
            container->deleteLater();
            m_pausedPens.remove(name);
            LOG4CPLUS_DEBUG_FMT(logger, " remove really:%s", KELVO_QS(name));
            removed = true;
        }
    }
    if (removed)
        emit plotWidgetStatusChanged(0, m_job, name);
    LOG4CPLUS_DEBUG(logger, "<removePlotWidget");
}

CustomQwtCurve *PlotWindow::firstCurve(PlotWidget *plot)
{
    if (!plot || plot->curveMap().isEmpty())
        return nullptr;
    return plot->curveAt(0);
}

void PlotWindow::drawFirstCurves()
{
    for (PlotWidgetContainer *container : qAsConst(m_plots))
        drawFirstCurve(container->plotWidget());
}

void PlotWindow::drawFirstCurve(PlotWidget *plot)
{
    if (CustomQwtCurve *curve = firstCurve(plot))
        plot->redrawCurve(curve);
}

void PlotWindow::resetPlotWidgets()
{
    m_messageCount = 0;
    on_pushButton_clicked();
}

void PlotWindow::on_pushButton_clicked()
{
    // Every plot of the window restarts at one and the same time.
    m_startTime = QDateTime::currentMSecsSinceEpoch();
    for (PlotWidgetContainer *container : qAsConst(m_plots)) {
        PlotWidget *plot = container->plotWidget();
        plot->reset();
        plot->setStartTime(m_startTime);
        plot->replot();
    }
}

void PlotWindow::setStartTime(qint64 value)
{
    LOG4CPLUS_DEBUG_FMT(logger, "setStartTime:%lld", (long long)value);
    m_startTime = value;
    for (PlotWidgetContainer *container : qAsConst(m_plots))
        container->plotWidget()->setStartTime(value);
}

// ---------------------------------------------------------------- pause, keys, menu

void PlotWindow::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (paused) {
        // The table stands still with the last reading in it, not the one
        // before that was waiting for its turn.
        if (m_valuesWaiting)
            writeWaitingValues();
        ui->errorStatus->setText("Paused");
        JobQueue::instance()->removeJob(m_job);
        for (auto it = m_plots.cbegin(); it != m_plots.cend(); ++it) {
            PlotWidget *plot = it.value()->plotWidget();
            if (CustomQwtCurve *curve = firstCurve(plot)) {
                m_pausedPens.insert(it.key(), curve->pen());
                curve->setPen(QColor(Qt::gray), 2);
            }
            plot->replot();
        }
        return;
    }
    for (auto it = m_plots.cbegin(); it != m_plots.cend(); ++it) {
        PlotWidget *plot = it.value()->plotWidget();
        if (CustomQwtCurve *curve = firstCurve(plot)) {
            // The curve's own colour comes back; a curve born during the
            // pause (after a reset) already has it.
            if (m_pausedPens.contains(it.key()))
                curve->setPen(m_pausedPens.value(it.key()));
        }
        plot->replot();
    }
    m_pausedPens.clear();
    // No job comes to replace "Paused" once the source is disconnected.
    if (m_sourceClosed)
        setStatusOk();
    if (!runsInQueue())
        return;
    CJob queued = m_job;
    JobQueue::instance()->addJob(queued);
}

void PlotWindow::refreshRegistryEntry()
{
    if (m_registered && m_hasGoodJob)
        GlobalJobReceiver::instance()->addJob(registryJob(shownJob()));
}

CJob PlotWindow::registryJob(const CJob &job) const
{
    if (rowsInOrder(job))
        return job;
    // Every row is listed, the ones this run did not bring without a value.
    CJob listed = job;
    QVector<bool> brought(m_rowNames.size(), false);
    for (int row : rowsOf(job))
        if (row >= 0)
            brought[row] = true;
    const ResultTableModel *model = ui->tableView->tableModel();
    for (int row = 0; row < brought.size(); ++row) {
        if (brought.at(row))
            continue;
        CJobResult missing = model->userData(row, 0).value<CJobResult>();
        ExactNumber::setNoNumber(missing);
        listed.addResult(missing);
    }
    return listed;
}

bool PlotWindow::runsInQueue() const
{
    // A device's readings name no ECU; its source runs them, not the queue.
    return !m_job.ecuName.empty();
}

void PlotWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::ControlModifier) {
        if (event->key() == Qt::Key_E)
            saveScreenshot();
        else if (event->key() == Qt::Key_S)
            saveCsv();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        setPaused(!m_paused);
        return;
    }
    if (event->key() == Qt::Key_R) {
        resetPlotWidgets();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PlotWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    Q_UNUSED(event);
    LOG4CPLUS_DEBUG(logger, "mouseDOubleClicked");
    close();
}

void PlotWindow::contextMenu(const QPoint &pos)
{
    QMenu menu(this);
    menu.addAction("Job parameters");
    menu.addAction("Reset graph");
    menu.addAction("Screenshot");
    menu.addAction("Save CSV");
    menu.addAction("Select All");
    QMenu *rates = menu.addMenu("Display refresh speed");
    for (const char *text : {"Realtime", "2Hz", "5Hz", "10Hz", "20Hz", "50Hz"})
        rates->addAction(text);
    QAction *chosen = menu.exec(mapToGlobal(pos));
    if (chosen)
        runMenuAction(chosen->text());
}

void PlotWindow::runMenuAction(const QString &text)
{
    if (text == QLatin1String("Job parameters")) {
        JobArgumentDialog dialog(this, Latin1::toQString(m_job.arguments));
        dialog.exec();
        m_job.arguments = Latin1::toStd(dialog.argument());
        LOG4CPLUS_DEBUG_FMT(logger, "after dialog, argument=%s", m_job.arguments.c_str());
        // A paused job stays out of the queue; resuming queues the new text.
        if (!m_paused && runsInQueue()) {
            JobQueue::instance()->removeJob(m_job);
            CJob queued = m_job;
            JobQueue::instance()->addJob(queued);
        }
    } else if (text == QLatin1String("Reset graph")) {
        resetPlotWidgets();
    } else if (text == QLatin1String("Screenshot")) {
        saveScreenshot();
    } else if (text == QLatin1String("Save CSV")) {
        saveCsv();
    } else if (text == QLatin1String("Select All")) {
        markAll(false);
    } else if (text == QLatin1String("Realtime")) {
        m_realtime = true;
        askForWaitingValues();
    } else if (text.endsWith(QLatin1String("Hz"))) {
        const int fps = text.chopped(2).toInt();
        if (fps > 0) {
            m_realtime = false;
            m_refreshTimer.start(1000 / fps);
        }
    }
}

// ---------------------------------------------------------------- buttons

QList<CJobResultPair> PlotWindow::plottedPairs()
{
    QList<CJobResultPair> pairs;
    for (PlotWidgetContainer *container : qAsConst(m_plots)) {
        const auto &curves = container->plotWidget()->curveMap();
        // Each curve's own pair: it names the ECU, which the map's key
        // only stands for.
        for (CustomQwtCurve *curve : curves)
            pairs << *curve->resultPair();
    }
    return pairs;
}

void PlotWindow::on_btnMultiCurve_clicked()
{
    const QList<CJobResultPair> pairs = plottedPairs();
    for (const CJobResultPair &pair : pairs)
        LOG4CPLUS_DEBUG_FMT(logger, "multiplot pair: %s:%s", KELVO_QS(pair.getJobName()), pair.resultName.c_str());
    if (!isSignalConnected(QMetaMethod::fromSignal(&PlotWindow::multiCurveRequested))) {
        LOG4CPLUS_DEBUG(logger, "no window host for a multi-curve plot");
        return;
    }
    emit multiCurveRequested(pairs);
}

void PlotWindow::setMainWnd(MdiHost *mainWindow)
{
    m_mainWindow = mainWindow;
    ui->btnGauge->setEnabled(mainWindow != nullptr);
}

void PlotWindow::on_btnGauge_clicked()
{
    createGauges();
}

GaugeContainer *PlotWindow::createGauges()
{
    if (!m_mainWindow)
        return nullptr;
    const QList<CJobResultPair> pairs = plottedPairs();
    for (const CJobResultPair &pair : pairs)
        LOG4CPLUS_DEBUG_FMT(logger, "gauge for %s:%s", KELVO_QS(pair.getJobName()), pair.resultName.c_str());
    // The main window made the manager; only without one does this window
    // load the gauge files, and then the application owns them: a first
    // caller's parent would delete them with this window under every other
    // user's feet.
    const TranslationMgr *translations = m_translations;
    const GaugeList list = GaugeListBuilder::build(
        pairs, *GaugeDefManager::instance(qApp), GaugeListBuilder::plotWindowDefaults(),
        [translations](const QString &upperResultName) {
            return translations->lookup(RES_S, Latin1::toStd(upperResultName));
        });

    auto *container = new GaugeContainer(nullptr);
    QMdiSubWindow *sub = m_mainWindow->addSubWindow(container);
    container->setSubWindow(sub);
    sub->layout()->addWidget(new QSizeGrip(sub));
    container->setColumns(list.columns);
    m_mainWindow->connectJobListener(container);
    const QSize host = m_mainWindow->hostSize();
    sub->resize(int(host.width() * 0.5), int(host.height() * 0.5));
    sub->move(0, 0);
    container->setStyleSheet(QStringLiteral("background-color:black"));
    container->setWindowTitle(windowTitle());
    for (const GaugeListEntry &entry : list.entries)
        container->addGauge(entry.pair, entry.def, entry.autoScale, entry.lookFor);
    // Paused, or with its source gone, no job may come for a long time: the
    // dials start with the values the window shows.
    if (m_hasGoodJob)
        container->onJobFinished(shownJob(), 0);
    container->show();
    return container;
}

void PlotWindow::on_btnDataLog_clicked()
{
    emit dataLogRequested();
}

void PlotWindow::connectNotify(const QMetaMethod &signal)
{
    // The button is live only once somebody answers it.
    if (ui && signal == QMetaMethod::fromSignal(&PlotWindow::dataLogRequested))
        ui->btnDataLog->setEnabled(true);
    if (ui && signal == QMetaMethod::fromSignal(&PlotWindow::multiCurveRequested))
        ui->btnMultiCurve->setEnabled(true);
    QWidget::connectNotify(signal);
}

// ---------------------------------------------------------------- resize, close

void PlotWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_resizeTimer.start(200);
    m_resizing = true;
    m_refreshTimer.stop();
    m_lastWidth = width();
    m_lastHeight = height();
}

void PlotWindow::resizeDone()
{
    qDebug() << "resizeDone";
    m_resizing = false;
    m_refreshTimer.start();
    if (m_framePending)
        FrameClock::instance()->request();
}

void PlotWindow::closeEvent(QCloseEvent *event)
{
    qDebug() << "close event";
    JobQueue::instance()->removeJob(m_job);
    event->accept();
    // A closed window no longer stands beside the others: theirs may read
    // as single windows' again.
    PlotWindowTitles::remove(this);
    const QStringList names = m_plots.keys();
    for (const QString &name : names)
        removePlotWidget(name);
    emit closed(event);
}

// ---------------------------------------------------------------- export

QString PlotWindow::exportName(const QString &name)
{
    QString cleaned = name;
    // Besides the separators of paths, drives and the extension, what file
    // systems of other machines refuse (a file may go to a memory stick)
    // and control characters.
    static const QRegExp unsafe(QStringLiteral("[/\\\\,:.<>\"|?*\\x0001-\\x001f\\x007f]"));
    cleaned.replace(unsafe, QStringLiteral("_"));
    return cleaned;
}

QString PlotWindow::csvTimeText(double x, QChar decimalPoint)
{
    qint64 ms = 0;
    if (std::isfinite(x))
        ms = qint64(qBound(-9.0e15, x, 9.0e15));
    const bool negative = ms < 0;
    if (negative)
        ms = -ms;
    const qint64 h = ms / 3600000;
    const qint64 m = ms / 60000 - 60 * h;
    const qint64 s = ms / 1000 - (ms / 60000) * 60;
    QString text = QString::asprintf("%s%02lld:%02lld:%02lld.%03lld", negative ? "-" : "",
                                     (long long)h, (long long)m, (long long)s,
                                     (long long)(ms % 1000));
    text.replace(QLatin1Char('.'), decimalPoint);
    return text;
}

QString PlotWindow::csvValueText(double y, QChar decimalPoint)
{
    // Every digit the value has: the file is read back as data.
    return ExactNumber::of(y, decimalPoint);
}

void PlotWindow::showExportError(const QString &text)
{
    LOG4CPLUS_ERROR_FMT(logger, "export failed: %s", KELVO_QS(text));
    ui->errorStatus->setText("  Error: " + text);
    m_exportErrorClock.start();
}

bool PlotWindow::saveScreenshot()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString fileName = exportName(titleText() + "_" + now.date().toString("yyyy-MM-dd") + "-"
                                        + now.time().toString("HHmmsszzz"))
        + ".png";
    QString why;
    if (!PngFile::save(grab(), fileName, &why)) {
        showExportError(QString("cannot write screenshot %1 (%2)").arg(fileName, why));
        return false;
    }
    LOG4CPLUS_INFO_FMT(logger, "screenshot saved: %s", KELVO_QS(fileName));
    return true;
}

bool PlotWindow::saveCsv()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = now.date().toString("yyyy-MM-dd") + "-" + now.time().toString("HHmmsszzz");
    const QString title = titleText();
    bool allWritten = true;
    QStringList failed;
    for (auto it = m_plots.cbegin(); it != m_plots.cend(); ++it) {
        PlotWidget *plot = it.value()->plotWidget();
        // The curves that ended when the values' kind changed are saved as
        // well, each to a file of its own numbered in the order they ended:
        // one file never mixes values of two kinds.
        QList<CustomQwtCurve *> curves = plot->data()->endedCurves();
        if (CustomQwtCurve *curve = firstCurve(plot))
            curves << curve;
        const int ended = plot->data()->endedCurves().size();
        for (int n = 0; n < curves.size(); ++n) {
            const CustomQwtCurve *curve = curves.at(n);
            const QString resultName = Latin1::toQString(curve->resultPair()->resultName);
            QString name = stamp + "_" + title + "_" + resultName;
            if (n < ended)
                name += "_" + QString::number(n + 1);
            const QString fileName = exportName(name) + ".csv";
            QByteArray csv;
            {
                QTextStream out(&csv, QIODevice::WriteOnly);
                out << "Time;" << resultName << "\n";
                const CustomQwtCurveData *data = curve->curveData();
                const qint64 points = data ? data->pointCount() : 0;
                for (qint64 i = 0; i < points; ++i) {
                    // The values as recorded, not stretched to the plot's common scale.
                    out << csvTimeText(data->rawX(i), m_decimalPoint) << ";"
                        << csvValueText(data->rawY(i), m_decimalPoint) << "\n";
                }
            }
            SafeFile file(fileName);
            if (!file.write(csv)) {
                LOG4CPLUS_ERROR_FMT(logger, "%s %s: %s", file.openFailed() ? "cannot open" : "cannot write",
                                    KELVO_QS(fileName), KELVO_QS(file.errorString()));
                // The reason goes with the name: a full disk wants another remedy
                // than a folder that has gone.
                failed << QString("%1 (%2)").arg(fileName, file.errorString());
                allWritten = false;
                continue;
            }
            LOG4CPLUS_INFO_FMT(logger, "curve saved: %s", KELVO_QS(fileName));
        }
    }
    if (!allWritten)
        showExportError(QString("cannot write %1").arg(failed.join(", ")));
    return allWritten;
}
