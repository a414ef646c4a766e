#include "basic2dchart.h"
#include "ui_basic2dchart.h"

#include "avg2dcharttableview.h"
#include "basic2dchartutils.h"
#include "exactnumber.h"
#include "chart3d.h"
#include "jobidentity.h"
#include "kelvosettings.h"
#include "latin1.h"
#include "mdihost.h"
#include "numbertext.h"
#include "resultcombobox.h"

#include <QComboBox>
#include <QMdiSubWindow>
#include <QPair>
#include <cmath>
#include <utility>

namespace {
const char *const lastKeys[3] = {"chart2D/lastXresult", "chart2D/lastYresult", "chart2D/lastZresult"};
}

Basic2DChart::Basic2DChart(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::Basic2DChart)
{
    ui->setupUi(this);
    avgView = new Avg2DChartTableView(this);
    avgView->setObjectName(QStringLiteral("tableAvg"));
    ui->layout_tabAverage->insertWidget(0, avgView);

    ui->tableView->setKind(Basic2DChartTableView::Last);
    ui->tableMin->setKind(Basic2DChartTableView::Minimum);
    ui->tableMax->setKind(Basic2DChartTableView::Maximum);
    ui->tableCount->setKind(Basic2DChartTableView::Count);

    for (Basic2DChartTableView *view : tables()) {
        connect(this, &Basic2DChart::chartVarsUpdated, view, &Basic2DChartTableView::onChartVarsUpdated);
        connect(this, &Basic2DChart::formatTable, view, &Basic2DChartTableView::formatTable);
        connect(this, &Basic2DChart::formatView, view, &Basic2DChartTableView::formatView);
        connect(this, &Basic2DChart::setValue, view, &Basic2DChartTableView::setValue);
    }

    logger = KelvoLog::get("chart");
    ui->txtOutput->hide();

    // A result the user picked, or applied, is theirs: the keys stored in
    // "kelvo.ini" no longer take its place when more results are offered.
    QComboBox *const combos[3] = {ui->cmbXResult, ui->cmbYResult, ui->cmbCell};
    for (int i = 0; i < 3; ++i)
        connect(combos[i], QOverload<int>::of(&QComboBox::activated), this, [this, i]() { userChose[i] = true; });
    connect(ui->pushButton, &QPushButton::clicked, this, [this]() {
        for (bool &chose : userChose)
            chose = true;
    });

    on_chkAutoScale_clicked();
    on_pushButton_clicked();
    ui->widgetDebug->setVisible(ui->chkDebug->isChecked());
    for (int i = 0; i < ui->tabWidget->count(); ++i)
        ui->tabWidget->widget(i)->setAutoFillBackground(true);
}

Basic2DChart::~Basic2DChart()
{
    // The results chosen, by their keys: the boxes show titles, which may
    // read otherwise next time (with an ECU beside another's).
    if (!ui->cmbCell->currentText().isEmpty()) {
        auto settings = KelvoSettings::open();
        settings->setValue(QLatin1String(lastKeys[0]), chosenIn(ui->cmbXResult).key);
        settings->setValue(QLatin1String(lastKeys[1]), chosenIn(ui->cmbYResult).key);
        settings->setValue(QLatin1String(lastKeys[2]), chosenIn(ui->cmbCell).key);
    }
    delete ui;
}

void Basic2DChart::initModel(int rows, int cols, int xMax, int yMax, int xMin, int yMin)
{
    LOG4CPLUS_DEBUG_FMT(logger, ">initModel:row:%d,row:%d xMax:%d,yMax:%d xMin:%d,yMin%d", rows, cols, xMax, yMax,
                        xMin, yMin);
    chVars.rows = ChartVariables::boundedBins(rows);
    chVars.cols = ChartVariables::boundedBins(cols);
    chVars.xMax = xMax;
    chVars.yMax = yMax;
    chVars.xMin = xMin;
    chVars.yMin = yMin;
    emit chartVarsUpdated(chVars);
    emit formatTable();
    emit formatView();
}

