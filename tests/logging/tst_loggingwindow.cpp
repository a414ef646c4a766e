// The data-logger window as a user meets it: the main window in simulation,
// plot windows from createPlotWindow, finished jobs through the job receiver
// in its own thread, and the CSV files and side files on disk.
#include "bivtopoconverter.h"
#include "childwidget.h"
#include "datalogger.h"
#include "dataloggerset.h"
#include "filesizelimit.h"
#include "globaljobreceiver.h"
#include "loggingresulttableview.h"
#include "loggingwindow.h"
#include "loggingwindowhost.h"
#include "lreleasetool.h"
#include "mainwindow.h"
#include "mdiarea.h"
#include "plotwidget.h"
#include "plotwidgetcontainer.h"
#include "plotwindow.h"
#include "plotwindowfeed.h"
#include "resulttablemodel.h"
#include "resulttableview.h"
#include "threadcall.h"
#include "translationmgr.h"
#include "workdir.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <thread>

// Each private slot is one test, run between initTestCase and cleanupTestCase; slots with a _data
// partner run once per row.
class TestLoggingWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void formAsBuilt();
    void resultTableSpaceAndFilter();
    void noPlotWindowNoFile();
    void twoCurvesInTwoWindows();
    void columnTexts();
    void plotWithoutCurvesAddsNothing();
    void closingLastPlotWindowWhileLogging();
    void curveAddedWhileLoggingStartsSecondFile();
    void syncJobWithFillWritesNoLineOfItsOwn();
    void jobsOfOneNameOnTwoEcus();
    void resultsOfOneNameOfTwoJobsOfOneEcu();
    void resultsTitledAlikeOfOneJob();
    void resultTableHoldsEachEcusJob();
    void ruleWatchesItsOwnEcusValue();
    void returnSetsMarker();
    void commaWithCommaSeparatorRefused();
    void ruleStartsAndStopsFiles();
    void ruleBoundThatIsNoNumberRefused();
    void ruleListFollowsTheLoggedValues();
    void presetsTickRowsAndLeaveColumns();
    void invalidPresetFileNotOverwritten();
    void settingsRoundTrip();
    void badStoredSettingsGiveDefaults_data();
    void badStoredSettingsGiveDefaults();
    void folderBelowPlainFileReported();
    void fullDiskStopsWithEarlierLines_data();
    void fullDiskStopsWithEarlierLines();
    void linesSavedStayAfterStop_data();
    void linesSavedStayAfterStop();
    void openedByF1AndDataLogButton();
    void closingMainWindowWhileLoggingLeavesWholeFile();
    void startAndStopDuringJobStream();

private:
    // Holds the folder with the compiled translation catalogue for the whole run; cleanupTestCase
    // releases it.
    std::unique_ptr<WorkDir> catalogue;
};

namespace {
// The argument list each MainWindow is built with, passed as it stands.
QStringList simulation()
{
    return {QStringLiteral("kelvo"), QStringLiteral("simulation")};
}

// A plotted result as plotWindow takes it: result name, the display name its first job gives it,
// whether its row is ticked, and that first job's value.
struct Curve
{
    const char *name;
    const char *display;
    bool plotted = true;
    double value = 0.0;
};

ResultTableModel *tableOf(PlotWindow &p)
{
    // Looks the table up by object name; its model's rows are the results of the jobs the window
    // has received.
    return p.findChild<ResultTableView *>("tableView")->tableModel();
}

// Ticks a result's row in the plot window's table, as the user does.
void tick(PlotWindow &p, const char *result)
{
    ResultTableModel *model = tableOf(p);
    // Every row whose column-0 result has the given name is ticked, so the same name on several
    // rows ticks them all.
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->userData(r, 0).value<CJobResult>().name == result)
            model->setCellData(r, 0, Qt::Checked, Qt::CheckStateRole);
}

// A plot window for a job: its first job fills the table, then the rows
// of the plotted results are ticked.
PlotWindow &plotWindow(MainWindow &w, const char *ecu, const char *job, const QList<Curve> &results)
{
    CJob j(ecu, job);
    j.jobTitle = std::string(job) + " title";
    // The window is created from a job with only ECU and name; its table stays empty until the
    // first job below arrives.
    PlotWindow &p = w.createPlotWindow(j);
    p.show();
    QList<PlotWindowFeed::Value> values;
    for (const Curve &c : results)
        values << PlotWindowFeed::Value{c.name, 8, c.value};
    // All values use format 8; display names are set afterwards because makeJob's values carry
    // none.
    CJob first = PlotWindowFeed::makeJob(ecu, job, values);
    for (int i = 0; i < results.size(); ++i)
        first.results[i].displayName = results.at(i).display;
    PlotWindowFeed::send(first);
    // Rows can be ticked only once the job has reached the window and filled its table; past 5 s
    // the helper warns and goes on, and the test's own checks then fail.
    if (!QTest::qWaitFor([&p, &results] { return tableOf(p)->rowCount() == results.size(); }, 5000))
        qWarning("the plot window's table was not filled");
    for (const Curve &c : results)
        if (c.plotted)
            tick(p, c.name);
    return p;
}

LoggingWindow *openLogger(MainWindow &w)
{
    // Goes through the main window's action as the menu would; lastLoggingWindow is then the
    // window this opened.
    w.findChild<QAction *>(QStringLiteral("actionLogging"))->trigger();
    return w.lastLoggingWindow();
}

template <class T> T *in(LoggingWindow *lw, const char *name)
{
    return childWidget<T>(*lw, name);
}

QStringList texts(QListWidget *list)
{
    QStringList all;
    for (int i = 0; i < list->count(); ++i)
        all << list->item(i)->text();
    return all;
}

void send(const char *ecu, const char *job, const QList<PlotWindowFeed::Value> &values)
{
    PlotWindowFeed::send(PlotWindowFeed::makeJob(ecu, job, values));
}

QStringList warnings(LoggingWindow *lw)
{
    QStringList all;
    // Every QMessageBox still a child of the logger window counts, so the list grows over a test
    // and tests compare its size before and after an action.
    for (QMessageBox *box : lw->findChildren<QMessageBox *>())
        all << box->text();
    return all;
}

QStringList csvFiles(const QString &dir = QStringLiteral("."))
{
    // Names only, sorted, so tests can count files and pick them by order.
    return QDir(dir).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
}

QList<QByteArray> csvLines(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray all = f.readAll();
    // Only the final CR LF is cut, so the last line has no '\r' while every other keeps its own:
    // tests expect "time,A\r" for a header but ",,109" for a last line.
    if (all.endsWith("\r\n"))
        all.chop(2);
    return all.split('\n');
}

// Starts by the button and waits until the logger said so.
void start(LoggingWindow *lw)
{
    // The click goes through the window's own handler; QTRY_VERIFY then waits, up to its default
    // timeout, for the logger to report it runs.
    QTest::mouseClick(in<QPushButton>(lw, "btnExec"), Qt::LeftButton);
    QTRY_VERIFY(lw->isLogging());
}

void stop(LoggingWindow *lw)
{
    // The button reads Stop only while logging, so this click cannot start a log instead.
    QCOMPARE(in<QPushButton>(lw, "btnExec")->text(), QString("Stop"));
    QTest::mouseClick(in<QPushButton>(lw, "btnExec"), Qt::LeftButton);
    QTRY_VERIFY(!lw->isLogging());
}

void chooseTab(LoggingWindow *lw, const char *tab)
{
    auto *tabs = in<QTabWidget>(lw, "tabWidget");
    tabs->setCurrentWidget(in<QWidget>(lw, tab));
}

// Sets the rule's range over the first logged value.
void armRule(LoggingWindow *lw, const QString &min, const QString &max)
{
    // The rule is armed first, then the Rules tab opened, where the list of watched values is
    // filled from the logged columns.
    in<QCheckBox>(lw, "chkRuleEnable")->setChecked(true);
    chooseTab(lw, "tabRules");
    in<QLineEdit>(lw, "txtMin")->setText(min);
    in<QLineEdit>(lw, "txtMax")->setText(max);
}

// Waits until the logger thread has handled everything handed to it so far.
void drain(LoggingWindow *lw)
{
    // The short wait lets jobs still on their way from the sender reach the logger's queue first.
    QTest::qWait(20);
    std::atomic<bool> done{false};
    // The lambda runs in the logger's thread after the work queued before it, so once done is set
    // everything handed over earlier has been handled; the flag is atomic because two threads
    // touch it.
    ThreadCall::run(lw->dataLogger(), [&done] { done = true; });
    QTRY_VERIFY(done.load());
}

// A window without a main window around it goes at once when closed, while
// the test's working directory (where it writes its settings) is still there.
void closeNow(LoggingWindow *lw)
{
    // The QPointer goes null once the window deletes itself on close.
    QPointer<LoggingWindow> window(lw);
    QVERIFY(lw->close());
    QTRY_VERIFY(window.isNull());
}

// A line's cells under the header's titles.
QMap<QString, QString> cellsOf(const QByteArray &header, const QByteArray &line)
{
    // Splits on ',' only, so it serves logs written with the comma separator, the window's
    // default.
    const QList<QByteArray> titles = header.trimmed().split(',');
    const QList<QByteArray> cells = line.trimmed().split(',');
    QMap<QString, QString> all;
    // Title 0 is the time column and is skipped; a line with fewer cells than titles gives "?" for
    // the missing ones, which no expected row contains.
    for (int i = 1; i < titles.size(); ++i)
        all.insert(QString::fromLatin1(titles.at(i)), i < cells.size() ? QString::fromLatin1(cells.at(i)) : "?");
    return all;
}

