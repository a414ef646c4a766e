#pragma once
// The live view of one job: its results in a checkable, filterable table,
// one time plot per ticked result, a status line with the job's timings and
// the message rate, and the export of screenshots and curve data.
#include "cjob.h"
#include "cjobresult.h"
#include "cjobresultpair.h"

#include <log4cplus/logger.h>

#include <QChar>
#include <QElapsedTimer>
#include <QMap>
#include <QMutex>
#include <QPen>
#include <QPointer>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <deque>
#include <string>

class CustomQwtCurve;
class GaugeContainer;
class MdiHost;
class PlotWidget;
class PlotWidgetContainer;
class QCloseEvent;
class QSortFilterProxyModel;
class TranslationMgr;

namespace Ui {
class PlotWindow;
}

class PlotWindow : public QWidget
{
    Q_OBJECT
public:
    PlotWindow(CJob job, QWidget *parent = nullptr);
    ~PlotWindow() override;

    CJob &job() { return m_job; }
    // The title of the window's job. The window's own title adds its ECU
    // where another open window's job reads alike (PlotWindowTitles).
    QString jobTitleText() const;
    void setMainStyleSheet(const QString &styleSheet) { m_styleSheet = styleSheet; }
    // The main window, for the windows this one opens (the gauge screen).
    void setMainWnd(MdiHost *mainWindow);

    QMap<QString, PlotWidgetContainer *> &plotWidgets() { return m_plots; }
    // Every plotted result: the plots in map order, each plot's curves in
    // key order.
    QList<CJobResultPair> plottedPairs();

    // Both write into the working directory; false when a file could not be
    // written (the error is logged and shown in the status line).
    bool saveScreenshot();
    bool saveCsv();

    void addPlotWidget(CJobResult result);
    void removePlotWidget(QString name);
    // Rows for the job's results, then those of plotted results it does not
    // bring; the plotted ones ticked.
    void createTableItems(const CJob &job);
    void updateResultsTableWithJob(CJob &job, bool withValues);
    void updateResultsTable2(const CJobResult &result, int row, bool withValues);
    void markAll(bool unmark);
    void updateStatusLabels(const CJob &job);
    // The messages of the last RateSpanMs (or since the first one, when
    // that is less), per second: 0 once the source failed (a job with a
    // result other than 0) and until readings come again, and 0 once a
    // source has sent nothing for that long.
    double messagesPerSecond();
    enum { RateSpanMs = 5000 };
    // In realtime mode the value cells take the newest values at most once
    // in this time, the curves with every display frame.
    enum { ValueRefreshMs = 500 };

    bool isPaused() const { return m_paused; }
    bool isRealtime() const { return m_realtime; }
    QTimer *refreshTimer() { return &m_refreshTimer; }
    quint64 messageCount() const { return m_messageCount; }
    qint64 startTime() const { return m_startTime; }