void Basic2DChart::on_pushButton_clicked()
{
    const Source chosen[3] = {chosenIn(ui->cmbXResult), chosenIn(ui->cmbYResult), chosenIn(ui->cmbCell)};
    // A value seen for the result an axis had is not one of the result it
    // has now, nor is a cell binned from it: the cells go (and the surfaces
    // with them) rather than stand under the new names.
    if (chosen[0] != xSource || chosen[1] != ySource || chosen[2] != zSource) {
        LOG4CPLUS_DEBUG(logger, "axes changed their results: cells cleared");
        for (Basic2DChartTableView *view : tables())
            view->clearCells();
    }
    const int rows = ui->txtRows->text().toInt(nullptr, 10);
    const int cols = ui->txtCols->text().toInt(nullptr, 10);
    if (ui->chkAutoScale->isChecked()) {
        initModel(rows, cols, 0, 0, 0, 0);
    } else {
        initModel(rows, cols, ui->txtXMax->text().toInt(nullptr, 10), ui->txtYMax->text().toInt(nullptr, 10),
                  ui->txtXMin->text().toInt(nullptr, 10), ui->txtYMin->text().toInt(nullptr, 10));
    }
    auto take = [](Source &source, const Source &chosen, bool &seen, std::optional<ResultKind> &kind) {
        if (source != chosen) {
            seen = false;
            kind.reset();
        }
        source = chosen;
    };
    take(xSource, chosen[0], xSeen, xKind);
    take(ySource, chosen[1], ySeen, yKind);
    take(zSource, chosen[2], zSeen, zKind);
    if (!xSource.key.isEmpty() && !ySource.key.isEmpty() && !zSource.key.isEmpty())
        ready = true;
}

Basic2DChart::Source Basic2DChart::chosenIn(const QComboBox *combo) const
{
    bool ok = false;
    const int index = combo->currentData().toInt(&ok);
    if (ok && index >= 0 && index < offered.size())
        return offered.at(index);
    Source none;
    none.key = combo->currentText();
    return none;
}

bool Basic2DChart::Source::takesJob(const CJob &argJob, const QString &displayName) const
{
    if (key.isEmpty())
        return false;
    return !named || (argJob.ecuName == ecu && displayName == job);
}

bool Basic2DChart::Source::takesResult(const CJob &argJob, const CJobResult &r) const
{
    if (named)
        return r.name == result;
    return Basic2DChartUtils::resultKey(argJob, r) == key;
}

QString Basic2DChart::Source::identity() const
{
    if (!named)
        return QStringLiteral("key:") + key;
    const QChar apart(0x1f);
    return QStringLiteral("result:") + Latin1::toQString(ecu) + apart + job + apart + Latin1::toQString(result);
}

void Basic2DChart::on_chkAutoScale_clicked()
{
    const bool enabled = !ui->chkAutoScale->isChecked();
    const QList<QWidget *> limits = {ui->lblXMax, ui->lblYMax, ui->lblXMin, ui->lblYMin,
                                     ui->txtXMax, ui->txtYMax, ui->txtXMin, ui->txtYMin};
    for (QWidget *w : limits)
        w->setEnabled(enabled);
}

void Basic2DChart::on_chkDebug_clicked()
{
    ui->widgetDebug->setVisible(ui->chkDebug->isChecked());
}

bool Basic2DChart::adjustAutoScaleLimits(double x, double y)
{
    if (!ui->chkAutoScale->isChecked())
        return false;
    const ChartVariables before = chVars;
    if (x < before.xMin)
        chVars.xMin = x;
    if (x > before.xMax)
        chVars.xMax = x;
    if (y < before.yMin)
        chVars.yMin = y;
    if (y > before.yMax)
        chVars.yMax = y;
    if (chVars == before)
        return false;
    LOG4CPLUS_DEBUG(logger, "limits changed");
    emit chartVarsUpdated(chVars);
    emit formatTable();
    emit formatView();
    return true;
}