QListWidgetItem *itemOf(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    // nullptr when the text is missing or shown more than once, so a test using it also proves the
    // text is unique.
    return found.size() == 1 ? found.first() : nullptr;
}

// Logs a job of MSV70's, one of D73N57C0's and one more of MSV70's (all
// "MW"), waits for that many lines; the lines, cells by title.
void logThreeJobsOfTwoEcus(LoggingWindow *lw, int lineCount, QList<QMap<QString, QString>> &rows)
{
    rows.clear();
    start(lw);
    // Taken before the jobs are sent and before the stop.
    const QString file = lw->dataLogger()->fileName();
    send("MSV70", "MW", {{"ENG", 8, 3000}, {"TCLNT", 8, 90}});
    send("D73N57C0", "MW", {{"ENG", 8, 800}, {"TCLNT", 8, 20}, {"SPEED", 8, 50}});
    send("MSV70", "MW", {{"ENG", 8, 3100}, {"TCLNT", 8, 91}});
    // Once the logger counts the expected lines, drain makes sure nothing else is pending before
    // the stop, so a stray extra line would be in the file.
    QTRY_COMPARE(lw->dataLogger()->lineCount(), lineCount);
    drain(lw);
    stop(lw);
    const QList<QByteArray> lines = csvLines(file);
    for (int i = 1; i < lines.size(); ++i)
        rows << cellsOf(lines.first(), lines.at(i));
}

int rowOf(LoggingResultTableView *table, const QString &result)
{
    const QList<LoggingResultTableView::Row> rows = table->rows();
    for (int r = 0; r < rows.size(); ++r)
        if (rows.at(r).result == result)
            return r;
    // -1 when no row has that result.
    return -1;
}

// Lets a LoggingWindow be built without a MainWindow: it offers no plot windows and accepts the
// job listener, so the window's lists stay empty.
class FakeHost : public LoggingWindowHost
{
public:
    QList<PlotWindow *> plotWindows() override { return {}; }
    bool connectJobListener(QObject *) override { return true; }
};
} // namespace

void TestLoggingWindow::initTestCase()
{
    // The catalogue is compiled with lrelease, so the test case cannot run without it.
    QVERIFY2(!LReleaseTool::path().isEmpty(), "lrelease (qttools5-dev-tools) is needed");
    catalogue = std::make_unique<WorkDir>();
    // Relative to the catalogue's folder; each file name below is joined through filePath.
    const QString base = "translations/jobs_all_en_EN";
    // "-" for the upper-cased name sends the look-up to the name as it is.
    QVERIFY(catalogue->write(base + ".txt", "STAT_RPM_WERT\tRES_S\tRPM\n"
                                            "STAT_MIXED_WERT\tRES_S\t-\n"
                                            "Stat_Mixed_Wert\tRES_S\tMixed\n"));
    BivToPoConverter conv;
    // The tab-separated text becomes a .po file, then the .qm that TranslationMgr must report
    // loaded.
    conv.convert(catalogue->filePath(base + ".txt"), catalogue->filePath(base + ".po"));
    QString log;
    QVERIFY2(LReleaseTool::compile(catalogue->filePath(base + ".po"), catalogue->filePath(base + ".qm"), &log),
             qPrintable(log));
    QVERIFY(TranslationMgr::instance()->isLoaded());
}

void TestLoggingWindow::cleanupTestCase()
{
    catalogue.reset();
}

void TestLoggingWindow::formAsBuilt()
{
    WorkDir wd;
    FakeHost host;
    // Built with no parent; WA_DeleteOnClose, checked below, is what closeNow relies on to delete
    // it.
    auto *lw = new LoggingWindow(nullptr, &host);
    QCOMPARE(lw->windowTitle(), QString("Data Logger"));
    QVERIFY(lw->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(in<QLabel>(lw, "labelFileName")->text(), QString("Not saving"));
    QCOMPARE(in<QLabel>(lw, "labelLinesCount")->text(), QString("0"));
    QCOMPARE(in<QPushButton>(lw, "btnExec")->text(), QString("Start datalog"));
    auto *tabs = in<QTabWidget>(lw, "tabWidget");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    QCOMPARE(titles, (QStringList{"Data", "Basic Setup", "Sync jobs", "Rules"}));
    // The Data tab, object name "tab", is shown first.
    QCOMPARE(tabs->currentWidget(), in<QWidget>(lw, "tab"));
    QVERIFY(!in<QWidget>(lw, "tabJobData")->isEnabled());
    auto items = [lw](const char *combo) {
        QStringList all;
        auto *box = in<QComboBox>(lw, combo);
        for (int i = 0; i < box->count(); ++i)
            all << box->itemText(i) + "=" + box->itemData(i).toString();
        return all;
    };
    QCOMPARE(items("cmdTimeFormat"), (QStringList{"Milliseconds=0", "Time in seconds=1", "Current time=2",
                                                   "System time milliseconds=3"}));
    QCOMPARE(items("cmbCSVSep"), (QStringList{"Semi-colon=0", "Comma=1", "Tab=2"}));
    QCOMPARE(items("cmdParamDisplay"), (QStringList{"Original=", "Translated=", "Result name="}));
    auto *table = in<LoggingResultTableView>(lw, "tableView");
    QStringList headers;
    // The headers come from the source model, not from the filter proxy.
    for (int c = 0; c < table->sourceModel()->columnCount(); ++c)
        headers << table->sourceModel()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"Source", "Job", "Result", "Value"}));
    closeNow(lw);
}

void TestLoggingWindow::resultTableSpaceAndFilter()
{
    // A standalone table, filled directly rather than through a window.
    LoggingResultTableView table;
    CJob a = PlotWindowFeed::makeJob("E1", "JOB_A", {{"RA", 8, 1.5}, {"RB", 8, 2}});
    CJob b = PlotWindowFeed::makeJob("E2", "JOB_B", {{"RC", 8, 3}});
    table.fill({a, b});
    table.show();
    QCOMPARE(table.sourceModel()->rowCount(), 3);
    QCOMPARE(table.sourceModel()->item(0, 3)->text(), QString("1.5"));
    // Space toggles every selected row, in the shown order whatever the filter.
    table.setFilterText("r[ac]");
    // "r[ac]" matches RA and RC though they are upper case, so the filter ignores case.
    QCOMPARE(table.proxyModel()->rowCount(), 2);
    table.selectAll();
    // Space toggles every selected shown row: source rows 0 and 2 become ticked while RB, filtered
    // out, stays as it was.
    QTest::keyClick(&table, Qt::Key_Space);
    QVERIFY(table.isChecked(0) && !table.isChecked(1) && table.isChecked(2));
    QCOMPARE(table.checkedShownRows().size(), 2);
    // checkedShownRows follows the shown order, so its second entry is RC's row, of E2.
    QCOMPARE(table.checkedShownRows().at(1).ecu, QString("E2"));
    table.selectRow(0);
    QTest::keyClick(&table, Qt::Key_Space);
    QVERIFY(!table.isChecked(0) && table.isChecked(2));
    // Other keys do not toggle.
    QTest::keyClick(&table, Qt::Key_A);
    QVERIFY(!table.isChecked(0));
    // A pattern that is no valid expression filters by its plain text.
    table.setFilterText("[");
    // "[" is no valid expression; as plain text it matches nothing.
    QCOMPARE(table.proxyModel()->rowCount(), 0);
    table.setFilterText("");
    QCOMPARE(table.proxyModel()->rowCount(), 3);
}

void TestLoggingWindow::noPlotWindowNoFile()
{
    WorkDir wd;
    // No plot window exists, so the logger has nothing to log.
    MainWindow w(simulation());
    LoggingWindow *lw = openLogger(w);
    QVERIFY(lw);
    QCOMPARE(in<QListWidget>(lw, "listResultNames")->count(), 0);
    QTest::mouseClick(in<QPushButton>(lw, "btnExec"), Qt::LeftButton);
    // Start is refused with a warning instead of opening an empty log.
    QCOMPARE(warnings(lw), QStringList{"No results selected !"});
    QTest::qWait(50);
    QVERIFY(!lw->isLogging());
    QCOMPARE(in<QPushButton>(lw, "btnExec")->text(), QString("Start datalog"));
    QVERIFY(csvFiles().isEmpty());
}