    // The value text of a result as the table shows it; serialJob selects
    // the job's own number format for real values.
    static QString formatValue(const CJobResult &result, bool serialJob);
    // Names and texts of the exported files.
    static QString exportName(const QString &name);
    static QString csvTimeText(double x, QChar decimalPoint);
    static QString csvValueText(double y, QChar decimalPoint);
    // The context-menu entries, run by their text.
    void runMenuAction(const QString &text);
    // A gauge screen of the plotted results in the main window's MDI area;
    // null without a main window.
    GaugeContainer *createGauges();
    // Resets every plot without touching the message counter.
    void on_pushButton_clicked();

signals:
    void jobResultUpdated(CJobResult &result, int index);
    void closed(QCloseEvent *event);
    void plotWidgetStatusChanged(int status, CJob job, QString resultName);
    void onJobFinished2(CJob job, int result);
    // "Data Log" pressed: whoever owns the data-logger window opens one.
    void dataLogRequested();
    // "Multiplot" pressed: whoever hosts the windows opens a multi-curve
    // plot of these results.
    void multiCurveRequested(QList<CJobResultPair> pairs);

public slots:
    void onJobFinished(CJob job, int result);
    void onItemChecked(int row, int col, Qt::CheckState state);
    void resetPlotWidgets();
    void setStartTime(qint64 value);
    void timerTimeout();
    // In realtime mode: shows what came in since the last frame.
    void onFrame();
    void contextMenu(const QPoint &pos);
    void resizeDone();
    void resizeTimerFunc();
    void on_btnMarkAll_clicked();
    void on_cmbRefreshRate_currentIndexChanged(int index);
    void on_btnMultiCurve_clicked();
    void on_btnGauge_clicked();
    void on_txtFilter_textChanged(const QString &text);
    void on_btnDataLog_clicked();
    // A lasting condition of the window's source that fails no job (its
    // configuration file does not read): shown in place of "Status: OK"
    // until the source clears it with an empty text.
    void setSourceNotice(const QString &text);
    // The window's source has its port open (at Connect, or again after a
    // failure): the status says so at once, "Status: connected to <port>",
    // until its first reading makes it "Status: OK". A source that sends no
    // reading keeps saying so until it fails.
    void setSourceOpen(const QString &port);
    // The user disconnected the window's source (its port closed, the
    // window kept): the status says so, "Status: disconnected from <port>"
    // (the port it was told opened when port is empty), with a rate of 0,
    // until the source opens its port again or fails. Readings that were
    // under way still show.
    void setSourceClosed(const QString &port);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void connectNotify(const QMetaMethod &signal) override;

private:
    void applyStoredRate(const QString &stored);
    void setPaused(bool paused);
    void showExportError(const QString &text);
    // The first curve of a plot, or null while it has none.
    static CustomQwtCurve *firstCurve(PlotWidget *plot);
    void drawFirstCurve(PlotWidget *plot);
    void drawFirstCurves();
    bool jobIsMine(const CJob &job) const;
    // The job whose values the window shows: the last one, or after a
    // failure the last that carried values.
    CJob &shownJob() { return m_lastResult == 0 ? m_lastJob : m_lastGoodJob; }
    // Realtime: values that have not reached the cells ask for a frame,
    // which writes them when their time comes.
    void askForWaitingValues();
    // The waiting values into the cells now.
    void writeWaitingValues();
    // Gives the result table the width its names, units and values need,
    // taken from the plots (which keep at least half), until the user moves
    // the splitter himself; where even that is too narrow the names give way,
    // so that each value stays in sight without scrolling.
    void fitTable();
    void setStatusOk();
    // The window's title among the open ones: what its exports are named by.
    QString titleText() const;
    bool runsInQueue() const;
    void refreshRegistryEntry();
    // The job's results are the rows, in their order.
    bool rowsInOrder(const CJob &job) const;
    // The row of each of the job's results; -1 where it has none.
    QVector<int> rowsOf(const CJob &job) const;
    // The job as the registry lists it: with every row.
    CJob registryJob(const CJob &job) const;

    CJob m_job;
    Ui::PlotWindow *ui;
    log4cplus::Logger logger;
    bool m_paused = false;
    QMutex m_plotMutex;
    QMap<QString, PlotWidgetContainer *> m_plots;
    QChar m_decimalPoint = QLatin1Char('.');
    QTimer m_refreshTimer;
    QElapsedTimer m_rateClock;
    qint64 m_rateStartWall = 0;
    // When the readings of the last RateSpanMs came, on the rate clock.
    std::deque<qint64> m_arrivals;
    quint64 m_messageCount = 0;
    bool m_started = false;
    bool m_realtime = false;
    // Realtime values wait for the next display frame.
    bool m_framePending = false;
    // A good job came whose values the cells do not show yet.
    bool m_valuesWaiting = false;
    // When realtime values last reached the table's cells.
    QElapsedTimer m_valueClock;
    // Brings the frame that writes the last values when no newer job does.
    QTimer m_valueTimer;
    CJob m_lastJob;
    int m_lastResult = 0;
    // After a failure, the last job that carried values: what the table
    // shows then, and what a gauge screen opened from here starts with.
    CJob m_lastGoodJob;
    bool m_hasGoodJob = false;
    QString m_sourceNotice;
    // The source's port opened after its last failure, and its name.
    bool m_sourceOpen = false;
    QString m_sourcePort;
    // Disconnected by the user, until the port opens again or a failure.
    bool m_sourceClosed = false;
    QString m_styleSheet;
    MdiHost *m_mainWindow = nullptr;
    QTimer m_resizeTimer;
    bool m_resizing = false;
    int m_lastWidth = -1;
    int m_lastHeight = -1;
    QSortFilterProxyModel *m_proxy = nullptr;
    QTimer m_columnTimer;
    // What each row's value cell was last written from: a result that
    // brings the same text, value and formats again leaves its cell as it
    // is, unread and unformatted (most values of a job repeat the last).
    struct ValueSource
    {
        std::string text;
        std::string numberFormat;
        quint64 realBits = 0;
        int format = -1;
        bool sameAs(const CJobResult &result) const;
        void take(const CJobResult &result);
    };
    QVector<ValueSource> m_valueSources;
    // The user placed the splitter: the table keeps the width he gave it.
    bool m_splitterMoved = false;
    // The table was fitted before the units came: fitted again with them.
    bool m_fitWithUnits = false;
    TranslationMgr *m_translations = nullptr;
    bool m_threads = false;
    qint64 m_startTime = 0;
    bool m_registered = false;
    // The result name of each row.
    QVector<std::string> m_rowNames;
    // The curves' own pens while the window is paused, by result name.
    QMap<QString, QPen> m_pausedPens;
    // An export error stays readable for a while before "Status: OK" returns.
    QElapsedTimer m_exportErrorClock;
};