void Basic2DChart::setCellValue(double x, double y, double value)
{
    if (!ready)
        return;
    int col = 0;
    int row = 0;
    const bool hasCell = chVars.cellOf(x, y, &col, &row);
    emit setValue(x, y, value);
    if (hasCell)
        emit valueRowSet(row, col, value);
}

void Basic2DChart::onJobFinished(CJob argJob, int result)
{
    Q_UNUSED(result)
    const QString displayName = argJob.getDisplayName();
    LOG4CPLUS_DEBUG_FMT(logger, "onJobFinished:%s", KELVO_QS(displayName));
    // Only a job an axis bins from is searched, and by the names it gives:
    // a result of another ECU or job whose key reads alike is not the
    // chosen one.
    const bool forX = xSource.takesJob(argJob, displayName);
    const bool forY = ySource.takesJob(argJob, displayName);
    const bool forZ = zSource.takesJob(argJob, displayName);
    bool otherKind = false;
    if (forX || forY || forZ) {
        for (const CJobResult &r : argJob.results) {
            const bool isX = forX && xSource.takesResult(argJob, r);
            const bool isY = forY && ySource.takesResult(argJob, r);
            const bool isZ = forZ && zSource.takesResult(argJob, r);
            if (!isX && !isY && !isZ)
                continue;
            double value = 0.0;
            // A result without a number stays offered but sets nothing: a 0
            // would put a sample in a cell it never was in.
            if (!Basic2DChartUtils::resultNumber(r, value)) {
                LOG4CPLUS_DEBUG_FMT(logger, "no number: %s", r.name.c_str());
                continue;
            }
            LOG4CPLUS_DEBUG_FMT(logger, "resultVal:%f", value);
            if (isX) {
                xValue = value;
                xSeen = true;
                otherKind = kindChanged(xKind, r) || otherKind;
                LOG4CPLUS_DEBUG_FMT(logger, "X val:%f", value);
            }
            if (isY) {
                yValue = value;
                ySeen = true;
                otherKind = kindChanged(yKind, r) || otherKind;
                LOG4CPLUS_DEBUG_FMT(logger, "Y val:%f", value);
            }
            if (isZ) {
                zValue = value;
                zSeen = true;
                otherKind = kindChanged(zKind, r) || otherKind;
                LOG4CPLUS_DEBUG_FMT(logger, "Cell val:%f", value);
            }
        }
    }
    // A result that now comes as another kind (an input given another
    // function, a sensor another unit): the cells binned so far are of
    // another result, and go before its first new value is binned.
    if (otherKind)
        restartCells();
    if (xSeen && ySeen && zSeen) {
        const bool changed = adjustAutoScaleLimits(xValue, yValue);
        LOG4CPLUS_DEBUG_FMT(logger, "values OK, changed:%d", int(changed));
        setCellValue(xValue, yValue, zValue);
        xSeen = ySeen = zSeen = false;
    } else {
        LOG4CPLUS_DEBUG(logger, "values NOT OK");
    }
    offerResultsOf(argJob, displayName);
}

void Basic2DChart::offerResults(CJob argJob)
{
    offerResultsOf(argJob, argJob.getDisplayName());
}

void Basic2DChart::offerResultsOf(const CJob &argJob, const QString &displayName)
{
    // Every job's results are offered, whatever came before it (an ECU's
    // job of many results, then a device's of two): once for each job and
    // result count, so that the chart, which receives every job of the
    // program, looks at the names only when they may be new.
    Shape shape{argJob.ecuName, displayName, argJob.getResultCount()};
    if (shapesOffered.contains(shape))
        return;
    QVector<Source> sources;
    sources.reserve(argJob.getResultCount());
    for (const CJobResult &r : argJob.results) {
        // Byte data and texts set no cell: an axis of them would stay empty.
        if (!ExactNumber::carriesNumber(r))
            continue;
        Source source;
        source.key = Basic2DChartUtils::resultKey(argJob, r);
        source.named = true;
        source.ecu = argJob.ecuName;
        source.job = displayName;
        source.result = r.name;
        source.title = Basic2DChartUtils::resultTitle(r);
        sources << source;
    }
    shapesOffered.insert(std::move(shape));
    offer(sources, false);
}