void TestLoggingWindow::twoCurvesInTwoWindows()
{
    WorkDir wd;
    MainWindow w(simulation());
    LoggingWindow *lw = openLogger(w);
    plotWindow(w, "ECU1", "JOB_A", {{"RA", "Value A"}});
    plotWindow(w, "ECU2", "JOB_B", {{"RB", "Value B"}});
    // Each plotted curve becomes one entry, titled by its display name.
    QCOMPARE(texts(in<QListWidget>(lw, "listResultNames")), (QStringList{"Value A", "Value B"}));

    start(lw);
    const QString file = lw->dataLogger()->fileName();
    // The label counts the logged values, 2 here, and names the file the logger opened.
    QCOMPARE(in<QLabel>(lw, "labelFileName")->text(), "Saving 2 values to " + file);
    QCOMPARE(in<QPushButton>(lw, "btnExec")->text(), QString("Stop"));
    for (int i = 0; i < 10; ++i) {
        send("ECU1", "JOB_A", {{"RA", 8, 1.5 + i}});
        send("ECU2", "JOB_B", {{"RB", 8, 100.0 + i}});
    }
    // 10 rounds of two jobs make 20 lines.
    QTRY_COMPARE(lw->dataLogger()->lineCount(), 20);
    QTRY_COMPARE(in<QLabel>(lw, "labelLinesCount")->text(), QString("20"));
    stop(lw);
    QCOMPARE(in<QLabel>(lw, "labelFileName")->text(), "Saved:" + file);
    // After a stop the button reads Start, not the Start datalog of a fresh window.
    QCOMPARE(in<QPushButton>(lw, "btnExec")->text(), QString("Start"));

    const QList<QByteArray> lines = csvLines(file);
    // The header and 20 lines.
    QCOMPARE(lines.size(), 21);
    // Header titles are the display names, comma separated.
    QCOMPARE(lines.first(), QByteArray("time,Value A,Value B\r"));
    // Fill off: each job fills its own column.
    QVERIFY2(lines.at(1).endsWith(",1.5,\r"), lines.at(1));
    // The last line, JOB_B's tenth with 109, has no '\r' because csvLines cut it.
    QVERIFY2(lines.at(20).endsWith(",,109"), lines.at(20));

    QFile info(file + ".info");
    QVERIFY(info.open(QIODevice::ReadOnly));
    QDomDocument doc;
    QVERIFY(doc.setContent(&info));
    const QDomNodeList columns = doc.elementsByTagName("column");
    QCOMPARE(columns.size(), 2);
    QCOMPARE(columns.at(0).firstChildElement("ecu").text(), QString("ECU1"));
    QCOMPARE(columns.at(0).firstChildElement("jobname").text(), QString("JOB_A"));
    QCOMPARE(columns.at(1).firstChildElement("jobname").text(), QString("JOB_B"));
    // The side file's resultname is the display name the column was logged under.
    QCOMPARE(columns.at(1).firstChildElement("resultname").text(), QString("Value B"));
    // Comma is the default separator, so the side file reports ','.
    QCOMPARE(doc.elementsByTagName("CSVSeparator").at(0).toElement().text(), QString(","));
}

void TestLoggingWindow::columnTexts()
{
    WorkDir wd;
    MainWindow w(simulation());
    // STAT_RPM_WERT and Stat_Mixed_Wert have catalogue entries written in initTestCase.
    plotWindow(w, "ECU1", "JOB_A", {{"STAT_RPM_WERT", "Engine speed"}, {"Stat_Mixed_Wert", "Mixed long"}});
    // STAT_BARE is plotted with an empty display name; STAT_NONE has no catalogue entry.
    plotWindow(w, "ECU1", "JOB_B", {{"STAT_NONE", "No text"}, {"STAT_BARE", ""}});
    LoggingWindow *lw = openLogger(w);
    // A result with a short text, one whose upper-cased name answers "-"
    // (then the name as it is counts), one without any, and one whose plot
    // carries no display name. Plots are in result-name order within their
    // window (upper case first).
    const struct
    {
        // The index to select in cmdParamDisplay, then the titles expected both in the list and in
        // the logger's filter.
        int mode;
        QStringList titles;
    } modes[] = {
        {2, {"STAT_RPM_WERT", "Stat_Mixed_Wert", "STAT_BARE", "STAT_NONE"}},
        {1, {"RPM", "Mixed", "STAT_BARE", "STAT_NONE"}},
        {0, {"Engine speed", "Mixed long", "STAT_BARE", "No text"}},
    };
    auto *mode = in<QComboBox>(lw, "cmdParamDisplay");
    for (const auto &m : modes) {
        mode->setCurrentIndex(m.mode);
        // setCurrentIndex does not emit activated, which only a user's choice does, so the signal
        // is invoked by hand for the window to react.
        QMetaObject::invokeMethod(mode, "activated", Q_ARG(int, m.mode));
        QCOMPARE(texts(in<QListWidget>(lw, "listResultNames")), m.titles);
        // The new titles reach the logger in its own thread; drain waits for that before
        // saveFilter is read.
        drain(lw);
        QStringList logged;
        for (const CJobResultPair &pair : lw->dataLogger()->saveFilter())
            logged << QString::fromLatin1(pair.resultDisplayName.c_str());
        QCOMPARE(logged, m.titles);
    }
    // Whatever the titles, the filter keeps the result's own name, here in mixed case.
    QCOMPARE(lw->saveFilter().at(1).resultName, std::string("Stat_Mixed_Wert"));
    QCOMPARE(lw->saveFilter().at(2).job.getDisplayName(), QString("JOB_B"));
}

void TestLoggingWindow::plotWithoutCurvesAddsNothing()
{
    WorkDir wd;
    MainWindow w(simulation());
    PlotWindow &p = plotWindow(w, "ECU1", "JOB_A", {{"RA", "A"}});
    // A plot whose curve is not there (yet): nothing to log from it.
    auto *empty = new PlotWidgetContainer(&p);
    // The container sits in the window's map under a key sorting before the real curve, but holds
    // no curve.
    p.plotWidgets().insert("AAA_EMPTY", empty);
    LoggingWindow *lw = openLogger(w);
    // Only the real curve is listed.
    QCOMPARE(texts(in<QListWidget>(lw, "listResultNames")), QStringList{"A"});
    start(lw);
    QCOMPARE(in<QLabel>(lw, "labelFileName")->text(), "Saving 1 values to " + lw->dataLogger()->fileName());
    stop(lw);
    // Removed from the map before it is deleted, so the map holds no pointer to a deleted widget.
    p.plotWidgets().remove("AAA_EMPTY");
    delete empty;
}

void TestLoggingWindow::closingLastPlotWindowWhileLogging()
{
    WorkDir wd;
    MainWindow w(simulation());
    PlotWindow &p = plotWindow(w, "ECU1", "JOB_A", {{"RA", "A"}});
    LoggingWindow *lw = openLogger(w);
    start(lw);
    send("ECU1", "JOB_A", {{"RA", 8, 7}});
    QTRY_COMPARE(lw->dataLogger()->lineCount(), 1);
    const QString file = lw->dataLogger()->fileName();
    QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(p.parentWidget());
    // Made active before it is closed, as a user's close would find it.
    w.mdi()->setActiveSubWindow(sub);
    sub->close();
    // Waits until the main window no longer lists the plot window.
    QTRY_VERIFY(w.plotWindows().isEmpty());
    QTRY_COMPARE(in<QListWidget>(lw, "listResultNames")->count(), 0);
    // Closing the last plot ends no log: the logger keeps its file open.
    QVERIFY(lw->isLogging());
    // The file takes no more lines: the window does not say it saves a value.
    QCOMPARE(in<QLabel>(lw, "labelFileName")->text(), "Saving 0 values to " + file);
    stop(lw);
    QCOMPARE(in<QLabel>(lw, "labelFileName")->text(), "Saved:" + file);
    // The header and the one line written before the close; nothing was added after it.
    QCOMPARE(csvLines(file).size(), 2);
}

void TestLoggingWindow::curveAddedWhileLoggingStartsSecondFile()
{
    WorkDir wd;
    MainWindow w(simulation());
    // RB's curve exists but is not ticked, so only A is logged at first.
    PlotWindow &p = plotWindow(w, "ECU1", "JOB_A", {{"RA", "A"}, {"RB", "B", false}});
    LoggingWindow *lw = openLogger(w);
    start(lw);
    const QString first = lw->dataLogger()->fileName();
    send("ECU1", "JOB_A", {{"RA", 8, 1}, {"RB", 8, 2}});
    QTRY_COMPARE(lw->dataLogger()->lineCount(), 1);
    // Ticking B changes the columns; the next job starts a second file instead of adding B to the
    // first.
    tick(p, "RB");
    QCOMPARE(texts(in<QListWidget>(lw, "listResultNames")), (QStringList{"A", "B"}));
    send("ECU1", "JOB_A", {{"RA", 8, 3}, {"RB", 8, 4}});
    // The wait ends when the logger reports another file name, opened while handling the second
    // job.
    QTRY_VERIFY(lw->dataLogger()->fileName() != first);
    const QString second = lw->dataLogger()->fileName();
    QTRY_COMPARE(in<QLabel>(lw, "labelFileName")->text(), "Saving 2 values to " + second);
    QVERIFY(lw->isLogging());
    stop(lw);
    const QList<QByteArray> one = csvLines(first);
    // Each file has its header and one line: the first with the job of 1, the second with the job
    // of 3 and 4.
    QCOMPARE(one.size(), 2);
    QCOMPARE(one.first(), QByteArray("time,A\r"));
    const QList<QByteArray> two = csvLines(second);
    QCOMPARE(two.size(), 2);
    QCOMPARE(two.first(), QByteArray("time,A,B\r"));
    QVERIFY2(two.at(1).endsWith(",3,4"), two.at(1));
}

