#pragma once
// The 2-D chart: bins one job result (the cell value, Z) over two others
// (X and Y) into a grid, like a map of an engine's operating points, and
// shows the last, average, minimum, maximum and count of every cell on its
// pages. Its boxes offer the results of every job it received, an ECU's or
// a device's, in the order they first came, each that carries a number
// (byte data and texts do not). An entry reads "title - source" (the job),
// named as the Data Logger's lists name their entries: two results of a job
// titled alike by their result names, and where two entries would read
// alike, with their ECU. "kelvo.ini" keeps the chosen results by their keys
// (Basic2DChartUtils::resultKey). Its 3-D buttons open surfaces
// of the tables; they need a host for sub-windows (setMainWnd), without one
// they only log.
#include "cjob.h"
#include "chartvariables.h"
#include "kelvolog.h"
#include "resultkind.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <optional>
#include <string>

class Avg2DChartTableView;
class Basic2DChartTableView;
class Chart3D;
class MdiHost;
class QComboBox;

namespace Ui {
class Basic2DChart;
}

class Basic2DChart : public QWidget
{
    Q_OBJECT
public:
    explicit Basic2DChart(QWidget *parent = nullptr);
    ~Basic2DChart() override;

    // Where the 3-D windows go; the opener passes it after showing the chart.
    void setMainWnd(MdiHost *host) { mainWnd = host; }

    void initModel(int rows, int cols, int xMax, int yMax, int xMin, int yMin);
    // With AutoScale on, widens the limits to take in the sample; true
    // when a limit changed (the tables are then re-formatted).
    bool adjustAutoScaleLimits(double x, double y);
    // Sets the cell of (x, y) to the value in every table.
    void setCellValue(double x, double y, double value);

    const ChartVariables &chartVariables() const { return chVars; }
    bool isReady() const { return ready; }
    Avg2DChartTableView *averageView() const { return avgView; }

signals:
    void valueRowSet(int row, int col, qreal cellValue);
    void chartVarsUpdated(const ChartVariables &vars);
    void setValue(qreal x, qreal y, qreal cellValue);
    void formatView();
    void formatTable();

public slots:
    void onJobFinished(CJob argJob, int result);
    // Offers the job's results in the boxes without binning its values (a
    // row PlayBack shows while stopped).
    void offerResults(CJob argJob);
    void on_pushButton_clicked();
    void on_btnSetVal_clicked();
    void addResultsToCombos(const QString &res);
    void on_chkAutoScale_clicked();
    void on_btnChart3D_clicked();
    void on_chkDebug_clicked();
    void on_btn3DLast_clicked();
    void on_btn3DMax_clicked();
    void on_btn3DMin_clicked();
    void on_btn3DAvg_clicked();

private:
    // One result as the boxes offer it: the ECU and display name of its job
    // and its own name, as the job gives them, and its key (what "kelvo.ini"
    // stores). Values are binned by the first three, so
    // that two results whose keys read alike never share an axis. A key
    // offered by its text alone (addResultsToCombos) takes the results of
    // that key, is shown as it is, and is not offered again beside an item
    // of that key.
    struct Source
    {
        QString key;
        bool named = false;
        std::string ecu;
        QString job;
        std::string result;
        // The result's title; and the entry as the boxes show it, whose
        // first titleLength characters are the title.
        QString title;
        QString text;
        int titleLength = 0;

        // Whether results of the job may be this source's; displayName is
        // the job's.
        bool takesJob(const CJob &job, const QString &displayName) const;
        bool takesResult(const CJob &job, const CJobResult &result) const;
        // The same text for the same source, another for another.
        QString identity() const;
        bool operator==(const Source &other) const { return identity() == other.identity(); }
        bool operator!=(const Source &other) const { return !(*this == other); }
    };
    // A job's identity and result count: its results are offered once for
    // each.
    struct Shape
    {
        std::string ecu;
        QString job;
        int results = 0;
        bool operator==(const Shape &other) const
        {
            return results == other.results && ecu == other.ecu && job == other.job;
        }
        friend uint qHash(const Shape &shape, uint seed = 0)
        {
            seed = ::qHash(QByteArray::fromRawData(shape.ecu.data(), int(shape.ecu.size())), seed);
            return ::qHash(shape.results, ::qHash(shape.job, seed));
        }
    };

    // Offers the results of the job that carry a number, once for each job
    // and result count.
    void offerResultsOf(const CJob &argJob, const QString &displayName);
    // Names every entry offered (an entry may need its ECU once another
    // reads alike) and widens the lists to the longest.
    void nameEntries();
    // The first item of the box that offers the key; -1 where none does.
    int indexOfKey(const QComboBox *combo, const QString &key) const;
    // Adds the sources not offered yet to the end of the three combo boxes
    // (what they show stays), selects the keys stored in "kelvo.ini" in the
    // boxes the user has not chosen in, and applies the choice: always, or
    // when a box now shows another result.
    void offer(const QVector<Source> &sources, bool applyAlways);
    // What the box offers at its current item; no key when it is empty.
    Source chosenIn(const QComboBox *combo) const;
    // The five value tables: last, minimum, maximum, count, average.
    QVector<Basic2DChartTableView *> tables() const;
    // A 3-D window in the host's MDI area that shows the table's cells and
    // follows its grid; null without a host.
    Chart3D *open3D(const QString &title, Basic2DChartTableView *table);
    void open3DFor(Basic2DChartTableView *view, const QString &title);
    // Takes the kind of an axis's value; true when values of another kind
    // came before.
    static bool kindChanged(std::optional<ResultKind> &kind, const CJobResult &result);
    // Empties every table (and the 3-D charts that follow them) and starts
    // the grid anew: the cells hold values of results that are no longer
    // what the axes show.
    void restartCells();

    Ui::Basic2DChart *ui;
    log4cplus::Logger logger;
    ChartVariables chVars;
    // The results the axes bin, as "Apply" took them from the boxes.
    Source xSource;
    Source ySource;
    Source zSource;
    double xValue = 0.0;
    double yValue = 0.0;
    double zValue = 0.0;
    bool xSeen = false;
    bool ySeen = false;
    bool zSeen = false;
    // The kind (ResultKind) of the values each axis binned so far; null
    // until one came.
    std::optional<ResultKind> xKind;
    std::optional<ResultKind> yKind;
    std::optional<ResultKind> zKind;
    // Every source offered, in the order the boxes offer them; each box
    // item holds its index here.
    QVector<Source> offered;
    QHash<QString, int> offeredIndex;
    // The jobs whose results were offered.
    QSet<Shape> shapesOffered;
    // Boxes the user chose in (or applied); the keys stored in "kelvo.ini"
    // no longer replace their choice.
    bool userChose[3] = {false, false, false};
    bool ready = false;
    Avg2DChartTableView *avgView = nullptr;
    MdiHost *mainWnd = nullptr;
};