bool Basic2DChart::kindChanged(std::optional<ResultKind> &kind, const CJobResult &result)
{
    if (kind && kind->takes(result))
        return false;
    const bool changed = kind.has_value();
    kind = ResultKind(result);
    return changed;
}

void Basic2DChart::restartCells()
{
    LOG4CPLUS_INFO(logger, "an axis's result changed its name or unit: the tables start anew");
    for (Basic2DChartTableView *view : tables())
        view->clearCells();
    if (ui->chkAutoScale->isChecked())
        initModel(chVars.rows, chVars.cols, 0, 0, 0, 0);
    else
        initModel(chVars.rows, chVars.cols, int(chVars.xMax), int(chVars.yMax), int(chVars.xMin), int(chVars.yMin));
}

void Basic2DChart::addResultsToCombos(const QString &res)
{
    Source source;
    source.key = res;
    source.text = res;
    offer({source}, true);
}

int Basic2DChart::indexOfKey(const QComboBox *combo, const QString &key) const
{
    for (int i = 0; i < combo->count(); ++i) {
        bool ok = false;
        const int at = combo->itemData(i).toInt(&ok);
        if (ok && at >= 0 && at < offered.size() && offered.at(at).key == key)
            return i;
    }
    return -1;
}

void Basic2DChart::nameEntries()
{
    // Named as the Data Logger's lists name their entries: two results of
    // one job titled alike are told apart by their result names; the source
    // follows the title; an entry that would read as another's gets its
    // ECU (a device's job, which has none, its name).
    QList<QPair<QString, CJob>> entries;
    QStringList resultNames;
    QVector<int> at;
    for (int i = 0; i < offered.size(); ++i) {
        const Source &source = offered.at(i);
        if (!source.named)
            continue;
        CJob job(source.ecu, Latin1::toStd(source.job));
        entries << qMakePair(source.title, job);
        resultNames << Latin1::toQString(source.result);
        at << i;
    }
    const QStringList titles = JobIdentity::partResults(entries, resultNames);
    for (int k = 0; k < entries.size(); ++k)
        entries[k].first = titles.at(k) + QStringLiteral(" - ") + entries.at(k).second.getDisplayName();
    const QStringList texts = JobIdentity::distinctTexts(entries);
    for (int k = 0; k < at.size(); ++k) {
        Source &source = offered[at.at(k)];
        source.text = texts.at(k);
        source.titleLength = titles.at(k).size();
    }

    ResultComboBox *const combos[3] = {ui->cmbXResult, ui->cmbYResult, ui->cmbCell};
    for (ResultComboBox *combo : combos) {
        for (int i = 0; i < combo->count(); ++i) {
            const Source &source = offered.at(combo->itemData(i).toInt());
            if (combo->itemText(i) != source.text)
                combo->setItemText(i, source.text);
            if (combo->itemData(i, Qt::ToolTipRole).toString() != source.text)
                combo->setItemData(i, source.text, Qt::ToolTipRole);
            if (combo->itemData(i, ResultComboBox::TitleLengthRole).toInt() != source.titleLength)
                combo->setItemData(i, source.titleLength, ResultComboBox::TitleLengthRole);
        }
        combo->fitListToEntries();
    }
}

void Basic2DChart::offer(const QVector<Source> &sources, bool applyAlways)
{
    QComboBox *const combos[3] = {ui->cmbXResult, ui->cmbYResult, ui->cmbCell};
    int shown[3];
    for (int i = 0; i < 3; ++i)
        shown[i] = combos[i]->currentIndex();
    bool added = false;
    for (const Source &source : sources) {
        const QString identity = source.identity();
        if (offeredIndex.contains(identity) || (!source.named && indexOfKey(combos[0], source.key) >= 0))
            continue;
        // Added at the end: the item each box shows stays where it is.
        const int index = offered.size();
        offered << source;
        offeredIndex.insert(identity, index);
        for (QComboBox *combo : combos)
            combo->addItem(source.text, index);
        added = true;
    }
    if (added)
        nameEntries();

    if (!added && !applyAlways)
        return;
    auto settings = KelvoSettings::open();
    for (int i = 0; i < 3; ++i) {
        if (userChose[i])
            continue;
        const QString stored = settings->value(QLatin1String(lastKeys[i]), QString()).toString();
        const int index = indexOfKey(combos[i], stored);
        if (index > 0)
            combos[i]->setCurrentIndex(index);
    }
    // Results offered besides the ones shown change no choice; applying
    // again would only restart the auto-scale limits at 0..0 and hide every
    // cell.
    bool otherShown = false;
    for (int i = 0; i < 3; ++i)
        otherShown = otherShown || combos[i]->currentIndex() != shown[i];
    if (applyAlways || otherShown)
        on_pushButton_clicked();
}