void TestLoggingWindow::syncJobWithFillWritesNoLineOfItsOwn()
{
    WorkDir wd;
    MainWindow w(simulation());
    plotWindow(w, "ECU1", "JOB_A", {{"RA", "A"}});
    plotWindow(w, "ECU1", "JOB_B", {{"RB", "B"}});
    LoggingWindow *lw = openLogger(w);
    // Fill on, so JOB_A's lines carry the last value of the sync job's column.
    in<QCheckBox>(lw, "chkFillCols")->setChecked(true);
    chooseTab(lw, "tabSync");
    auto *available = in<QListWidget>(lw, "listSyncJobs");
    auto *selected = in<QListWidget>(lw, "listSelectedSyncJobs");
    // The available list shows job titles, JOB_B's first; each entry keeps the job name under
    // Qt::UserRole and as its tooltip.
    QCOMPARE(texts(available), (QStringList{"JOB_B title", "JOB_A title"}));
    QCOMPARE(available->item(0)->data(Qt::UserRole).toString(), QString("JOB_B"));
    QCOMPARE(available->item(0)->toolTip(), QString("JOB_B"));
    // A click moves an entry over, and back.
    for (int i = 0; i < 3; ++i) {
        // Clicks alternate: the first moves JOB_B to the selected list, the second moves it back
        // to the top of the available list, the third moves it over again.
        QListWidget *from = i % 2 ? selected : available;
        const QRect rect = from->visualItemRect(from->item(0));
        QTest::mouseClick(from->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    QCOMPARE(texts(selected), QStringList{"JOB_B title"});
    QCOMPARE(texts(available), QStringList{"JOB_A title"});
    start(lw);
    send("ECU1", "JOB_A", {{"RA", 8, 1}});
    send("ECU1", "JOB_B", {{"RB", 8, 2}});
    send("ECU1", "JOB_A", {{"RA", 8, 3}});
    // Three jobs give two lines: the synced JOB_B writes none of its own here, since JOB_A wrote
    // the first line.
    QTRY_COMPARE(lw->dataLogger()->lineCount(), 2);
    drain(lw);
    const QString file = lw->dataLogger()->fileName();
    stop(lw);
    const QList<QByteArray> lines = csvLines(file);
    QCOMPARE(lines.size(), 3);
    // The first line has JOB_A's 1 and an empty B, JOB_B not having run yet.
    QVERIFY2(lines.at(1).endsWith(",1,\r"), lines.at(1));
    // The second line has JOB_A's 3 and JOB_B's 2, carried by fill; as the file's last line it has
    // no '\r' after csvLines.
    QVERIFY2(lines.at(2).endsWith(",3,2"), lines.at(2));
}

// MSV70's and D73N57C0's jobs of one name run together: the engine speed
// and coolant of one, the vehicle speed of the other are logged, each in its
// own columns; the sync list offers the two jobs apart.
void TestLoggingWindow::jobsOfOneNameOnTwoEcus()
{
    WorkDir wd;
    MainWindow w(simulation());
    plotWindow(w, "MSV70", "MW", {{"ENG", "Engine speed"}, {"TCLNT", "Coolant temperature"}});
    plotWindow(w, "D73N57C0", "MW",
               {{"ENG", "Engine speed", false}, {"TCLNT", "Coolant temperature", false}, {"SPEED", "Vehicle speed"}});
    LoggingWindow *lw = openLogger(w);
    // ENG and TCLNT of MSV70 and SPEED of D73N57C0 are ticked; the other ECU's ENG and TCLNT are
    // not.
    QCOMPARE(texts(in<QListWidget>(lw, "listResultNames")).size(), 3);
    chooseTab(lw, "tabSync");
    auto *available = in<QListWidget>(lw, "listSyncJobs");
    // Two entries for one job name, each titled with its ECU so they can be told apart.
    QCOMPARE(available->count(), 2);
    QListWidgetItem *other = itemOf(available, "MW title (D73N57C0)");
    QVERIFY(other && itemOf(available, "MW title (MSV70)"));
    // The tooltip gives the job name with its ECU, without the title.
    QCOMPARE(other->toolTip(), QString("MW (D73N57C0)"));

    using Row = QMap<QString, QString>;
    // The expected cells of a line under the three titles the lines carry.
    auto row = [](const char *n, const char *t, const char *v) {
        return Row{{"Engine speed", n}, {"Coolant temperature", t}, {"Vehicle speed", v}};
    };
    QList<Row> lines;
    // Fill off: each job's line carries its own values only.
    logThreeJobsOfTwoEcus(lw, 3, lines);
    QCOMPARE(lines, (QList<Row>{row("3000", "90", ""), row("", "", "50"), row("3100", "91", "")}));

    // Fill on, D73N57C0's job synced: it writes no line of its own (after
    // the first), MSV70's job writes its lines with the other's speed.
    in<QCheckBox>(lw, "chkFillCols")->setChecked(true);
    const QRect rect = available->visualItemRect(other);
    // A click on D73N57C0's entry moves it to the selected sync jobs.
    QTest::mouseClick(available->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCOMPARE(texts(in<QListWidget>(lw, "listSelectedSyncJobs")), QStringList{"MW title (D73N57C0)"});
    QCOMPARE(texts(available), QStringList{"MW title (MSV70)"});
    // Two lines expected this time.
    logThreeJobsOfTwoEcus(lw, 2, lines);
    // MSV70's first line has an empty vehicle speed, D73N57C0 not having run; its second carries
    // 50 from the synced job.
    QCOMPARE(lines, (QList<Row>{row("3000", "90", ""), row("3100", "91", "50")}));
}

// Two jobs of one ECU give an "Engine speed" each: the lists name each
// with its job as well, the ECU alone would not tell them apart.
void TestLoggingWindow::resultsOfOneNameOfTwoJobsOfOneEcu()
{
    WorkDir wd;
    MainWindow w(simulation());
    plotWindow(w, "MSV70", "MW", {{"ENG", "Engine speed"}});
    plotWindow(w, "MSV70", "MOTOR", {{"ENG", "Engine speed"}});
    plotWindow(w, "D73N57C0", "MW", {{"ENG", "Engine speed"}});
    LoggingWindow *lw = openLogger(w);
    QStringList names = texts(in<QListWidget>(lw, "listResultNames"));
    // Sorted, as only the titles are checked, not their order.
    names.sort();
    // MSV70's two results add their job to the ECU; D73N57C0's single one needs only its ECU.
    QCOMPARE(names, (QStringList{"Engine speed (D73N57C0)", "Engine speed (MSV70 MOTOR)", "Engine speed (MSV70 MW)"}));
}

// Two results of one job titled alike (translated to one text): the list
// names each with its result name, as the Log Viewer reads them back; the
// other ECU's result then has a name of its own.
void TestLoggingWindow::resultsTitledAlikeOfOneJob()
{
    WorkDir wd;
    MainWindow w(simulation());
    plotWindow(w, "MSV70", "MW", {{"ENG", "Engine speed"}, {"ENG_FILT", "Engine speed"}, {"TEMP", "Coolant"}});
    plotWindow(w, "D73N57C0", "MW", {{"ENG", "Engine speed"}});
    LoggingWindow *lw = openLogger(w);
    QStringList names = texts(in<QListWidget>(lw, "listResultNames"));
    names.sort();
    // Within MSV70's job the result names set the titles apart; D73N57C0's result, now the only
    // plain Engine speed, keeps the bare title.
    QCOMPARE(names, (QStringList{"Coolant", "Engine speed", "Engine speed (ENG)", "Engine speed (ENG_FILT)"}));
}

// Two ECUs' windows of one job: the result table (what presets tick)
// has each ECU's rows, with the values of its latest run; closing one
// window leaves the other's rows.
void TestLoggingWindow::resultTableHoldsEachEcusJob()
{
    WorkDir wd;
    MainWindow w(simulation());
    // Each window's first job carries 10 or 20; the sends below replace them with 11 and 21.
    PlotWindow &motor = plotWindow(w, "MSV70", "IDENT", {{"ID_SW", "Software", true, 10}});
    PlotWindow &gearbox = plotWindow(w, "D73N57C0", "IDENT", {{"ID_SW", "Software", true, 20}});
    send("MSV70", "IDENT", {{"ID_SW", 8, 11}});
    send("D73N57C0", "IDENT", {{"ID_SW", 8, 21}});
    // Two messages each, the first job and the send, so both windows hold their latest values
    // before the logger opens.
    QTRY_COMPARE(motor.messageCount(), quint64(2));
    QTRY_COMPARE(gearbox.messageCount(), quint64(2));
    LoggingWindow *lw = openLogger(w);
    auto *table = in<LoggingResultTableView>(lw, "tableView");
    auto shown = [table] {
        QStringList all;
        const QList<LoggingResultTableView::Row> rows = table->rows();
        for (int r = 0; r < rows.size(); ++r)
            all << QStringList{rows.at(r).ecu, rows.at(r).job, rows.at(r).result,
                               table->sourceModel()->item(r, 3)->text()}
                       .join(' ');
        all.sort();
        return all;
    };
    // Each ECU's row shows its own latest value; neither takes the other's.
    QTRY_COMPARE(shown(), (QStringList{"D73N57C0 IDENT ID_SW 21", "MSV70 IDENT ID_SW 11"}));

    auto *sub = qobject_cast<QMdiSubWindow *>(motor.parentWidget());
    w.mdi()->setActiveSubWindow(sub);
    sub->close();
    QTRY_COMPARE(w.plotWindows().size(), 1);
    // Only the remaining window's row is left after the close.
    QTRY_COMPARE(shown(), (QStringList{"D73N57C0 IDENT ID_SW 21"}));
}

// Two ECUs' engine speeds are logged; the rule watches MSV70's: the other
// ECU's value, out of the range, leaves the file open.
void TestLoggingWindow::ruleWatchesItsOwnEcusValue()
{
    WorkDir wd;
    MainWindow w(simulation());
    plotWindow(w, "MSV70", "MW", {{"ENG", "Engine speed"}});
    plotWindow(w, "D73N57C0", "MW", {{"ENG", "Engine speed"}, {"SPEED", "Vehicle speed"}});
    LoggingWindow *lw = openLogger(w);
    // The lists tell the two engine speeds apart.
    QCOMPARE(texts(in<QListWidget>(lw, "listResultNames")),
             (QStringList{"Engine speed (MSV70)", "Engine speed (D73N57C0)", "Vehicle speed"}));
    // The range 1000 to 5000: 3000 lies inside, 800 and 500 outside.
    armRule(lw, "1000", "5000");
    auto *watched = in<QComboBox>(lw, "cmbJobs");
    // Three logged values, two of them engine speeds.
    QCOMPARE(watched->count(), 3);
    watched->setCurrentIndex(watched->findText("Engine speed (MSV70)"));
    QVERIFY(watched->currentIndex() >= 0);
    // Refreshing the tab keeps that choice, not the other ECU's of that name.
    chooseTab(lw, "tab");
    // Leaving and reopening the Rules tab refills its list; the chosen entry is found again with
    // its ECU.
    chooseTab(lw, "tabRules");
    QCOMPARE(watched->currentText(), QString("Engine speed (MSV70)"));

    start(lw);
    const QString file = lw->dataLogger()->fileName();
    send("MSV70", "MW", {{"ENG", 8, 3000}});
    send("D73N57C0", "MW", {{"ENG", 8, 800}, {"SPEED", 8, 50}});
    QTRY_COMPARE(lw->dataLogger()->lineCount(), 2);
    drain(lw);
    // Lets status changes the logger sent the window arrive before isLogging is read.
    QCoreApplication::processEvents();
    QVERIFY(lw->isLogging());
    // D73N57C0's 800, outside the range, neither stopped the log nor started another file.
    QCOMPARE(lw->dataLogger()->fileName(), file);
    // MSV70's own engine speed out of the range stops it.
    send("MSV70", "MW", {{"ENG", 8, 500}});
    QTRY_VERIFY(!lw->isLogging());
    const QList<QByteArray> lines = csvLines(file);
    // The header and the two lines before the stop; MSV70's 500 was not written.
    QCOMPARE(lines.size(), 3);
    // D73N57C0's line has its vehicle speed in its own column.
    QCOMPARE(cellsOf(lines.first(), lines.at(2)).value("Vehicle speed"), QString("50"));
}

void TestLoggingWindow::returnSetsMarker()
{
    WorkDir wd;
    MainWindow w(simulation());
    plotWindow(w, "ECU1", "JOB_A", {{"RA", "A"}});
    LoggingWindow *lw = openLogger(w);
    // With the marker column on, each line also carries the marker count.
    in<QCheckBox>(lw, "chkMarker")->setChecked(true);
    start(lw);
    send("ECU1", "JOB_A", {{"RA", 8, 1}});
    QTRY_COMPARE(lw->dataLogger()->lineCount(), 1);
    // Return on the window sets a marker, so the next line reads Marker.1.
    QTest::keyClick(lw, Qt::Key_Return);
    send("ECU1", "JOB_A", {{"RA", 8, 2}});
    QTRY_COMPARE(lw->dataLogger()->lineCount(), 2);
    // Enter in the folder's line edit also sets a marker rather than acting on the edit, giving
    // Marker.2.
    QTest::keyClick(in<QLineEdit>(lw, "txtLogFIle"), Qt::Key_Enter);
    send("ECU1", "JOB_A", {{"RA", 8, 3}});
    QTRY_COMPARE(lw->dataLogger()->lineCount(), 3);
    const QString file = lw->dataLogger()->fileName();
    stop(lw);
    const QList<QByteArray> lines = csvLines(file);
    QCOMPARE(lines.first(), QByteArray("time,A,MARKER\r"));
    QVERIFY(lines.at(1).endsWith(",1,Marker.0\r"));
    QVERIFY(lines.at(2).endsWith(",2,Marker.1\r"));
    // The last line has no '\r' after csvLines.
    QVERIFY(lines.at(3).endsWith(",3,Marker.2"));
}

void TestLoggingWindow::commaWithCommaSeparatorRefused()
{
    WorkDir wd;
    MainWindow w(simulation());
    plotWindow(w, "ECU1", "JOB_A", {{"RA", "A"}});
    LoggingWindow *lw = openLogger(w);
    // chkComma asks for a decimal comma; cmbCSVSep's index 1 is Comma, so numbers would split
    // their cells.
    in<QCheckBox>(lw, "chkComma")->setChecked(true);
    in<QComboBox>(lw, "cmbCSVSep")->setCurrentIndex(1);
    QTest::mouseClick(in<QPushButton>(lw, "btnExec"), Qt::LeftButton);
    QCOMPARE(warnings(lw).size(), 1);
    // The warning names the separator choice by its text.
    QVERIFY2(warnings(lw).first().contains("\"Comma\""), qPrintable(warnings(lw).first()));
    QTest::qWait(50);
    QVERIFY(!lw->isLogging());
    QVERIFY(csvFiles().isEmpty());
    // With the semicolon the comma is fine.
    in<QComboBox>(lw, "cmbCSVSep")->setCurrentIndex(0);
    start(lw);
    send("ECU1", "JOB_A", {{"RA", 8, 2.5}});
    QTRY_COMPARE(lw->dataLogger()->lineCount(), 1);
    const QString file = lw->dataLogger()->fileName();
    stop(lw);
    // With ';' between cells, 2.5 is written as 2,5.
    QVERIFY2(csvLines(file).at(1).endsWith(";2,5"), csvLines(file).at(1));
}

void TestLoggingWindow::ruleStartsAndStopsFiles()
{
    WorkDir wd;
    MainWindow w(simulation());
    plotWindow(w, "ECU1", "JOB_A", {{"RA", "A"}, {"RB", "B"}});
    LoggingWindow *lw = openLogger(w);
    // The range 10 to 20: 15 lies inside, 25 outside; B's 99 is not watched.
    armRule(lw, "10", "20");
    auto *watched = in<QComboBox>(lw, "cmbJobs");
    QCOMPARE(watched->count(), 2);
    // Each entry goes in at the top.
    QCOMPARE(watched->itemText(0), QString("B"));
    // Index 1 is A, the first value added.
    watched->setCurrentIndex(1);
    QCOMPARE(watched->currentText(), QString("A"));
    start(lw);
    const QString first = lw->dataLogger()->fileName();
    // 15 lies inside: the file's first line.
    send("ECU1", "JOB_A", {{"RA", 8, 15}, {"RB", 8, 99}});
    // A's 25 leaves the range and stops the file; button and label show the stopped state.
    send("ECU1", "JOB_A", {{"RA", 8, 25}, {"RB", 8, 99}});
    QTRY_VERIFY(!lw->isLogging());
    QCOMPARE(in<QPushButton>(lw, "btnExec")->text(), QString("Start"));
    QCOMPARE(in<QLabel>(lw, "labelFileName")->text(), "Saved:" + first);
    // Back inside the range: the armed rule opens a new file without a click.
    send("ECU1", "JOB_A", {{"RA", 8, 15}, {"RB", 8, 99}});
    QTRY_VERIFY(lw->isLogging());
    QVERIFY(lw->dataLogger()->fileName() != first);
    QCOMPARE(csvFiles().size(), 2);
    QCOMPARE(csvLines(first).size(), 2); // 15 logged, 25 stopped it
    // After the user's Stop the armed rule still opens a file.
    stop(lw);
    // The rule stays armed after a Stop by hand, so the next job inside the range starts a third
    // file and the button reads Stop again.
    send("ECU1", "JOB_A", {{"RA", 8, 15}, {"RB", 8, 99}});
    QTRY_VERIFY(lw->isLogging());
    QCOMPARE(in<QPushButton>(lw, "btnExec")->text(), QString("Stop"));
    QCOMPARE(csvFiles().size(), 3);

    // Closing disarms the rule before the stop: no file after the close.
    QPointer<LoggingWindow> gone(lw);
    // Closing the sub-window deletes the logger window.
    lw->parentWidget()->close();
    QTRY_VERIFY(gone.isNull());
    send("ECU1", "JOB_A", {{"RA", 8, 15}, {"RB", 8, 99}});
    QTest::qWait(100);
    // The job after the close, inside the range, leaves the count at 3.
    QCOMPARE(csvFiles().size(), 3);
}

void TestLoggingWindow::ruleBoundThatIsNoNumberRefused()
{
    WorkDir wd;
    MainWindow w(simulation());
    plotWindow(w, "ECU1", "JOB_A", {{"RA", "A"}});
    LoggingWindow *lw = openLogger(w);
    const struct
    {
        // Each entry holds min, max and the text the warning must contain, the name of the bound
        // refused.
        const char *min, *max, *named;
    } bounds[] = {{"1O", "20", "Minimum value"}, {"10", "2x", "Maximum value"}, {"nan", "20", "Minimum value"},
                  {"10", "inf", "Maximum value"}};
    // "1O" with a letter O, "2x", and also "nan" and "inf" are refused; each warning names the
    // bound concerned.
    for (const auto &b : bounds) {
        armRule(lw, b.min, b.max);
        const int before = warnings(lw).size();
        QTest::mouseClick(in<QPushButton>(lw, "btnExec"), Qt::LeftButton);
        QCOMPARE(warnings(lw).size(), before + 1);
        QVERIFY2(warnings(lw).last().contains(b.named), qPrintable(warnings(lw).last()));
    }
    QTest::qWait(50);
    QVERIFY(!lw->isLogging());
    // The refusals leave no rule active in the logger.
    QVERIFY(!lw->dataLogger()->isRuleActive());
    QVERIFY(csvFiles().isEmpty());
    // An empty bound is 0; without the rule the bounds do not matter.
    armRule(lw, "", "5");
    // An empty min with max 5 starts without a warning.
    start(lw);
    stop(lw);
    armRule(lw, "1O", "20");
    in<QCheckBox>(lw, "chkRuleEnable")->setChecked(false);
    // A bad bound with the rule unchecked does not block the start.
    start(lw);
    stop(lw);
}

// The rule's list follows what is logged while its tab is open: a value
// no longer logged leaves no value chosen, none other taken in its place
// unseen, and Start with the rule armed says so instead of logging without
// the rule; a newly logged value is offered at once.
void TestLoggingWindow::ruleListFollowsTheLoggedValues()
{
    WorkDir wd;
    MainWindow w(simulation());
    // RC's curve exists but is not ticked, so the rule list offers A and B.
    PlotWindow &p = plotWindow(w, "ECU1", "JOB_A", {{"RA", "A"}, {"RB", "B"}, {"RC", "C", false}});
    LoggingWindow *lw = openLogger(w);
    armRule(lw, "1", "20");
    auto *watched = in<QComboBox>(lw, "cmbJobs");
    QCOMPARE(watched->count(), 2);
    watched->setCurrentIndex(watched->findText("A"));
    QCOMPARE(watched->currentText(), QString("A"));

    // RA's row is unticked directly in the model, as tick() only ticks.
    ResultTableModel *model = tableOf(p);
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->userData(r, 0).value<CJobResult>().name == "RA")
            model->setCellData(r, 0, Qt::Unchecked, Qt::CheckStateRole);
    // RC becomes logged and is offered at once.
    tick(p, "RC");
    QStringList offered;
    for (int i = 0; i < watched->count(); ++i)
        offered << watched->itemText(i);
    offered.sort();
    QCOMPARE(offered, (QStringList{"B", "C"}));
    // A, the chosen value, is gone; no other entry takes its place, so no index is chosen.
    QCOMPARE(watched->currentIndex(), -1);

    const int before = warnings(lw).size();
    QTest::mouseClick(in<QPushButton>(lw, "btnExec"), Qt::LeftButton);
    QCOMPARE(warnings(lw).size(), before + 1);
    // The start is refused rather than logging without the rule.
    QCOMPARE(warnings(lw).last(), QString("The rule watches no logged value: choose one on \"Rules\"."));
    QTest::qWait(50);
    QVERIFY(!lw->isLogging());
    QVERIFY(csvFiles().isEmpty());

    // Choosing a logged value lets the start go on with the rule active.
    watched->setCurrentIndex(watched->findText("C"));
    start(lw);
    QVERIFY(lw->dataLogger()->isRuleActive());
    stop(lw);
}

void TestLoggingWindow::presetsTickRowsAndLeaveColumns()
{
    WorkDir wd;
    wd.write("config/datalogger.json",
             R"({"loggingSets": {"Boost": [{"ecu": "ECU1", "job": "JOB_A", "result": "RB"},
                                           {"ecu": "ECU1", "job": "JOB_B", "result": "RC"}]}})");
    {
        // The stored preset is Boost, which the window selects when it is built.
        QSettings ini("kelvo.ini", QSettings::IniFormat);
        ini.setValue("logging/preset", "Boost");
    }
    MainWindow w(simulation());
    plotWindow(w, "ECU1", "JOB_A", {{"RA", "A", true, 1}, {"RB", "B", false, 2}});
    // The receiver holds JOB_A's job, so the table has its rows when the window opens.
    QTRY_COMPARE(GlobalJobReceiver::instance()->jobs().size(), 1);
    LoggingWindow *lw = openLogger(w);
    auto *table = in<LoggingResultTableView>(lw, "tableView");
    // Each row as job.result, then + for ticked or - for not.
    auto ticked = [table] {
        QStringList all;
        for (int r = 0; r < table->sourceModel()->rowCount(); ++r)
            all << table->rows().at(r).job + "." + table->rows().at(r).result + (table->isChecked(r) ? "+" : "-");
        return all;
    };
    // Activated at construction.
    QCOMPARE(in<QComboBox>(lw, "cmbPreset")->currentText(), QString("Boost"));
    // The preset ticks RB, which is not plotted, and leaves RA, the logged curve, unticked: the
    // table and the logged columns are separate.
    QCOMPARE(ticked(), (QStringList{"JOB_A.RA-", "JOB_A.RB+"}));
    // RB's value is the 2 of its first job.
    QCOMPARE(table->sourceModel()->item(1, 3)->text(), QString("2"));
    // And after the job list changed.
    plotWindow(w, "ECU1", "JOB_B", {{"RC", "C", false, 3}});
    // The new job's rows appear, and the preset ticks RC among them.
    QTRY_COMPARE(table->sourceModel()->rowCount(), 3);
    QTRY_VERIFY(ticked().contains("JOB_B.RC+"));
    QVERIFY(ticked().contains("JOB_A.RB+"));
    // Kept to show below that the presets did not change the logged columns.
    const QList<CJobResultPair> columns = lw->saveFilter();
    // The logged columns are still only the plotted A.
    QCOMPARE(texts(in<QListWidget>(lw, "listResultNames")), QStringList{"A"});

    // Save under a new name: the ticked rows the table shows, in its order.
    table->setChecked(rowOf(table, "RA"), true);
    // The filter shows RA and RB; what is saved is the ticked rows shown, in shown order.
    in<QLineEdit>(lw, "txtFilter")->setText("r[ab]");
    QCOMPARE(table->proxyModel()->rowCount(), 2);
    in<QComboBox>(lw, "cmbPreset")->setEditText("Mine");
    // Saves the preset under the edit text, Mine.
    QMetaObject::invokeMethod(lw, "on_pushButton_3_clicked");
    DataLoggerSet set;
    QCOMPARE(set.readFile(), DataLoggerSet::Loaded);
    QCOMPARE(set.presetNames(), (QStringList{"Boost", "Mine"}));
    QCOMPARE(set.presetEntries("Mine").size(), 2);
    // The second entry is RB, after RA in the shown order.
    QCOMPARE(set.presetEntries("Mine").at(1).toMap().value("result").toString(), QString("RB"));
    QCOMPARE(set.presetEntries("Boost").size(), 2);
    // Saving again under that name replaces it.
    table->setChecked(rowOf(table, "RA"), false);
    // Saving under an existing name replaces its entries, leaving RB only.
    QMetaObject::invokeMethod(lw, "on_pushButton_3_clicked");
    set.readFile();
    QCOMPARE(set.presetEntries("Mine").size(), 1);
    auto *presets = in<QComboBox>(lw, "cmbPreset");
    QCOMPARE(presets->count(), 2);
    // Delete.
    presets->setCurrentIndex(presets->findText("Mine"));
    // Deletes the current preset, Mine.
    QMetaObject::invokeMethod(lw, "on_btnPresetDel_clicked");
    set.readFile();
    QCOMPARE(set.presetNames(), QStringList{"Boost"});
    QCOMPARE(presets->count(), 1);
    // Boost is what remains, and the current choice.
    QCOMPARE(presets->currentText(), QString("Boost"));

    // An entry ticks its own ECU's row, not the row of that job and result
    // on another ECU.
    CJob e1 = PlotWindowFeed::makeJob("ECU1", "JOB_A", {{"RB", 8, 1}});
    CJob e2 = PlotWindowFeed::makeJob("E2", "JOB_A", {{"RB", 8, 1}});
    // The table now has JOB_A's RB on two ECUs.
    table->fill({e1, e2});
    // Boost's entries name ECU1, so only row 0 is ticked.
    QMetaObject::invokeMethod(presets, "activated", Q_ARG(QString, "Boost"));
    QVERIFY(table->isChecked(0) && !table->isChecked(1));

    drain(lw);
    QCOMPARE(lw->saveFilter().size(), columns.size());
    // The logger still has its one column A.
    QCOMPARE(lw->dataLogger()->filterCount(), 1);
    QCOMPARE(texts(in<QListWidget>(lw, "listResultNames")), QStringList{"A"});
}

void TestLoggingWindow::invalidPresetFileNotOverwritten()
{
    WorkDir wd;
    // Cut off inside the preset's list, so the JSON does not parse.
    const QByteArray broken = "{\"loggingSets\": {\"Boost\": [";
    wd.write("config/datalogger.json", broken);
    FakeHost host;
    auto *lw = new LoggingWindow(nullptr, &host);
    // No preset can be read from the broken file.
    QCOMPARE(in<QComboBox>(lw, "cmbPreset")->count(), 0);
    in<QComboBox>(lw, "cmbPreset")->setEditText("Mine");
    // Saving is refused with a warning rather than writing over the file.
    QMetaObject::invokeMethod(lw, "on_pushButton_3_clicked");
    QCOMPARE(warnings(lw).size(), 1);
    QVERIFY2(warnings(lw).first().contains("not saved"), qPrintable(warnings(lw).first()));
    // Deleting warns as well.
    QMetaObject::invokeMethod(lw, "on_btnPresetDel_clicked");
    QCOMPARE(warnings(lw).size(), 2);
    // The broken bytes are left as they were.
    QCOMPARE(wd.read("config/datalogger.json"), broken);
    closeNow(lw);
}

void TestLoggingWindow::settingsRoundTrip()
{
    WorkDir wd;
    // A folder name with a space, to be stored and restored as it is.
    QDir().mkpath("logs here");
    FakeHost host;
    {
        // Built in its own block so the window is gone, and its settings written, before kelvo.ini
        // is read.
        auto *lw = new LoggingWindow(nullptr, &host);
        // Defaults.
        QCOMPARE(in<QComboBox>(lw, "cmdTimeFormat")->currentIndex(), 1);
        // The defaults are time in seconds and the comma separator; the folder field starts empty.
        QCOMPARE(in<QComboBox>(lw, "cmbCSVSep")->currentIndex(), 1);
        QCOMPARE(in<QLineEdit>(lw, "txtLogFIle")->text(), QString());
        in<QComboBox>(lw, "cmdTimeFormat")->setCurrentIndex(3);
        in<QComboBox>(lw, "cmbCSVSep")->setCurrentIndex(2);
        in<QLineEdit>(lw, "txtLogFIle")->setText(wd.filePath("logs here"));
        in<QComboBox>(lw, "cmbPrefix")->addItems({"a_", "b_"});
        in<QComboBox>(lw, "cmbPreset")->setEditText("P1");
        closeNow(lw);
    }
    {
        // The values reach kelvo.ini under the logging group when the window closes.
        QSettings ini("kelvo.ini", QSettings::IniFormat);
        QCOMPARE(ini.value("logging/timeformat").toInt(), 3);
        QCOMPARE(ini.value("logging/CSVSeparator").toInt(), 2);
        QCOMPARE(ini.value("logging/preset").toString(), QString("P1"));
    }
    auto *lw = new LoggingWindow(nullptr, &host);
    QCOMPARE(in<QComboBox>(lw, "cmdTimeFormat")->currentIndex(), 3);
    QCOMPARE(in<QComboBox>(lw, "cmbCSVSep")->currentIndex(), 2);
    QCOMPARE(in<QLineEdit>(lw, "txtLogFIle")->text(), wd.filePath("logs here"));
    auto *prefix = in<QComboBox>(lw, "cmbPrefix");
    QCOMPARE(prefix->count(), 2);
    // Both prefixes come back in their order.
    QCOMPARE(prefix->itemText(1), QString("b_"));
    QCOMPARE(in<QComboBox>(lw, "cmbPreset")->currentText(), QString("P1"));
    // A folder that has gone shows the working directory.
    QVERIFY(QDir(wd.filePath("logs here")).removeRecursively());
    closeNow(lw);
    lw = new LoggingWindow(nullptr, &host);
    // A stored folder that no longer exists shows as the current directory in native separators.
    QCOMPARE(in<QLineEdit>(lw, "txtLogFIle")->text(), QDir::toNativeSeparators(QDir::currentPath()));
    closeNow(lw);
}