void Basic2DChart::on_btnSetVal_clicked()
{
    ready = true;
    bool xOk = false;
    bool yOk = false;
    bool valueOk = false;
    const double x = NumberText::toDouble(ui->txtXVal->text(), &xOk);
    const double y = NumberText::toDouble(ui->txtYVal->text(), &yOk);
    const double value = NumberText::toDouble(ui->txtCellValue->text(), &valueOk);
    // An empty or mistyped field is no 0: nothing is set.
    if (!xOk || !yOk || !valueOk) {
        LOG4CPLUS_DEBUG(logger, "Set Value: a field holds no number");
        return;
    }
    const float xLimit = float(x);
    adjustAutoScaleLimits(std::isfinite(xLimit) ? double(xLimit) : x, y);
    setCellValue(x, y, value);
}

QVector<Basic2DChartTableView *> Basic2DChart::tables() const
{
    return {ui->tableView, ui->tableMin, ui->tableMax, ui->tableCount, avgView};
}

Chart3D *Basic2DChart::open3D(const QString &title, Basic2DChartTableView *table)
{
    if (!mainWnd) {
        LOG4CPLUS_INFO(logger, "3D chart: no main window to open it in");
        return nullptr;
    }
    auto *chart = new Chart3D();
    // The surface starts with the table's cells and takes them again
    // whenever the table replaces them as a whole (a new grid, axes that
    // changed their results): the table has them binned for its grid.
    auto takeCells = [chart, table]() {
        chart->setChVars(table->chartVariables());
        for (const Basic2DChartTableView::Cell &cell : table->cells())
            chart->onValueRowSet(cell.row, cell.col, cell.value);
    };
    takeCells();
    connect(table, &Basic2DChartTableView::cellsReplaced, chart, takeCells);
    // Sized before it is added: the area places a window whole by the size
    // it has then; grown afterwards, it reached past the area's right edge.
    chart->resize(300, 300);
    QMdiSubWindow *sub = mainWnd->addSubWindow(chart);
    sub->show();
    // The chart keeps its caption above the box, clear of the axes' numbers.
    if (!title.isEmpty())
        chart->setTitle(title);
    return chart;
}

void Basic2DChart::open3DFor(Basic2DChartTableView *view, const QString &title)
{
    if (Chart3D *chart = open3D(title, view))
        connect(view, &Basic2DChartTableView::setValueRowSignal, chart, &Chart3D::onValueRowSet);
}

void Basic2DChart::on_btnChart3D_clicked()
{
    // Fed by this window's samples as they come, which are the last values.
    if (Chart3D *chart = open3D(QString(), ui->tableView))
        connect(this, &Basic2DChart::valueRowSet, chart, &Chart3D::onValueRowSet);
}

void Basic2DChart::on_btn3DLast_clicked()
{
    open3DFor(ui->tableView, QStringLiteral("Last values"));
}

void Basic2DChart::on_btn3DMax_clicked()
{
    open3DFor(ui->tableMax, QStringLiteral("Max values"));
}

void Basic2DChart::on_btn3DMin_clicked()
{
    open3DFor(ui->tableMin, QStringLiteral("Min values"));
}

void Basic2DChart::on_btn3DAvg_clicked()
{
    open3DFor(avgView, QStringLiteral("Avg. values"));
}