void TestLoggingWindow::badStoredSettingsGiveDefaults_data()
{
    QTest::addColumn<QString>("timeFormat");
    QTest::addColumn<QString>("separator");
    // Each row writes both values into kelvo.ini before the window is built.
    QTest::newRow("out of range") << "7" << "3";
    QTest::newRow("negative") << "-1" << "-2";
    QTest::newRow("not a number") << "fast" << "semi";
    QTest::newRow("empty") << "" << "";
}

void TestLoggingWindow::badStoredSettingsGiveDefaults()
{
    QFETCH(QString, timeFormat);
    QFETCH(QString, separator);
    WorkDir wd;
    wd.write("kelvo.ini", QStringLiteral("[logging]\ntimeformat=%1\nCSVSeparator=%2\n")
                              .arg(timeFormat, separator)
                              .toUtf8());
    FakeHost host;
    auto *lw = new LoggingWindow(nullptr, &host);
    // A stored value that is no valid index falls back to the defaults, time in seconds and comma.
    QCOMPARE(in<QComboBox>(lw, "cmdTimeFormat")->currentText(), QString("Time in seconds"));
    QCOMPARE(in<QComboBox>(lw, "cmbCSVSep")->currentText(), QString("Comma"));
    closeNow(lw);
}

void TestLoggingWindow::folderBelowPlainFileReported()
{
    WorkDir wd;
    wd.write("plain", "x");
    MainWindow w(simulation());
    plotWindow(w, "ECU1", "JOB_A", {{"RA", "A"}});
    LoggingWindow *lw = openLogger(w);
    // plain is a file, so plain/logs cannot be created.
    in<QLineEdit>(lw, "txtLogFIle")->setText("plain/logs");
    QTest::mouseClick(in<QPushButton>(lw, "btnExec"), Qt::LeftButton);
    QTRY_COMPARE(warnings(lw).size(), 1);
    auto *label = in<QLabel>(lw, "labelFileName");
    // The label shows the error text and colours it through its style sheet.
    QVERIFY2(label->text().startsWith("Cannot create log file"), qPrintable(label->text()));
    QVERIFY(label->styleSheet().contains("color"));
    // The warning's text is the label's.
    QCOMPARE(warnings(lw).first(), label->text());
    // The failed start leaves the button as in a fresh window.
    QCOMPARE(in<QPushButton>(lw, "btnExec")->text(), QString("Start datalog"));
    QTest::qWait(50);
    QVERIFY(!lw->isLogging());
    QVERIFY(csvFiles().isEmpty());
    QVERIFY(csvFiles("plain").isEmpty());

    // An armed rule there: the user's start reports, the jobs do not.
    armRule(lw, "0", "100");
    QTest::mouseClick(in<QPushButton>(lw, "btnExec"), Qt::LeftButton);
    // The user's start with the rule armed reports the folder again: the second warning.
    QTRY_COMPARE(warnings(lw).size(), 2);
    // Five jobs inside the range 0 to 100 add no warning and start no log.
    for (int i = 0; i < 5; ++i)
        send("ECU1", "JOB_A", {{"RA", 8, 50}});
    drain(lw);
    QTest::qWait(50);
    QCOMPARE(warnings(lw).size(), 2);
    QVERIFY(!lw->isLogging());

    // The next start in a folder that takes the file clears it.
    in<QCheckBox>(lw, "chkRuleEnable")->setChecked(false);
    // An empty folder means the working directory, which takes the file.
    in<QLineEdit>(lw, "txtLogFIle")->setText(QString());
    start(lw);
    QVERIFY(label->text().startsWith("Saving 1 values to "));
    // A successful start clears the colour.
    QVERIFY(label->styleSheet().isEmpty());

    // A report while logging (a side file that failed): shown in red beside
    // the file, once, and the lines keep coming.
    const QString sideFailure = "Cannot create side file \"x.csv.info\": Is a directory";
    // Emitted from the test thread as the logger would report a side-file failure while logging.
    emit lw->dataLogger()->logFileError(sideFailure);
    QTRY_COMPARE(warnings(lw).size(), 3);
    QCOMPARE(warnings(lw).last(), sideFailure);
    QVERIFY2(label->text().startsWith("Saving 1 values to "), qPrintable(label->text()));
    // The label keeps its Saving text and adds the report after it, in colour.
    QVERIFY(label->text().endsWith(sideFailure));
    QVERIFY(label->styleSheet().contains("color"));
    QVERIFY(lw->isLogging());
    send("ECU1", "JOB_A", {{"RA", 8, 50}});
    QTRY_COMPARE(lw->dataLogger()->lineCount(), 1);
    stop(lw);
    // After the stop the label keeps the report behind Stopped:.
    QCOMPARE(label->text(), "Stopped: " + sideFailure);
    // The stop shows no new warning.
    QCOMPARE(warnings(lw).size(), 3);
}

// The child logs into files that may not grow beyond 3000 bytes (a full
// disk) and prints the warnings it showed, whether the label says
// "Stopped:" and whether it is still logging.
static int childFillsTheDisk(bool byRule)
{
    // With SIGXFSZ ignored, writes beyond the limit fail with an error instead of ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    WorkDir wd;
    MainWindow w(simulation());
    plotWindow(w, "ECU1", "JOB_A", {{"RA", "A"}});
    LoggingWindow *lw = openLogger(w);
    // Set after the main and logger windows exist and before the log starts; from then on every
    // file this process writes may hold at most 3000 bytes, far less than 400 lines need.
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = 3000;
    // Exit codes 2 to 4 tell the parent which step failed; its check expects 0.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 2;
    if (byRule)
        armRule(lw, "0", "1e9");
    QTest::mouseClick(in<QPushButton>(lw, "btnExec"), Qt::LeftButton);
    // Up to 10 s for the logger to report that the log runs.
    if (!QTest::qWaitFor([lw] { return lw->isLogging(); }, 10000))
        return 3;
    // Pauses every 50 jobs so the plot window and the logger keep up.
    for (int i = 0; i < 400; ++i) {
        send("ECU1", "JOB_A", {{"RA", 8, 12345.5}});
        if (i % 50 == 0)
            QTest::qWait(5);
    }
    // The full disk must stop the log on its own within 10 s.
    if (!QTest::qWaitFor([lw] { return !lw->isLogging(); }, 10000))
        return 4;
    // 20 more jobs after the stop, which must neither start a file nor add a warning.
    for (int i = 0; i < 20; ++i)
        send("ECU1", "JOB_A", {{"RA", 8, 12345.5}});
    drain(lw);
    QTest::qWait(100);
    const QStringList logs = csvFiles();
    // With no file or more than one, the empty name fails to open and bytes stays empty, so whole
    // comes out false.
    QFile log(logs.size() == 1 ? logs.first() : QString());
    const QByteArray bytes = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    // Every line up to the last one written is whole.
    QList<QByteArray> lines = bytes.split('\n');
    // Requires the final CR LF, more than 10 parts and the header; takeFirst removes the header
    // from lines.
    bool whole = bytes.endsWith("\r\n") && lines.size() > 10 && lines.takeFirst() == "time,A\r";
    // Drops the empty part after the final LF, leaving only data lines to check.
    lines.removeLast();
    for (const QByteArray &line : lines)
        whole = whole && line.endsWith(",12345.5\r") && line.count(',') == 1;
    // Printed as warning count, whether the label starts with the write error after Stopped:,
    // whether still logging, CSV file count, and whether every line was whole.
    std::printf("%d %d %d %d %d\n", warnings(lw).size(),
                int(in<QLabel>(lw, "labelFileName")->text().startsWith("Stopped: Cannot write log file")),
                int(lw->isLogging()), logs.size(), int(whole));
    return 0;
}

void TestLoggingWindow::fullDiskStopsWithEarlierLines_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("started by hand") << "hand";
    QTest::newRow("armed rule") << "rule";
}

void TestLoggingWindow::fullDiskStopsWithEarlierLines()
{
    QFETCH(QString, how);
    QProcess child;
    // No working directory is set; the child makes its own WorkDir.
    child.start(QCoreApplication::applicationFilePath(), {"--child-fills-the-disk", how});
    // 60 s, as the child builds a whole main window and sends 420 jobs.
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    // One warning, the label says why it stopped, one file whose lines up
    // to the last whole one are there.
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("1 1 0 1 1"));
}

void TestLoggingWindow::linesSavedStayAfterStop_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("stopped by hand") << false;
    QTest::newRow("stopped by a full disk") << true;
}

// After a stop, "Lines saved:" keeps the number of lines in the file just
// closed, also when a full disk stopped it (the refused line not counted).
void TestLoggingWindow::linesSavedStayAfterStop()
{
    QFETCH(bool, fullDisk);
    WorkDir wd;
    MainWindow w(simulation());
    plotWindow(w, "ECU1", "JOB_A", {{"RA", "A"}});
    LoggingWindow *lw = openLogger(w);
    auto *count = in<QLabel>(lw, "labelLinesCount");
    start(lw);
    const QString file = lw->dataLogger()->fileName();
    if (!fullDisk) {
        for (int i = 0; i < 20; ++i)
            send("ECU1", "JOB_A", {{"RA", 8, 12345.5}});
        // The label shows 20 once the window has counted every line.
        QTRY_COMPARE(count->text(), QString("20"));
        drain(lw);
        stop(lw);
    } else {
        // Limits file size to 3000 bytes while this block runs.
        FileSizeLimit limit(3000);
        QVERIFY(limit.ok());
        // The loop ends early once the limit has stopped the log.
        for (int i = 0; i < 400 && lw->isLogging(); ++i) {
            send("ECU1", "JOB_A", {{"RA", 8, 12345.5}});
            if (i % 50 == 0)
                QTest::qWait(5);
        }
        QTRY_VERIFY(!lw->isLogging());
        drain(lw);
    }
    // Lines in the file, header not counted.
    const int lines = csvLines(file).size() - 1;
    QVERIFY2(fullDisk ? lines > 10 : lines == 20, qPrintable(QString::number(lines)));
    // What the window's timer shows, tick after tick.
    for (int tick = 0; tick < 3; ++tick) {
        // Called directly, as the window's timer does, three times to show the count holds over
        // further ticks.
        lw->updateLinesCount();
        QCOMPARE(count->text(), QString::number(lines));
    }
    // The logger's count equals the lines in the file, so a refused line is not counted.
    QCOMPARE(lw->dataLogger()->lineCount(), lines);
}

void TestLoggingWindow::openedByF1AndDataLogButton()
{
    WorkDir wd;
    MainWindow w(simulation());
    // The action is enabled without any plot window.
    QVERIFY(w.findChild<QAction *>("actionLogging")->isEnabled());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // F1 on the active main window opens a logger window.
    QTest::keyClick(&w, Qt::Key_F1);
    QPointer<LoggingWindow> first = w.lastLoggingWindow();
    QVERIFY(first);
    // The logger window sits in an MDI sub-window of its own.
    QVERIFY(qobject_cast<QMdiSubWindow *>(first->parentWidget())->widget() == first.data());
    PlotWindow &p = plotWindow(w, "ECU1", "JOB_A", {{"RA", "A"}, {"RB", "B", false}});
    // The plot window's Data log button opens another logger window.
    auto *dataLog = p.findChild<QPushButton *>("btnDataLog");
    QVERIFY(dataLog->isEnabled());
    QTest::mouseClick(dataLog, Qt::LeftButton);
    QPointer<LoggingWindow> second = w.lastLoggingWindow();
    // The second is a new window, not the first shown again.
    QVERIFY(second && second != first);
    // Both follow the plots.
    tick(p, "RB");
    QCOMPARE(texts(in<QListWidget>(first, "listResultNames")), (QStringList{"A", "B"}));
    QCOMPARE(texts(in<QListWidget>(second, "listResultNames")), (QStringList{"A", "B"}));
    second->parentWidget()->close();
    QTRY_VERIFY(second.isNull());
    // After the newest window closes, lastLoggingWindow does not fall back to the older one.
    QVERIFY(!w.lastLoggingWindow());
    QVERIFY(first);
}

void TestLoggingWindow::closingMainWindowWhileLoggingLeavesWholeFile()
{
    WorkDir wd;
    // Made on the heap so it can be deleted while the log runs.
    auto *w = new MainWindow(simulation());
    plotWindow(*w, "ECU1", "JOB_A", {{"RA", "A"}});
    LoggingWindow *lw = openLogger(*w);
    start(lw);
    const QString file = lw->dataLogger()->fileName();
    for (int i = 0; i < 200; ++i)
        send("ECU1", "JOB_A", {{"RA", 8, double(i)}});
    QTRY_VERIFY(lw->dataLogger()->lineCount() > 10);
    // Closed and deleted with the log still running; the file is read once delete returns.
    w->close();
    delete w;
    const QList<QByteArray> lines = csvLines(file);
    QVERIFY(lines.size() > 10);
    QCOMPARE(lines.first(), QByteArray("time,A\r"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file ends with CR LF, so its last line is whole.
    QVERIFY(f.readAll().endsWith("\r\n"));
    // Each line has exactly one comma, for time and A, so no line was cut.
    for (int i = 1; i < lines.size(); ++i)
        QCOMPARE(lines.at(i).count(','), 1);
}

void TestLoggingWindow::startAndStopDuringJobStream()
{
    WorkDir wd;
    MainWindow w(simulation());
    plotWindow(w, "ECU1", "JOB_A", {{"RA", "A"}, {"RB", "B"}});
    plotWindow(w, "ECU2", "JOB_B", {{"RC", "C"}});
    LoggingWindow *lw = openLogger(w);
    in<QCheckBox>(lw, "chkFillCols")->setChecked(true);
    in<QCheckBox>(lw, "chkMarker")->setChecked(true);
    // Jobs from a thread of their own, at a pace the plot windows keep up
    // with; the stream ends with the test, however it ends.
    struct Stream
    {
        // Declared before sender, so running is already true when the thread that reads it starts.
        std::atomic<bool> running{true};
        // The thread starts as soon as a Stream is built and sends both jobs every 4 ms.
        std::thread sender{[this] {
            for (int i = 0; running.load(); ++i) {
                send("ECU1", "JOB_A", {{"RA", 8, double(i)}, {"RB", 8, 0.5}});
                send("ECU2", "JOB_B", {{"RC", 8, double(-i)}});
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
            }
        }};
        // Stops and joins the thread on leaving the block, also when a failed check ends the test
        // early.
        ~Stream()
        {
            running = false;
            sender.join();
        }
    };
    {
        Stream stream;
        // Four start and stop cycles with a marker set in each, while jobs keep arriving.
        for (int round = 0; round < 4; ++round) {
            start(lw);
            QTest::keyClick(lw, Qt::Key_Return);
            QTest::qWait(100);
            stop(lw);
            QTest::qWait(20);
        }
    }
    drain(lw);
    const QStringList logs = csvFiles();
    // One file per cycle.
    QCOMPARE(logs.size(), 4);
    for (const QString &log : logs) {
        const QList<QByteArray> lines = csvLines(log);
        QVERIFY2(lines.size() > 2, qPrintable(log));
        QCOMPARE(lines.first(), QByteArray("time,A,B,C,MARKER\r"));
        // Every line, header included, has four commas for time, A, B, C and MARKER; with fill on
        // every cell is there.
        for (const QByteArray &line : lines)
            QCOMPARE(line.count(','), 4);
    }
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child-fills-the-disk") == 0) {
        // The child shows windows without a display: offscreen unless the caller already chose a
        // platform.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return childFillsTheDisk(std::strcmp(argv[2], "rule") == 0);
    }
    QApplication app(argc, argv);
    // The program's debug lines (one per job handed to the receiver) would
    // exceed the test's budget of messages while jobs stream in.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // Any other command line runs the test class in a QApplication, needed for its widgets.
    TestLoggingWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_loggingwindow.moc"
