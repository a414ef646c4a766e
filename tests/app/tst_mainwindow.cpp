// The main window with the real job machinery: start-up settings, the runner
// in simulation mode, a job queued from the ECU list reaching its plot
// window, the status labels, window state, themes and shut-down.
#include "filesizelimit.h"
#include "aboutdialog.h"
#include "basic2dchart.h"
#include "crunner.h"
#include "csvgraphwindow.h"
#include "csvlogwriter.h"
#include "debugform.h"
#include "ecudetectwindow.h"
#include "jobtool.h"
#include "loggingwindow.h"
#include "datasenderwindow.h"
#include "ddecustomview.h"
#include "ediabasstandin.h"
#include "ecujoblistwindow.h"
#include "gaugecontainer.h"
#include "gaugesetupwindow.h"
#include "globaljobreceiver.h"
#include "jobqueue.h"
#include "customqwtcurve.h"
#include "mainwindow.h"
#include "mdiarea.h"
#include "multicurveplotwindow.h"
#include "plotwidget.h"
#include "plotwindow.h"
#include "playbacktester.h"
#include "plotwindowfeed.h"
#include "prgwriter.h"
#include "qrunnerthread.h"
#include "resulttableview.h"
#include "seriaporttestform.h"
#include "settingsdialog.h"
#include "modalanswerer.h"
#include "workdir.h"
#include <QStatusBar>
#include <QFileDialog>

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSizeGrip>
#include <QSettings>
#include <QToolBar>
#include <QtTest>
#include <atomic>
#include <qwt_legend.h>
#include <qwt_legend_label.h>

// Qt Test suite that builds a real MainWindow in a fresh WorkDir for each test, mostly with the
// "simulation" word. Settings, ECU catalogue files, themes and screenshots are written there and
// read back by relative path. QtTest runs the private slots in declaration order and calls each
// _data slot first to supply the rows for its partner. The tests drive the window through QActions
// looked up by object name, its MDI area and the ECU list's two QListWidgets. Results are observed
// through the JobQueue and GlobalJobReceiver singletons, the status-bar labels, kelvo.ini and the
// EdiabasStandIn call log. Tests that script EdiabasStandIn reset it before and after, so no
// handler, script or call log carries into the next test.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void serialDefaultsWrittenOnce();
    void existingPortKeepsOtherKeysAbsent();
    void simulationWordSetsRunnerMode_data();
    void simulationWordSetsRunnerMode();
    void labelsFollowRunnerAndQueue();
    void centersSubWindow();
    void jobFromEcuListReachesPlotWindow();
    void secondDoubleClickOpensNoSecondWindow();
    void windowStateAndLastJobRoundTrip();
    void closingWithoutPlotWindowWritesGeometryOnly();
    void themesListedAndApplied();
    void screenshotNamesDiffer();
    void saveAllScreenshotsWritesOnePerPlotWindow();
    void toolActionsOpenSubWindows_data();
    void toolActionsOpenSubWindows();
    void windowsOpenAtTheirFormSize_data();
    void windowsOpenAtTheirFormSize();
    void plotWindowOpensAtItsFormSize();
    void closingPlotWindowClosesOnlyItsFrame_data();
    void closingPlotWindowClosesOnlyItsFrame();
    void playBackListsTheDemoLog();
    void multiPlotWindowTakesJobsAndResets();
    void multiplotOpensPlottedResults();
    void dieselJobReachesChartAndDashboard();
    void f3OpensGaugeScreensEachTime();
    void saveAllScreenshotsWritesOnePerGaugeScreen();
    void closingWhileEdiabasJobIsBusyEndsCleanly();
    void detectedEcuIsSelectedInList();
    void traceWindowFollowsEcuList();
    void closingMidJobToolReadEndsQuickly();
    void menuTable();
    void menusInOrder();
    void doNothingRowsOpenNothing();
    void donateOpensTopLevelDialog();
    void logViewerShowsOneCurvePerColumn();
    void hiddenSettingsActionApplies();
    void startEdiabasTwiceInitialisesOnce();
    void stopEdiabasEndsBusyJob();
};

namespace {
// Builds the argument list MainWindow takes, with the program name first and the word second. An
// empty word adds nothing, so args() yields one entry and args("simulation") yields two.
QStringList args(const QString &word = QString())
{
    QStringList list{QStringLiteral("kelvo")};
    if (!word.isEmpty())
        list << word;
    return list;
}

// Two simulated ECUs with their description files, as the demo has them.
void writeCatalogue(const WorkDir &wd)
{
    // eculist.txt names the ECUs one per line, and each needs a matching .prg under ecu/ for the
    // list to show its description and jobs.
    wd.write("jobs/eculist.txt", "D73N57C0\nMSV70\n");
    // The description is line-based KEY:value text. Two JOBNAME entries give the diesel ECU two
    // jobs, STATUS_LMM listed first, which the ECU-list tests count and click.
    PrgWriter diesel;
    diesel.setDescription("ECU:Diesel engine\nJOBNAME:STATUS_LMM\nJOBCOMMENT:Air mass\n"
                          "RESULT:STATUS_LMM_WERT\nRESULTTYPE:real\nJOBNAME:STATUS_INT\n");
    diesel.jobsFromDescription();
    // The .prg files go into ecu/, so the folder must exist before write is called.
    QDir().mkpath(wd.filePath("ecu"));
    // QVERIFY inside a void helper returns only from the helper. The calling test goes on running,
    // but it is already marked failed.
    QVERIFY(diesel.write(wd.filePath("ecu/D73N57C0.prg")));
    PrgWriter petrol;
    // The petrol ECU gets a single job; the double-click test relies on its job list holding
    // exactly one row.
    petrol.setDescription("ECU:Petrol engine\nJOBNAME:MW_SELECT_LESEN_NORM\n");
    petrol.jobsFromDescription();
    QVERIFY(petrol.write(wd.filePath("ecu/MSV70.prg")));
}

// Searches the whole widget tree under the window by object name and returns null when no label
// has that name, which callers check.
QLabel *label(MainWindow &w, const char *name)
{
    return w.findChild<QLabel *>(QLatin1String(name));
}

// The list text shows the description ("Diesel engine"), while the ECU name is stored under
// Qt::UserRole, so rows are matched on that role. Returns -1 when the ECU is not listed.
int rowOfEcu(QListWidget *list, const QString &ecu)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole).toString() == ecu)
            return row;
    }
    return -1;
}

// Scrolls first so the item's rectangle lies inside the visible viewport. The single click makes
// the row current, as a user's first click would, before the double click that opens a plot window
// in the tests below.
void doubleClickRow(QListWidget *list, int row)
{
    list->scrollToItem(list->item(row));
    // visualItemRect is in viewport coordinates, which is why the mouse events go to viewport()
    // and not to the list itself.
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}
} // namespace

// With no kelvo.ini present, the first start writes exactly five serial keys. A second start must
// leave the file byte for byte unchanged, so defaults that already exist are neither rewritten nor
// reordered.
void TestMainWindow::serialDefaultsWrittenOnce()
{
    WorkDir wd;
    {
        // The window lives only inside the braces, so anything it writes on construction or
        // destruction is on disk before QSettings opens the file.
        MainWindow w(args("simulation"));
    }
    QSettings ini("kelvo.ini", QSettings::IniFormat);
    // The expected list fixes both the set of keys and the order in which QSettings reports them.
    QCOMPARE(ini.allKeys(), (QStringList{"serial/pause_after", "serial/pause_before", "serial/pause_read",
                                         "serial/port", "serial/syncwrite"}));
    QCOMPARE(ini.value("serial/port").toString(), QString("/dev/ttyUSB0"));
    QCOMPARE(ini.value("serial/pause_after").toInt(), 20);
    QCOMPARE(ini.value("serial/syncwrite").toInt(), 1);
    // The raw bytes are kept so the second start can be compared exactly, not just key by key.
    const QByteArray first = wd.read("kelvo.ini");
    {
        MainWindow w(args("simulation"));
    }
    QCOMPARE(wd.read("kelvo.ini"), first);
}

// Once serial/port exists, none of the other serial defaults are added. The file keeps its single
// key with the given value.
void TestMainWindow::existingPortKeepsOtherKeysAbsent()
{
    WorkDir wd;
    wd.write("kelvo.ini", "[serial]\nport=/dev/ttyS3\n");
    {
        MainWindow w(args("simulation"));
    }
    QSettings ini("kelvo.ini", QSettings::IniFormat);
    QCOMPARE(ini.allKeys(), QStringList{"serial/port"});
    QCOMPARE(ini.value("serial/port").toString(), QString("/dev/ttyS3"));
}

// Only the exact lower-case word switches simulation on. Rows with no word, another case or a
// leading dash must all leave the runner in normal mode.
void TestMainWindow::simulationWordSetsRunnerMode_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("simulated");
    QTest::newRow("simulation") << "simulation" << true;
    QTest::newRow("no word") << QString() << false;
    QTest::newRow("other case") << "Simulation" << false;
    QTest::newRow("dash") << "-simulation" << false;
}

void TestMainWindow::simulationWordSetsRunnerMode()
{
    QFETCH(QString, word);
    QFETCH(bool, simulated);
    WorkDir wd;
    // For the "no word" row, args receives an empty string and passes only the program name.
    MainWindow w(args(word));
    QCOMPARE(w.runnerWorker()->getRunner().isSimulation(), simulated);
    // The title is the same fixed string in every row, so the word has no effect on it.
    QCOMPARE(w.windowTitle(), QString("KelvO [26-Jun-2017]"));
}

// lblRunStatus follows the runner's state in both text and palette colours. lblJobsStatus shows
// JobQueue's job count as "N jobs".
void TestMainWindow::labelsFollowRunnerAndQueue()
{
    WorkDir wd;
    MainWindow w(args("simulation"));
    QLabel *run = label(w, "lblRunStatus");
    QLabel *jobs = label(w, "lblJobsStatus");
    QVERIFY(run && jobs);
    // Before any job is queued the count reads zero.
    QCOMPARE(jobs->text(), QString("0 jobs"));
    // The status bar's third field is never written: no placeholder there.
    for (QLabel *l : w.statusBar()->findChildren<QLabel *>())
        QVERIFY2(l->text() != "TextLabel", qPrintable(l->objectName()));
    // The runner starts on its own thread after construction, so the label is polled for up to
    // five seconds instead of being read once.
    QTRY_COMPARE_WITH_TIMEOUT(run->text(), QString("Running"), 5000);
    QCOMPARE(run->palette().color(QPalette::Window), QColor(Qt::green));

    // Pause and Start act on the runner, and the label changes only once the runner reports back,
    // so each change is waited for.
    w.findChild<QAction *>("actionPause")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(run->text(), QString("Paused"), 5000);
    QCOMPARE(run->palette().color(QPalette::Window), QColor(Qt::red));
    QCOMPARE(run->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    w.findChild<QAction *>("actionStart")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(run->text(), QString("Running"), 5000);

    // Two distinct jobs on the same ECU, so the queue holds both rather than treating the second
    // as a duplicate.
    CJob a("XYZ", "ABC");
    CJob b("XYZ", "DEF");
    QVERIFY(JobQueue::instance()->addJob(a));
    // Compared right after addJob with no event loop in between, so the label is updated within
    // the call itself.
    QCOMPARE(jobs->text(), QString("1 jobs"));
    QVERIFY(JobQueue::instance()->addJob(b));
    QCOMPARE(jobs->text(), QString("2 jobs"));
    // Only a is removed; b stays queued, and the label drops back to one.
    JobQueue::instance()->removeJob(a);
    QCOMPARE(jobs->text(), QString("1 jobs"));
}

void TestMainWindow::centersSubWindow()
{
    WorkDir wd;
    MainWindow w(args("simulation"));
    // Before the window is shown, centring follows the main window's own rectangle. With integer
    // division, (1061 − 600) / 2 = 230 and (693 − 400) / 2 = 146.
    w.resize(1061, 693);
    QCOMPARE(w.rect().size(), QSize(1061, 693));
    QMdiSubWindow *sub = w.addSubWindow(new QWidget);
    sub->resize(600, 400);
    w.centerSubWindow(sub);
    QCOMPARE(sub->pos(), QPoint(230, 146));
    // The frame returned by addSubWindow is parented to the MDI area's viewport, so its position
    // is in viewport coordinates.
    QCOMPARE(sub->parentWidget(), w.mdi()->viewport());
    // A window nearly as tall as the area stays whole inside it.
    w.show();
    // Showing the window gives the viewport its real size, which the next check measures against.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect area = w.mdi()->viewport()->rect();
    // Ten pixels shorter than the viewport. Centring on the larger main-window rectangle can push
    // such a frame's bottom past the viewport, so the placement has to keep it inside.
    sub->resize(600, area.height() - 10);
    w.centerSubWindow(sub);
    // The message gives position and both sizes, so a failure shows how far outside the area the
    // frame ended up.
    QVERIFY2(area.contains(sub->geometry()), qPrintable(QString("at %1,%2 %3x%4 in %5x%6").arg(sub->x()).arg(sub->y())
                                                        .arg(sub->width()).arg(sub->height()).arg(area.width()).arg(area.height())));
}

// Follows the whole path from catalogue files to results. The ECU list reads eculist.txt and the
// .prg files, and selecting an ECU fills the job list. Double-clicking a job opens a PlotWindow
// and queues that job, and the simulated runner's results then reach GlobalJobReceiver.
void TestMainWindow::jobFromEcuListReachesPlotWindow()
{
    WorkDir wd;
    writeCatalogue(wd);
    MainWindow w(args("simulation"));
    // Both lists are children of the ECU list window and are found by their object names.
    QListWidget *ecus = w.ecuList()->findChild<QListWidget *>("listEcus");
    QListWidget *jobs = w.ecuList()->findChild<QListWidget *>("listJobs");
    QCOMPARE(ecus->count(), 2);
    const int row = rowOfEcu(ecus, "D73N57C0");
    QVERIFY(row >= 0);
    // The row text is the ECU line of the description, not the ECU name.
    QCOMPARE(ecus->item(row)->text(), QString("Diesel engine"));
    // Changing the current row alone updates MainWindow's current ECU and fills the job list; no
    // mouse event is needed.
    ecus->setCurrentRow(row);
    QCOMPARE(w.currentEcu(), QString("D73N57C0"));
    QCOMPARE(jobs->count(), 2);
    // Jobs appear in the order the description lists them.
    QCOMPARE(jobs->item(0)->text(), QString("STATUS_LMM"));

    doubleClickRow(jobs, 0);
    // The plot window appears only after event processing, so its arrival is polled.
    QTRY_COMPARE_WITH_TIMEOUT(w.plotWindows().size(), 1, 5000);
    PlotWindow *plot = w.plotWindows().first();
    QCOMPARE(QString::fromStdString(plot->job().jobName), QString("STATUS_LMM"));
    // Exactly one job is queued: the one that was double-clicked.
    QCOMPARE(JobQueue::instance()->jobCount(), 1);
    // The sub-window is in the area's list before anyone shows it again.
    QCOMPARE(w.mdi()->subWindowList().size(), 2);

    // The plot window registers its job with the fan-out each time the
    // simulated job arrives with its results.
    auto arrived = []() {
        // Runs on each retry of the wait below. A STATUS_LMM entry without results does not count,
        // so the wait ends only once the runner has filled one in.
        for (const CJob &job : GlobalJobReceiver::instance()->jobs()) {
            if (job.jobName == "STATUS_LMM" && job.getResultCount() > 0)
                return true;
        }
        return false;
    };
    // Ten seconds, since the simulated job must run at least once before results exist.
    QTRY_VERIFY_WITH_TIMEOUT(arrived(), 10000);
}

// A second double click on a job that already has a plot window adds neither a window nor a queue
// entry.
void TestMainWindow::secondDoubleClickOpensNoSecondWindow()
{
    WorkDir wd;
    writeCatalogue(wd);
    MainWindow w(args("simulation"));
    QListWidget *ecus = w.ecuList()->findChild<QListWidget *>("listEcus");
    QListWidget *jobs = w.ecuList()->findChild<QListWidget *>("listJobs");
    ecus->setCurrentRow(rowOfEcu(ecus, "MSV70"));
    // MSV70 has one job in the catalogue, so row 0 is that job.
    QCOMPARE(jobs->count(), 1);
    doubleClickRow(jobs, 0);
    doubleClickRow(jobs, 0);
    QCOMPARE(w.plotWindows().size(), 1);
    QCOMPARE(JobQueue::instance()->jobCount(), 1);
}

// Closing the window stores the main and MDI geometry, the window state and the last plot window's
// job under [windows]. A new window's restore() must bring back the size and preselect that job's
// ECU.
void TestMainWindow::windowStateAndLastJobRoundTrip()
{
    WorkDir wd;
    writeCatalogue(wd);
    QByteArray geometry;
    {
        MainWindow w(args("simulation"));
        w.resize(900, 600);
        // second carries arguments and a virtual name, so the test can check that every field of
        // the stored CJob survives the round trip.
        CJob first("MSV70", "MW_SELECT_LESEN_NORM");
        CJob second("D73N57C0", "STATUS_LMM");
        second.arguments = "1;2";
        second.virtualName = "AIR";
        // second is created after first, and the settings below name its ECU and job, so the most
        // recently created plot window is the one recorded.
        w.createPlotWindow(first).show();
        w.createPlotWindow(second).show();
        QCOMPARE(w.plotWindows().size(), 2);
        // close() runs the close handling that writes the settings, before the window is destroyed
        // at the end of the block.
        w.close();
        geometry = w.saveGeometry();
    }
    {
        // The QSettings object lives only inside this block, so it is gone before the next window
        // opens the same file.
        QSettings ini("kelvo.ini", QSettings::IniFormat);
        QCOMPARE(ini.value("windows/lastPlotEcu").toString(), QString("D73N57C0"));
        QCOMPARE(ini.value("windows/lastPlotJob").toString(), QString("STATUS_LMM"));
        QVERIFY(ini.value("windows/lastPlotGeom").toRect().isValid());
        // lastJob is stored as a whole CJob inside a QVariant and read back with value<CJob>.
        const CJob last = ini.value("windows/lastJob").value<CJob>();
        QCOMPARE(QString::fromStdString(last.jobName), QString("STATUS_LMM"));
        QCOMPARE(QString::fromStdString(last.virtualName), QString("AIR"));
        QCOMPARE(QString::fromStdString(last.arguments), QString("1;2"));
        QVERIFY(!ini.value("windows/geometry").toByteArray().isEmpty());
        QVERIFY(ini.contains("windows/windowState"));
        QVERIFY(ini.contains("windows/MDIgeometry"));
    }
    MainWindow again(args("simulation"));
    // restore() is called by hand here and reads back what the closed window saved.
    again.restore();
    // This is the size set before closing.
    QCOMPARE(again.size(), QSize(900, 600));
    // The ECU of the last plotted job is preselected in the ECU list, and
    // the main window knows it although the list chose it while being built.
    QCOMPARE(again.currentEcu(), QString("D73N57C0"));
    QListWidget *ecus = again.ecuList()->findChild<QListWidget *>("listEcus");
    QCOMPARE(ecus->currentItem()->data(Qt::UserRole).toString(), QString("D73N57C0"));
    // The preselected diesel ECU also brings its two catalogue jobs into the job list.
    QCOMPARE(again.ecuList()->findChild<QListWidget *>("listJobs")->count(), 2);
}

// With no plot window open, closing writes the window geometry but leaves the earlier lastPlotEcu
// and lastPlotJob untouched, and adds no lastJob.
void TestMainWindow::closingWithoutPlotWindowWritesGeometryOnly()
{
    WorkDir wd;
    // The seeded ECU appears in no catalogue here; its values must survive the close unchanged.
    wd.write("kelvo.ini", "[windows]\nlastPlotEcu=GS19D\nlastPlotJob=STATUS_INT\n");
    {
        MainWindow w(args("simulation"));
        w.close();
    }
    QSettings ini("kelvo.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("windows/lastPlotEcu").toString(), QString("GS19D"));
    QCOMPARE(ini.value("windows/lastPlotJob").toString(), QString("STATUS_INT"));
    QVERIFY(ini.contains("windows/geometry"));
    QVERIFY(!ini.contains("windows/lastJob"));
}

// The menu lists Night.qss, alpine.qss and Plain.css by base name but not readme.txt. It orders
// them without regard to case: alpine, Night, Plain. A case-sensitive order would put Night first.
void TestMainWindow::themesListedAndApplied()
{
    WorkDir wd;
    wd.write("themes/Night.qss", "QWidget { color: #010203; }");
    wd.write("themes/alpine.qss", "QWidget { color: #040506; }");
    wd.write("themes/Plain.css", "QWidget { color: #070809; }");
    wd.write("themes/readme.txt", "not a theme");
    MainWindow w(args("simulation"));
    QMenu *menu = w.findChild<QMenu *>("menuThemes_2");
    QStringList names;
    for (QAction *a : menu->actions())
        names << a->text();
    QCOMPARE(names, (QStringList{"alpine", "Night", "Plain"}));

    // Index 1 is Night after that sort, so its file content becomes the application style sheet.
    menu->actions().at(1)->trigger();
    QCOMPARE(qApp->styleSheet(), QString("QWidget { color: #010203; }"));
    // "Plain" looks for "Plain.qss", which does not exist: nothing changes.
    menu->actions().at(2)->trigger();
    QCOMPARE(qApp->styleSheet(), QString("QWidget { color: #010203; }"));
    // The style sheet is application-wide and would carry into later tests, so it is cleared.
    qApp->setStyleSheet(QString());
}

// The name is "gauge_" plus year-month-day, a dash, hours, minutes and seconds, then milliseconds
// padded to three digits, so 10 ms becomes 010.
void TestMainWindow::screenshotNamesDiffer()
{
    WorkDir wd;
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9, 10));
    const QString first = MainWindow::gaugeScreenshotName(when);
    QCOMPARE(first, QString("gauge_2024-05-06-070809010.png"));
    // Creating a file with that name forces the next call for the same instant to choose another
    // name.
    wd.write(first, "png");
    const QString second = MainWindow::gaugeScreenshotName(when);
    QVERIFY(second != first);
    QVERIFY(second.endsWith(".png"));
    // No colon, so the name stays valid on Windows file systems.
    QVERIFY(!second.contains(':'));
}

// Saving all screenshots writes one PNG per plot window. The plain QLabel sub-window is skipped,
// so exactly two files appear.
void TestMainWindow::saveAllScreenshotsWritesOnePerPlotWindow()
{
    WorkDir wd;
    MainWindow w(args("simulation"));
    CJob first("MSV70", "STATUS_LMM");
    CJob second("GS19D", "STATUS_INT");
    w.createPlotWindow(first).show();
    w.createPlotWindow(second).show();
    w.addSubWindow(new QLabel("not a plot"))->show();
    w.findChild<QAction *>("actionSave_all_screenshots")->trigger();
    // The PNGs are counted in the current directory, the same place the relative kelvo.ini paths
    // point to.
    QCOMPARE(QDir().entryList({"*.png"}, QDir::Files).size(), 2);
    // Nothing to reset or export yet: neither action may fail.
    w.findChild<QAction *>("actionReset_all")->trigger();
    w.findChild<QAction *>("actionSave_all_graphs")->trigger();
}

void TestMainWindow::toolActionsOpenSubWindows_data()
{
    // Each row pairs an action's object name with the class name of the widget it puts into a new
    // MDI sub-window. The class is matched through QObject::inherits on that exact string.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("widgetClass");
    QTest::newRow("translations") << "actionTranslations" << "TranslationViewrForm";
    QTest::newRow("datatable") << "actionDatatable" << "DatatableTestingForm";
    QTest::newRow("external source") << "actionExternal_source" << "ExtLoggerSetupWindow";
    QTest::newRow("plx config") << "actionPLX_Config" << "PLXConfigForm";
    QTest::newRow("innovate config") << "actionInnovate_Config" << "InnovateConfigForm";
    QTest::newRow("innovate simulator") << "actionInnovate" << "InnovateTesterWindow";
    QTest::newRow("detect ecu") << "actionDetect_ECU" << "EcuDetectWindow";
    QTest::newRow("trace") << "actionTrace" << "DebugForm";
    QTest::newRow("job tool") << "actionJob_Tool" << "JobTool";
    QTest::newRow("custom jobs") << "actionCustom_jobs" << "ManageCustomJobForm";
    QTest::newRow("tables") << "actionTables" << "PRGTableTest";
    QTest::newRow("multi plot window") << "actionMulti_plot_window" << "MultiCurvePlotWindow";
    QTest::newRow("mlv") << "actionMLV" << "MLVMultiPlot";
    QTest::newRow("chart2D") << "actionChart2D" << "Basic2DChart";
    QTest::newRow("DDE6 M47") << "actionDDE6_M47" << "DDECustomView";
    QTest::newRow("serial port") << "actionSerial_Port" << "SeriaPortTestForm";
    QTest::newRow("data sender") << "actionData_Sender" << "DataSenderWindow";
    QTest::newRow("gauges") << "actionGauges" << "GaugeSetupWindow";
    QTest::newRow("usb") << "actionUsb" << "CanProxyWindow";
    QTest::newRow("14point7 tester") << "action14point7" << "Q14Point7TesterWindow";
    QTest::newRow("data logger") << "actionLogging" << "LoggingWindow";
    QTest::newRow("playback") << "actionPlayBackTester" << "PlayBackTester";
}

void TestMainWindow::toolActionsOpenSubWindows()
{
    QFETCH(QString, action);
    QFETCH(QString, widgetClass);
    WorkDir wd;
    // A one-line tab-separated translations file is present, so the translations viewer has
    // something to load when it opens.
    wd.write("translations/jobs_all_en_EN.txt", "STATUS_LMM\tJOB_S\tAir mass\n");
    MainWindow w(args("simulation"));
    QAction *a = w.findChild<QAction *>(action);
    // Each tool action is enabled right after start-up in simulation mode, with no ECU selected.
    QVERIFY(a->isEnabled());
    a->trigger();
    a->trigger();  // every trigger opens a new window
    // The window is fresh, so no frame of the class existed before the two triggers. Two matches
    // mean each trigger created its own window instead of reusing the first.
    int found = 0;
    for (QMdiSubWindow *sub : w.mdi()->subWindowList()) {
        if (sub->widget()->inherits(widgetClass.toLatin1().constData()))
            ++found;
    }
    QCOMPARE(found, 2);
    // The hidden ones cannot be reached at all.
    QVERIFY(!w.findChild<QAction *>("actionMisc")->isVisible());
    QVERIFY(!w.findChild<QAction *>("actionSerial_Port_2")->isVisible());
}

void TestMainWindow::windowsOpenAtTheirFormSize_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("widgetClass");
    QTest::addColumn<QSize>("form");
    QTest::newRow("DDE6 M47") << "actionDDE6_M47" << "DDECustomView" << QSize(915, 574);
    QTest::newRow("chart2D") << "actionChart2D" << "Basic2DChart" << QSize(851, 763);
    QTest::newRow("mlv") << "actionMLV" << "MLVMultiPlot" << QSize(745, 415);
    QTest::newRow("gauges") << "actionGauges" << "GaugeSetupWindow" << QSize(447, 422);
    QTest::newRow("translations") << "actionTranslations" << "TranslationViewrForm" << QSize(461, 367);
    QTest::newRow("datatable") << "actionDatatable" << "DatatableTestingForm" << QSize(640, 560);
    QTest::newRow("external source") << "actionExternal_source" << "ExtLoggerSetupWindow" << QSize(390, 151);
    QTest::newRow("plx config") << "actionPLX_Config" << "PLXConfigForm" << QSize(480, 260);
    QTest::newRow("innovate config") << "actionInnovate_Config" << "InnovateConfigForm" << QSize(550, 310);
    QTest::newRow("innovate simulator") << "actionInnovate" << "InnovateTesterWindow" << QSize(618, 476);
    QTest::newRow("detect ecu") << "actionDetect_ECU" << "EcuDetectWindow" << QSize(551, 346);
    QTest::newRow("trace") << "actionTrace" << "DebugForm" << QSize(480, 360);
    QTest::newRow("job tool") << "actionJob_Tool" << "JobTool" << QSize(520, 560);
    QTest::newRow("custom jobs") << "actionCustom_jobs" << "ManageCustomJobForm" << QSize(640, 420);
    QTest::newRow("tables") << "actionTables" << "PRGTableTest" << QSize(676, 432);
    QTest::newRow("multi plot window") << "actionMulti_plot_window" << "MultiCurvePlotWindow" << QSize(506, 212);
    QTest::newRow("serial port") << "actionSerial_Port" << "SeriaPortTestForm" << QSize(708, 596);
    QTest::newRow("data sender") << "actionData_Sender" << "DataSenderWindow" << QSize(520, 400);
    QTest::newRow("usb") << "actionUsb" << "CanProxyWindow" << QSize(411, 392);
    QTest::newRow("14point7 tester") << "action14point7" << "Q14Point7TesterWindow" << QSize(613, 535);
    QTest::newRow("data logger") << "actionLogging" << "LoggingWindow" << QSize(560, 520);
    QTest::newRow("playback") << "actionPlayBackTester" << "PlayBackTester" << QSize(420, 360);
}

// The main window is made 1280x1000 so every listed form fits inside the MDI area.
void TestMainWindow::windowsOpenAtTheirFormSize()
{
    // A window smaller than its form cuts the values it shows: each opens
    // at least at its form's size, and inside the area.
    QFETCH(QString, action);
    QFETCH(QString, widgetClass);
    QFETCH(QSize, form);
    WorkDir wd;
    wd.write("translations/jobs_all_en_EN.txt", "STATUS_LMM\tJOB_S\tAir mass\n");
    MainWindow w(args("simulation"));
    w.resize(1280, 1000);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.findChild<QAction *>(action)->trigger();
    QMdiSubWindow *sub = nullptr;
    // If several frames match, the loop keeps the last one in creation order.
    for (QMdiSubWindow *s : w.mdi()->subWindowList())
        if (s->widget()->inherits(widgetClass.toLatin1().constData()))
            sub = s;
    QVERIFY(sub);
    // Showing the frame may be deferred until events run, so visibility is polled.
    QTRY_VERIFY(sub->isVisible());
    // The inner widget is measured, not the frame, because the form size leaves out the frame's
    // title bar and borders.
    const QSize opened = sub->widget()->size();
    QVERIFY2(opened.width() >= form.width() && opened.height() >= form.height(),
             qPrintable(QString("%1x%2").arg(opened.width()).arg(opened.height())));
    // The frame's geometry is in viewport coordinates and is compared with the viewport's own
    // rectangle.
    QVERIFY(w.mdi()->viewport()->rect().contains(sub->geometry()));
}

// 900x520 is the minimum for the plot window widget itself. Its frame is its parent widget and
// must lie inside the viewport.
void TestMainWindow::plotWindowOpensAtItsFormSize()
{
    // Narrower than its form, the result table beside the plot cuts the
    // values off.
    WorkDir wd;
    writeCatalogue(wd);
    MainWindow w(args("simulation"));
    w.resize(1280, 1000);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QListWidget *ecus = w.ecuList()->findChild<QListWidget *>("listEcus");
    ecus->setCurrentRow(rowOfEcu(ecus, "D73N57C0"));
    doubleClickRow(w.ecuList()->findChild<QListWidget *>("listJobs"), 0);
    QTRY_COMPARE_WITH_TIMEOUT(w.plotWindows().size(), 1, 5000);
    PlotWindow *plot = w.plotWindows().first();
    QTRY_VERIFY(plot->isVisible());
    QVERIFY2(plot->width() >= 900 && plot->height() >= 520,
             qPrintable(QString("%1x%2").arg(plot->width()).arg(plot->height())));
    QVERIFY(w.mdi()->viewport()->rect().contains(plot->parentWidget()->geometry()));
}

void TestMainWindow::closingPlotWindowClosesOnlyItsFrame_data()
{
    // Rows vary which frame is active when the plot window goes and how it goes: closing its
    // frame, calling close() on the plot window, or double-clicking inside it. "itself" matches no
    // class name, so in that row the closing frame stays the one activated.
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("how");
    QTest::newRow("frame, multicurve active") << "MultiCurvePlotWindow" << "frame";
    QTest::newRow("code, multicurve active") << "MultiCurvePlotWindow" << "code";
    QTest::newRow("double click, gauges active") << "GaugeContainer" << "double click";
    QTest::newRow("code, chart active") << "Basic2DChart" << "code";
    QTest::newRow("frame, data logger active") << "LoggingWindow" << "frame";
    QTest::newRow("code, other plot window active") << "PlotWindow" << "code";
    QTest::newRow("frame, itself active") << "itself" << "frame";
}

void TestMainWindow::closingPlotWindowClosesOnlyItsFrame()
{
    // Whatever window is active, a plot window that closes takes its own
    // frame with it and nothing else.
    QFETCH(QString, active);
    QFETCH(QString, how);
    WorkDir wd;
    MainWindow w(args("simulation"));
    w.resize(1280, 1000);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    CJob other("D_EGS", "STATUS_GANG");
    // A second plot window that must survive, so the check can tell "only its own frame" apart
    // from "every plot window".
    PlotWindow &stays = w.createPlotWindow(other);
    stays.show();
    w.findChild<QAction *>("actionMulti_plot_window")->trigger();
    w.findChild<QAction *>("actionChart2D")->trigger();
    w.findChild<QAction *>("actionLogging")->trigger();
    // The gauge screen is added directly rather than through its action and is given a size before
    // it is shown.
    auto *screen = new GaugeContainer();
    w.addSubWindow(screen)->resize(300, 200);
    screen->show();
    CJob job("D_MOTOR", "STATUS_MESSWERTE");
    PlotWindow &closing = w.createPlotWindow(job);
    closing.show();
    // A QPointer becomes null once the frame is deleted, which is how the close is detected.
    QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow *>(closing.parentWidget());
    QVERIFY(frame);

    QList<QPointer<QMdiSubWindow>> others;
    QList<bool> shown;
    // The default target is the closing frame, used when no other frame's widget matches the row's
    // class.
    QMdiSubWindow *toActivate = frame;
    // Records every other frame with its visibility before the close, so each can be compared
    // afterwards.
    for (QMdiSubWindow *sub : w.mdi()->subWindowList()) {
        if (sub == frame)
            continue;
        others << sub;
        shown << sub->isVisible();
        if (sub->widget()->inherits(active.toLatin1().constData()))
            toActivate = sub;
    }
    QCOMPARE(others.size(), 6); // the ECU list and the five opened here
    // The activation is confirmed before closing, so every row really starts with the intended
    // frame active.
    w.mdi()->setActiveSubWindow(toActivate);
    QCOMPARE(w.mdi()->activeSubWindow(), toActivate);

    // The double-click row clicks at (5, 5) inside the plot window itself, not on its frame.
    if (how == "frame")
        frame->close();
    else if (how == "code")
        closing.close();
    else
        QTest::mouseDClick(&closing, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The frame goes away through later event processing, so the QPointer is polled until it reads
    // null.
    QTRY_VERIFY(frame.isNull());
    // One more event pass lets anything triggered by the close run before the frames are counted.
    QCoreApplication::processEvents();
    // The same count as before the close means no other frame was closed along with it.
    QCOMPARE(w.mdi()->subWindowList().size(), others.size());
    for (int i = 0; i < others.size(); ++i) {
        QVERIFY(others[i]);
        // Each surviving frame must keep its earlier visibility, and its inner widget must still
        // be visible.
        QVERIFY2(others[i]->isVisible() == shown[i] && others[i]->widget()->isVisible(),
                 others[i]->widget()->metaObject()->className());
    }
    // At least five frames were visible beforehand, so the visibility comparison above is not
    // passed trivially by frames that were hidden anyway.
    QVERIFY(shown.count(true) >= 5);
    // Only the surviving plot window remains in the main window's list.
    QCOMPARE(w.plotWindows(), QList<PlotWindow *>{&stays});
}

namespace {
QList<MultiCurvePlotWindow *> multiCurveWindows(MainWindow &w)
{
    QList<MultiCurvePlotWindow *> found;
    // Creation order, so the first entry is the oldest multi-curve window.
    for (QMdiSubWindow *sub : w.mdi()->subWindowList(QMdiArea::CreationOrder)) {
        if (auto *multi = qobject_cast<MultiCurvePlotWindow *>(sub->widget()))
            found << multi;
    }
    return found;
}

// Returns the point count of the curve for the named result. It gives -1 when no such curve
// exists, which keeps a missing curve distinct from an empty one.
qint64 curvePoints(PlotWidget *plot, const char *result)
{
    for (CustomQwtCurve *c : plot->curveMap()) {
        if (c->resultPair()->resultName == result)
            return c->curveData()->pointCount();
    }
    return -1;
}

QSize subWindowSize(QWidget *window)
{
    // An MDI content widget's parent is its QMdiSubWindow frame, so this is the frame's size.
    return window->parentWidget()->size();
}
} // namespace

void TestMainWindow::playBackListsTheDemoLog()
{
    WorkDir wd;
    // KELVO_SOURCE_DIR is a build-time string; the demo folder's files are copied into the working
    // directory.
    QVERIFY(wd.copyTree(QStringLiteral(KELVO_SOURCE_DIR) + "/demo"));
    MainWindow w(args("simulation"));
    w.findChild<QAction *>("actionPlayBackTester")->trigger();
    QList<PlayBackTester *> testers;
    for (QMdiSubWindow *sub : w.mdi()->subWindowList())
        if (auto *t = qobject_cast<PlayBackTester *>(sub->widget()))
            testers << t;
    // One trigger gives exactly one PlayBack tester.
    QCOMPARE(testers.size(), 1);
    QVERIFY(testers.first()->isVisible());
    QComboBox *files = testers.first()->findChild<QComboBox *>("cmbCsvFile");
    // The file combo lists the demo CSV log by file name.
    QVERIFY(files->findText("demo-drive.csv") >= 0);
    // Opening the tester does not start its worker by itself.
    QVERIFY(!testers.first()->hasWorker());
}

// F2 opens a 600x400 multi-curve window. With the same main-window size as centersSubWindow, it
// lands at the same 230,146. The window receives finished jobs through the fan-out, and Reset all
// clears its curves.
void TestMainWindow::multiPlotWindowTakesJobsAndResets()
{
    WorkDir wd;
    MainWindow w(args("simulation"));
    w.resize(1061, 693);
    QAction *f2 = w.findChild<QAction *>("actionMulti_plot_window");
    QCOMPARE(f2->shortcut(), QKeySequence("F2"));
    f2->trigger();
    QList<MultiCurvePlotWindow *> windows = multiCurveWindows(w);
    QCOMPARE(windows.size(), 1);
    MultiCurvePlotWindow *multi = windows.first();
    QWidget *sub = multi->parentWidget();
    QVERIFY(sub->isVisible());
    QCOMPARE(sub->size(), QSize(600, 400));
    QCOMPARE(sub->pos(), QPoint(230, 146));

    // Registered: a finished job reaches it through the fan-out.
    CJob job = PlotWindowFeed::makeJob("D_MOTOR", "STATUS_MESSWERTE", {{"STAT_RPM_WERT", 8, 800}});
    // The job is queued as well as sent, so the window's job set holds it.
    QVERIFY(JobQueue::instance()->addJob(job));
    PlotWindowFeed::send(PlotWindowFeed::makeJob("D_MOTOR", "STATUS_MESSWERTE", {{"STAT_RPM_WERT", 8, 800}}));
    // Delivery is asynchronous, so the received count is polled.
    QTRY_VERIFY_WITH_TIMEOUT(multi->jobsReceived() >= 1, 5000);
    // The queued job and the sent job share ECU and job name, and the set holds one entry for
    // them.
    QCOMPARE(multi->jobSet().size(), 1);

    CJobResultPair pair;
    pair.job = job;
    pair.resultName = "STAT_RPM_WERT";
    // One result pair adds exactly one curve; Reset all must then leave the curve map empty.
    multi->addCurves({pair});
    QCOMPARE(multi->plotWidget()->curveMap().size(), 1);
    w.findChild<QAction *>("actionReset_all")->trigger();
    QVERIFY(multi->plotWidget()->curveMap().isEmpty());
    // Removed so the shared queue does not carry this job into later tests.
    JobQueue::instance()->removeJob(job);
}

// The plot window gets three results and two of them are checked. Its multi-curve button then
// opens an 800x400 window with one curve per checked result, which only later jobs extend.
void TestMainWindow::multiplotOpensPlottedResults()
{
    WorkDir wd;
    MainWindow w(args("simulation"));
    w.resize(1061, 693);
    CJob job("D_MOTOR", "STATUS_MESSWERTE");
    PlotWindow &plot = w.createPlotWindow(job);
    plot.show();
    // values(v) shifts all three results by v, so successive jobs carry different numbers.
    auto values = [](double v) {
        return QList<PlotWindowFeed::Value>{
            {"STAT_RPM_WERT", 8, 800 + v}, {"STAT_TEMP_WERT", 2, 90 + v}, {"STAT_LOAD_WERT", 4, 10 + v}};
    };
    PlotWindowFeed::send(PlotWindowFeed::makeJob("D_MOTOR", "STATUS_MESSWERTE", values(0)));
    // The result table fills from the first received job, so that job must have arrived before
    // rows are checked.
    QTRY_COMPARE_WITH_TIMEOUT(plot.messageCount(), quint64(1), 5000);
    ResultTableModel *model = plot.findChild<ResultTableView *>("tableView")->tableModel();
    // Every result except STAT_LOAD_WERT is checked through CheckStateRole. Each checked row gets
    // its own plot widget, which gives the count of two.
    for (int row = 0; row < model->rowCount(); ++row) {
        const std::string name = model->userData(row, 0).value<CJobResult>().name;
        if (name != "STAT_LOAD_WERT")
            model->setCellData(row, 0, Qt::Checked, Qt::CheckStateRole);
    }
    QCOMPARE(plot.plotWidgets().size(), 2);

    QPushButton *button = plot.findChild<QPushButton *>("btnMultiCurve");
    QVERIFY(button->isEnabled());
    button->click();
    QList<MultiCurvePlotWindow *> windows = multiCurveWindows(w);
    QCOMPARE(windows.size(), 1);
    MultiCurvePlotWindow *multi = windows.first();
    QVERIFY(multi->isVisible());
    QCOMPARE(subWindowSize(multi), QSize(800, 400));
    // Integer division gives (1061 / 2 − 400, 693 / 2 − 200) = (530 − 400, 346 − 200) = (130,
    // 146).
    QCOMPARE(multi->parentWidget()->pos(), QPoint(1061 / 2 - 400, 693 / 2 - 200));
    PlotWidget *curves = multi->plotWidget();
    QCOMPARE(curves->curveMap().size(), 2);
    for (CustomQwtCurve *c : curves->curveMap()) {
        // Each curve has exactly one legend label, and a checked label means the curve is shown.
        const QList<QWidget *> labels = multi->legend()->legendWidgets(curves->itemToInfo(c));
        QCOMPARE(labels.size(), 1);
        QVERIFY(qobject_cast<QwtLegendLabel *>(labels.first())->isChecked());
    }

    // Later jobs add points to both curves and to nothing else.
    PlotWindowFeed::send(PlotWindowFeed::makeJob("D_MOTOR", "STATUS_MESSWERTE", values(1)));
    PlotWindowFeed::send(PlotWindowFeed::makeJob("D_MOTOR", "STATUS_MESSWERTE", values(2)));
    // The first job arrived before the multi-curve window existed, so the two points come only
    // from the two later sends. The unchecked result has no curve to grow.
    QTRY_COMPARE_WITH_TIMEOUT(curvePoints(curves, "STAT_RPM_WERT"), qint64(2), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(curvePoints(curves, "STAT_TEMP_WERT"), qint64(2), 5000);
    QCOMPARE(curves->curveMap().size(), 2);
}

// A chart and a dashboard open from their actions, and one queued diesel job fills both. The chart
// offers "RESULT - JOB" entries on its X axis, and the dashboard's labels take on values.
void TestMainWindow::dieselJobReachesChartAndDashboard()
{
    WorkDir wd;
    MainWindow w(args("simulation"));
    w.findChild<QAction *>("actionChart2D")->trigger();
    w.findChild<QAction *>("actionDDE6_M47")->trigger();
    // findChild searches the MDI area recursively and returns the first match, so only one of each
    // must be open.
    Basic2DChart *chart = w.mdi()->findChild<Basic2DChart *>();
    DDECustomView *dashboard = w.mdi()->findChild<DDECustomView *>();
    QVERIFY(chart && dashboard);
    QVERIFY(chart->isVisible() && dashboard->isVisible());

    CJob job("D73N57C0", "MW_SELECT_LESEN_NORM");
    QVERIFY(JobQueue::instance()->addJob(job));
    QComboBox *x = chart->findChild<QComboBox *>("cmbXResult");
    // Ten seconds, since the simulated job has to run before any result name is known.
    QTRY_VERIFY_WITH_TIMEOUT(x->findText("STAT_ENG_NAVRG_WERT - MW_SELECT_LESEN_NORM") >= 0, 10000);
    QLabel *rpm = dashboard->findChild<QLabel *>("lblRPM");
    QLabel *water = dashboard->findChild<QLabel *>("lblWater");
    // The label must end in " RPM" and differ from the fixed text "3856 RPM", so it has changed
    // since opening.
    QTRY_VERIFY_WITH_TIMEOUT(rpm->text().endsWith(" RPM") && rpm->text() != "3856 RPM", 10000);
    QVERIFY(water->text().startsWith("Water:"));
    QVERIFY(dashboard->findChild<QLabel *>("lblRail")->text().startsWith("Rail pressure:"));
    // The sub-window's caption names the ECU the dashboard follows.
    QMdiSubWindow *sub = nullptr;
    for (QMdiSubWindow *s : w.mdi()->subWindowList())
        if (s->widget() == dashboard)
            sub = s;
    QVERIFY(sub);
    // The caption pairs the view's name with the queued job's ECU.
    QCOMPARE(sub->windowTitle(), QString("DDE6 M47 (D73N57C0)"));
    // Removed so the shared queue does not carry this job into later tests.
    JobQueue::instance()->removeJob(job);
}

void TestMainWindow::f3OpensGaugeScreensEachTime()
{
    WorkDir wd;
    // One gauge definition and one screen file for MSV70, placed where the window looks once that
    // ECU is selected.
    wd.write("gauges/MSV70/definitions.txt", "[RPM]\nJobname=MW_SELECT_LESEN_NORM\nResultname=STAT_ENG_NAVRG_WERT\n");
    wd.write("gauges/MSV70/screens/dash.txt", "columns=1\n[RPM]\n");
    MainWindow w(args("simulation"));
    // Selecting the ECU through the slot loads its gauge folder before the setup window opens.
    w.ecuSelected("MSV70");
    w.show();
    // The window must be active for the F3 key click to reach the action's shortcut.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QAction *gauges = w.findChild<QAction *>("actionGauges");
    QVERIFY(gauges->isEnabled());
    QCOMPARE(gauges->shortcut(), QKeySequence(Qt::Key_F3));
    auto setups = [&w]() {
        QList<QMdiSubWindow *> found;
        for (QMdiSubWindow *sub : w.mdi()->subWindowList())
            if (qobject_cast<GaugeSetupWindow *>(sub->widget()))
                found << sub;
        return found;
    };
    QTest::keyClick(&w, Qt::Key_F3);
    // Each F3 press opens another setup window instead of raising the existing one.
    QCOMPARE(setups().size(), 1);
    QTest::keyClick(&w, Qt::Key_F3);
    QCOMPARE(setups().size(), 2);
    for (QMdiSubWindow *sub : setups()) {
        QVERIFY(sub->isVisible());
        // Every setup frame has a size grip, so it can be resized.
        QVERIFY(sub->findChild<QSizeGrip *>());
        QCOMPARE(sub->widget()->windowTitle(), QString("Gauge screens"));
    }
    // The setup window reads the gauges the main window loaded.
    auto *list = setups().first()->widget()->findChild<QListWidget *>("listWidget");
    QCOMPARE(list->count(), 1);
    // The screen is listed by its file's base name.
    QCOMPARE(list->item(0)->text(), QString("dash"));

    // The template tool's entry stays hidden; its slot still opens the tool.
    QVERIFY(!w.findChild<QAction *>("actionMisc")->isVisible());
    // Slots can be invoked by name even while their action is hidden.
    QVERIFY(QMetaObject::invokeMethod(&w, "on_actionMisc_triggered"));
    // subWindowList defaults to creation order, so the newest frame is last.
    QVERIFY(w.mdi()->subWindowList().last()->widget()->inherits("MiscUtilsWindow"));
}

// Each gauge screen becomes one gauge_*.png that loads back as an image. A second save that fails
// under FileSizeLimit must leave no extra file and report the reason in the status bar.
void TestMainWindow::saveAllScreenshotsWritesOnePerGaugeScreen()
{
    WorkDir wd;
    MainWindow w(args("simulation"));
    for (int i = 0; i < 2; ++i) {
        auto *screen = new GaugeContainer();
        // Each screen is given a size before it is shown, so its screenshot is not empty.
        w.addSubWindow(screen)->resize(300, 200);
        screen->show();
    }
    w.findChild<QAction *>("actionSave_all_screenshots")->trigger();
    const QStringList shots = QDir().entryList({"gauge_*.png"}, QDir::Files);
    QCOMPARE(shots.size(), 2);
    for (const QString &shot : shots)
        QVERIFY(!QImage(shot).isNull());

    // A full disk: no cut-off picture is left, and the status bar says why.
    {
        // The limit holds only inside these braces; ok() confirms it was set before the save is
        // tried.
        FileSizeLimit limit(100);
        QVERIFY(limit.ok());
        w.findChild<QAction *>("actionSave_all_screenshots")->trigger();
    }
    // Names chosen after the first save differ from existing files, so a leftover partial file
    // would show up as a new entry in this list.
    QCOMPARE(QDir().entryList({"gauge_*"}, QDir::Files), shots);
    const QString said = w.statusBar()->currentMessage();
    // The message names the file and ends with the system's reason text.
    QVERIFY2(said.startsWith("Gauge screenshot not saved: cannot write gauge_") && said.endsWith("(File too large)"),
             qPrintable(said));
}

// Runs without the simulation word, so the runner goes through EdiabasStandIn. The script keeps
// every D_MOTOR job busy until it is broken off.
void TestMainWindow::closingWhileEdiabasJobIsBusyEndsCleanly()
{
    WorkDir wd;
    EdiabasStandIn::reset();
    wd.write("ediabas/ediabas.json",
             R"({"ecus": {"D_MOTOR": {"default": {"busyUntilBroken": true}}}})");
    // The runtime calls the handler from the runner thread when the job starts.
    static std::atomic<bool> started{false};
    started = false;
    EdiabasStandIn::setHandler([](const EdiabasStandIn::JobRequest &, EdiabasStandIn::Response &) {
        started.store(true);
    });
    auto jobStarted = []() { return started.load(); };
    QElapsedTimer timer;
    {
        MainWindow w(args());
        CJob job("D_MOTOR", "STATUS_HANGS");
        QVERIFY(JobQueue::instance()->addJob(job));
        QTRY_VERIFY_WITH_TIMEOUT(jobStarted(), 10000);
        QTest::qWait(200);  // well inside the busy wait
        w.close();
        // The timer starts after close(), so it measures the window's destruction at the closing
        // brace.
        timer.start();
    }
    // Destruction must finish within four seconds even though the job never finishes by itself.
    QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
    // The job was broken off, not left running in the runtime.
    bool broken = false;
    // Either a break or an end call in the log counts as the job having been cut off.
    for (const EdiabasStandIn::CallRecord &call : EdiabasStandIn::callLog()) {
        if (call.call == QLatin1String("__apiBreak") || call.call == QLatin1String("__apiEnd"))
            broken = true;
    }
    QVERIFY(broken);
    EdiabasStandIn::reset();
}

// The detect button runs detection on click. Its result is checked right away, both in the ECU
// list and in MainWindow's current ECU.
void TestMainWindow::detectedEcuIsSelectedInList()
{
    WorkDir wd;
    writeCatalogue(wd);
    EdiabasStandIn::reset();
    // Without a script the runtime answers INITIALISIERUNG on D_MOTOR with
    // the variant MSV70 and fails on the other candidates.
    MainWindow w(args("simulation"));
    QAction *detect = w.findChild<QAction *>("actionDetect_ECU");
    // Ctrl+D is the detect action's shortcut.
    QCOMPARE(detect->shortcut(), QKeySequence("Ctrl+D"));
    detect->trigger();
    EcuDetectWindow *window = w.mdi()->findChild<EcuDetectWindow *>();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    window->findChild<QPushButton *>("detectButton")->click();
    QCOMPARE(w.ecuList()->currentEcu(), QString("MSV70"));
    QCOMPARE(w.currentEcu(), QString("MSV70"));
    // Ends the session the detection opened, so the next test starts without one.
    CRunner::endEdiabas();
    EdiabasStandIn::reset();
}

// The trace form's ECU field follows the list's current row as soon as it changes.
void TestMainWindow::traceWindowFollowsEcuList()
{
    WorkDir wd;
    writeCatalogue(wd);
    MainWindow w(args("simulation"));
    w.findChild<QAction *>("actionTrace")->trigger();
    DebugForm *form = w.mdi()->findChild<DebugForm *>();
    QVERIFY(form);
    QLineEdit *line = form->findChild<QLineEdit *>("lineECU");
    QListWidget *ecus = w.ecuList()->findChild<QListWidget *>("listEcus");
    ecus->setCurrentRow(rowOfEcu(ecus, "D73N57C0"));
    // Checked with no event loop in between, so the field is updated directly on the selection
    // change.
    QCOMPARE(line->text(), QString("D73N57C0"));
    ecus->setCurrentRow(rowOfEcu(ecus, "MSV70"));
    QCOMPARE(line->text(), QString("MSV70"));
}

void TestMainWindow::closingMidJobToolReadEndsQuickly()
{
    WorkDir wd;
    EdiabasStandIn::reset();
    // Each SPEICHER_LESEN call stays busy for 2 ms and answers from the "memory" generator.
    wd.write("ediabas/ediabas.json",
             R"({"ecus": {"MSV70": {"jobs": {"SPEICHER_LESEN": {"busyMs": 2, "generator": "memory"}}}}})");
    QElapsedTimer timer;
    {
        MainWindow w(args("simulation"));
        w.findChild<QAction *>("actionJob_Tool")->trigger();
        JobTool *tool = w.mdi()->findChild<JobTool *>();
        QVERIFY(tool);
        // 3999 iterations at 2 ms of busy time each would need about eight seconds, far more than
        // the two-second limit below.
        tool->findChild<QRadioButton *>("radIterCount")->setChecked(true);
        tool->findChild<QLineEdit *>("iterationCountLineEdit")->setText("3999");
        QComboBox *target = tool->findChild<QComboBox *>("iterationTargetCombo");
        target->setCurrentIndex(target->findText("arg2"));
        QComboBox *amount = tool->findChild<QComboBox *>("iterationAmountFieldComboBox");
        amount->setCurrentIndex(amount->findText("arg3"));
        tool->findChild<QPushButton *>("pushButton")->click();
        // Fifty calls show the iteration loop is under way before the window closes.
        QTRY_VERIFY(EdiabasStandIn::callLog().size() > 50);
        w.close();
        timer.start();
    }
    // Ending within two seconds means the loop was stopped instead of being run to its end.
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    int jobs = 0;
    for (const EdiabasStandIn::CallRecord &call : EdiabasStandIn::callLog())
        jobs += call.call == QLatin1String("__apiJob") ? 1 : 0;
    // Fewer than 4000 job calls confirms that not every iteration ran.
    QVERIFY(jobs < 4000);
    EdiabasStandIn::reset();
}

namespace {
// Listens to every finished job, as a plot window would.
class JobListener : public QObject
{
    Q_OBJECT
public:
    // Jobs in arrival order, each with its result code, where zero counts as success.
    QList<QPair<CJob, int>> finished;
    // countWith(true) counts zero codes and countWith(false) counts the rest. For codes 0, 5 and 0
    // it gives 2 and 1.
    int countWith(bool ok) const
    {
        int n = 0;
        for (const auto &f : finished)
            n += (f.second == 0) == ok ? 1 : 0;
        return n;
    }
public slots:
    void onJobFinished(CJob job, int result) { finished << qMakePair(job, result); }
};

int widgetsOfClass(MainWindow &w, const char *className)
{
    int n = 0;
    // Frames without a widget are skipped before inherits is called.
    for (QMdiSubWindow *sub : w.mdi()->subWindowList()) {
        if (sub->widget() && sub->widget()->inherits(className))
            ++n;
    }
    return n;
}

// A snapshot of the visible top-level windows. Comparing two snapshots reveals any dialog or
// window that appeared in between.
QSet<QWidget *> visibleTopLevels()
{
    QSet<QWidget *> set;
    for (QWidget *t : QApplication::topLevelWidgets()) {
        if (t->isVisible())
            set << t;
    }
    return set;
}

// Counts the log entries whose call name matches exactly.
int count(const QString &call)
{
    int n = 0;
    for (const EdiabasStandIn::CallRecord &c : EdiabasStandIn::callLog())
        n += c.call == call ? 1 : 0;
    return n;
}
} // namespace

void TestMainWindow::menuTable()
{
    struct Row
    {
        // An empty menu string means the action sits in no QMenu. An empty shortcut expects
        // QKeySequence(""), that is, no shortcut.
        const char *action, *menu, *text, *shortcut;
        bool visible, checkable;
    };
    const Row rows[] = {
        {"actionDetect_ECU", "menuFile", "Detect ECU", "Ctrl+D", true, false},
        {"actionPause", "menuFile", "Pause", "Ctrl+T", true, false},
        {"actionStart", "menuFile", "Start", "Ctrl+R", true, false},
        {"actionReset_all", "menuFile", "Reset all graphs", "F5", true, false},
        {"actionSave_all_graphs", "menuFile", "Save all graphs", "F6", true, false},
        {"actionSave_all_screenshots", "menuFile", "Save all screenshots", "F7", true, false},
        {"actionLogging", "menuTools", "Data Logger", "F1", true, false},
        {"actionOpen_CSV", "menuTools", "Log Viewer", "", true, false},
        {"actionPlayBackTester", "menuTools", "PlayBack", "", true, false},
        {"actionChart2D", "menuTools", "Chart2D", "", true, false},
        {"actionCustom_jobs", "menuTools", "Custom jobs", "", true, false},
        {"actionGauges", "menuTools", "&Gauges", "F3", true, false},
        {"actionMulti_plot_window", "menuTools", "Multi plot window", "F2", true, false},
        {"actionMLV", "menuTools", "MLV", "", true, false},
        {"actionDDE6_M47", "menuCustom_views", "DDE6 M47", "", true, false},
        {"actionJob_Tool", "menuTools", "Job Tool", "", true, false},
        {"actionTranslations", "menuTools", "Translations", "", true, false},
        {"actionExternal_source", "menuExternal_Source", "&External source", "Ctrl+E", true, false},
        {"actionPLX", "menuExternal_Source", "PLX", "", true, false},
        {"actionPLX_Config", "menuExternal_Source", "PLX Config", "", true, false},
        {"actionAEM", "menuExternal_Source", "AEM", "", true, false},
        {"actionInnovate_2", "menuExternal_Source", "Innovate MTS SDK", "", true, false},
        {"actionInnovate_Serial", "menuExternal_Source", "Innovate Serial", "", true, false},
        {"actionInnovate_Config", "menuExternal_Source", "Innovate Config", "", true, false},
        {"action14point7_2", "menuExternal_Source", "14point7", "", true, false},
        {"actionTechedge_WBO2", "menuExternal_Source", "Techedge WBO2", "", true, false},
        {"actionTrace", "menuDebug", "Trace", "", true, false},
        {"actionStart_EDIABAS", "menuDebug", "Start EDIABAS", "", true, false},
        {"actionStop_EDIABAS", "menuDebug", "Stop EDIABAS", "", true, false},
        {"actionSerial_Port", "menuDebug", "Serial Port", "", true, false},
        {"actionDatatable", "menuDebug", "Datatable", "", true, false},
        {"actionMisc", "menuDebug", "&Misc", "Ctrl+Shift+M", false, false},
        {"actionData_Sender", "menuDebug", "Data Sender", "", true, false},
        {"action14point7", "menuDebug", "14point7", "", true, false},
        {"actionTables", "menuDebug", "Tables", "", true, false},
        {"actionUsb", "menuDebug", "Usb", "", true, false},
        {"actionInnovate", "menuDebug", "Innovate Simulator", "", true, false},
        {"actionDonate", "menuAbout", "Donate", "", true, false},
        {"actionVersion", "menuAbout", "Version", "", true, false},
        {"actionUpdate", "menuAbout", "Update", "", true, false},
        {"actionExit", "", "Exit", "", true, false},
        {"actionJobs_list", "", "Jobs list", "Ctrl+Shift+J", true, true},
        {"actionSerial_Port_2", "", "Serial Port", "", false, false},
        {"actionSdfg", "", "sdfg", "", true, false},
    };
    WorkDir wd;
    MainWindow w(args("simulation"));
    for (const Row &r : rows) {
        const QByteArray at = QByteArray("in row ") + r.action;
        // Each row names an action that must exist; the row name goes into every failure message.
        QAction *a = w.findChild<QAction *>(r.action);
        QVERIFY2(a, at);
        QStringList menus;
        // Only QMenu owners are collected, so toolbars or the window holding the action do not
        // count. An action in two menus would fail the comparison.
        for (QWidget *owner : a->associatedWidgets()) {
            if (qobject_cast<QMenu *>(owner))
                menus << owner->objectName();
        }
        // *r.menu is false for the empty string, which selects an empty expected list.
        QVERIFY2(menus == (*r.menu ? QStringList{r.menu} : QStringList()), at);
        QVERIFY2(a->text() == r.text, at);
        QVERIFY2(a->shortcut() == QKeySequence(r.shortcut), at);
        QVERIFY2(a->isVisible() == r.visible, at);
        QVERIFY2(a->isCheckable() == r.checkable, at);
    }
    // Every action of the form is in the table.
    QCOMPARE(w.findChildren<QAction *>(QRegularExpression("^action")).size(), int(sizeof rows / sizeof rows[0]));
}

void TestMainWindow::menusInOrder()
{
    WorkDir wd;
    MainWindow w(args("simulation"));
    // Each entry becomes "-" for a separator, the submenu's object name for a submenu, and
    // otherwise the action's object name.
    auto entries = [&w](const char *menuName) {
        QStringList names;
        for (QAction *a : w.findChild<QMenu *>(menuName)->actions())
            names << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->objectName() : a->objectName());
        return names;
    };
    QStringList bar;
    for (QAction *a : w.menuBar()->actions())
        bar << a->menu()->objectName() + "=" + a->text();
    QCOMPARE(bar, (QStringList{"menuFile=&Main", "menuTools=Tools", "menuExternal_Source=External Source",
                               "menuDebug=&Troubleshooting", "menuThemes_2=Themes", "menuAbout=About"}));
    QCOMPARE(entries("menuFile"),
             (QStringList{"-", "actionDetect_ECU", "-", "actionPause", "actionStart", "-", "actionReset_all",
                          "actionSave_all_graphs", "actionSave_all_screenshots"}));
    QCOMPARE(entries("menuTools"),
             (QStringList{"actionLogging", "actionOpen_CSV", "actionPlayBackTester", "actionChart2D",
                          "actionCustom_jobs", "actionGauges", "actionMulti_plot_window", "actionMLV",
                          "menuCustom_views", "actionJob_Tool", "-", "actionTranslations"}));
    QCOMPARE(entries("menuCustom_views"), QStringList{"actionDDE6_M47"});
    QCOMPARE(w.findChild<QMenu *>("menuCustom_views")->title(), QString("Custom views"));
    QCOMPARE(entries("menuExternal_Source"),
             (QStringList{"actionExternal_source", "actionPLX", "actionPLX_Config", "actionAEM", "actionInnovate_2",
                          "actionInnovate_Serial", "actionInnovate_Config", "action14point7_2",
                          "actionTechedge_WBO2"}));
    QCOMPARE(entries("menuDebug"),
             (QStringList{"actionTrace", "actionStart_EDIABAS", "actionStop_EDIABAS", "actionSerial_Port",
                          "actionDatatable", "actionMisc", "actionData_Sender", "action14point7", "actionTables",
                          "actionUsb", "actionInnovate"}));
    QCOMPARE(entries("menuAbout"), (QStringList{"actionDonate", "actionVersion", "actionUpdate"}));
    QCOMPARE(w.findChild<QAction *>("actionGauges")->toolTip(), QString("Gaugess"));
    QVERIFY(!w.findChild<QAction *>("actionExit")->icon().isNull());
    QToolBar *toolBar = w.findChild<QToolBar *>("toolBar");
    QVERIFY(toolBar);
    // The toolbar exists with the default title but holds no actions.
    QCOMPARE(toolBar->windowTitle(), QString("toolBar"));
    QVERIFY(toolBar->actions().isEmpty());
}

// None of these actions has an on_<name>_triggered slot, and triggering any of them opens neither
// a sub-window nor a top-level window.
void TestMainWindow::doNothingRowsOpenNothing()
{
    WorkDir wd;
    MainWindow w(args("simulation"));
    const int subs = w.mdi()->subWindowList().size();
    const QSet<QWidget *> tops = visibleTopLevels();
    for (const char *name : {"actionPLX", "actionAEM", "actionInnovate_2", "actionInnovate_Serial",
                             "action14point7_2", "actionTechedge_WBO2", "actionVersion", "actionUpdate",
                             "actionExit", "actionJobs_list", "actionSdfg"}) {
        // indexOfSlot needs the normalised signature, hence the trailing "()".
        const QByteArray slot = QByteArray("on_") + name + "_triggered()";
        QVERIFY2(w.metaObject()->indexOfSlot(slot.constData()) < 0, slot.constData());
        w.findChild<QAction *>(name)->trigger();
        // Lets any queued reaction to the trigger run before the counts are compared.
        QCoreApplication::processEvents();
        QVERIFY2(w.mdi()->subWindowList().size() == subs, name);
        QVERIFY2(visibleTopLevels() == tops, name);
    }
    // actionExit is among the triggered actions, yet the window is still visible afterwards.
    QVERIFY(w.isVisible());
}

// Each trigger creates another AboutDialog as a separate non-modal window, parented to the main
// window and outside the MDI area.
void TestMainWindow::donateOpensTopLevelDialog()
{
    WorkDir wd;
    MainWindow w(args("simulation"));
    const int subs = w.mdi()->subWindowList().size();
    QAction *donate = w.findChild<QAction *>("actionDonate");
    QVERIFY(donate->isEnabled());
    donate->trigger();
    donate->trigger();
    // No frame is added to the MDI area by either trigger.
    QCOMPARE(w.mdi()->subWindowList().size(), subs);
    const QList<AboutDialog *> dialogs = w.findChildren<AboutDialog *>();
    QCOMPARE(dialogs.size(), 2);
    for (AboutDialog *d : dialogs) {
        QVERIFY(d->isWindow());
        QVERIFY(d->isVisible());
        QVERIFY(!d->isModal());
        QCOMPARE(d->parentWidget(), &w);
    }
    // Closed, it goes.
    QPointer<AboutDialog> first = dialogs.first();
    first->close();
    // The dialog is deleted after closing, which the QPointer shows by turning null.
    QTRY_VERIFY(first.isNull());
}

void TestMainWindow::logViewerShowsOneCurvePerColumn()
{
    WorkDir wd;
    MainWindow w(args("simulation"));
    w.resize(1200, 900);
    QAction *viewer = w.findChild<QAction *>("actionOpen_CSV");
    QVERIFY(viewer->isEnabled());

    // Cancelled: the file dialog asked for a CSV file, the viewer is empty.
    QString title, filter;
    // ModalAnswerer hands each dialog to the callback. The file dialog's title and filters are
    // recorded and the dialog is then rejected, as a cancel would do.
    ModalAnswerer answerer([&](QWidget *dialog) {
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            title = files->windowTitle();
            filter = files->nameFilters().join(';');
            files->reject();
        }
    });
    const int subs = w.mdi()->subWindowList().size();
    viewer->trigger();
    QCOMPARE(title, QString("Open CSV"));
    QCOMPARE(filter, QString("CSV Files (*.csv)"));
    // Even when cancelled, the action still adds one empty log viewer sub-window.
    QCOMPARE(w.mdi()->subWindowList().size(), subs + 1);
    auto *empty = qobject_cast<CSVGraphWindow *>(w.mdi()->subWindowList().last()->widget());
    QVERIFY(empty);
    QVERIFY(empty->plot()->curveMap().isEmpty());

    // With a log: one curve per column, 0.75 x 0.5 of the MDI area.
    CsvLogWriter log(CsvLogOptions(), QDateTime::currentMSecsSinceEpoch());
    log.addColumn("MSV70", "MW", "STAT_MOTORDREHZAHL_WERT");
    log.addColumn("MSV70", "MW", "STAT_KUEHLMITTELTEMPERATUR_WERT");
    log.addColumn("D73N57C0", "STATUS_LMM", "STATUS_LMM_WERT");
    log.start();
    for (int i = 0; i < 20; ++i) {
        log.write("MSV70", "MW", log.now + 50,
                  {{"STAT_MOTORDREHZAHL_WERT", QString::number(800 + i)}, {"STAT_KUEHLMITTELTEMPERATUR_WERT", "90"}});
        log.write("D73N57C0", "STATUS_LMM", log.now + 50, {{"STATUS_LMM_WERT", "12.5"}});
    }
    // stop() returns the path of the file just written, which the viewer opens.
    const QString file = log.stop();
    QMdiSubWindow *sub = w.openLogViewer(file);
    auto *graph = qobject_cast<CSVGraphWindow *>(sub->widget());
    QVERIFY(graph);
    QVERIFY(graph->isVisible());
    QCOMPARE(graph->plot()->curveMap().size(), 3);
    QStringList titles;
    for (CustomQwtCurve *c : graph->plot()->curveMap())
        titles << c->title().text();
    titles.sort();
    // The MSV70 titles lose their STAT_ prefix and _WERT suffix, while STATUS_LMM_WERT is kept
    // whole.
    QCOMPARE(titles, (QStringList{"KUEHLMITTELTEMPERATUR", "MOTORDREHZAHL", "STATUS_LMM_WERT"}));
    const QSize area = w.mdi()->size();
    // The size is truncated to 0.75 of the width and 0.5 of the height. x is 0.125 of the width,
    // which centres it, and y is a third of the height left over. For a 1000x800 area this gives
    // 750x400 at (125, 133).
    QCOMPARE(sub->size(), QSize(int(area.width() * 0.75), int(area.height() * 0.5)));
    QCOMPARE(sub->pos(), QPoint(int(area.width() * 0.125), (area.height() - int(area.height() * 0.5)) / 3));
}

void TestMainWindow::hiddenSettingsActionApplies()
{
    WorkDir wd;
    MainWindow w(args("simulation"));
    // This action is hidden, so no menu entry can reach it.
    QAction *settings = w.findChild<QAction *>("actionSerial_Port_2");
    QVERIFY(!settings->isVisible());
    const int subs = w.mdi()->subWindowList().size();
    // Hidden, it is reachable from code only.
    QVERIFY(QMetaObject::invokeMethod(&w, "on_actionSerial_Port_2_triggered"));
    QVERIFY(QMetaObject::invokeMethod(&w, "on_actionSerial_Port_2_triggered"));
    // Each invocation opens its own SettingsDialog frame.
    QCOMPARE(widgetsOfClass(w, "SettingsDialog"), 2);
    QCOMPARE(w.mdi()->subWindowList().size(), subs + 2);
    QList<SettingsDialog *> dialogs;
    for (QMdiSubWindow *sub : w.mdi()->subWindowList(QMdiArea::CreationOrder)) {
        if (SettingsDialog *d = qobject_cast<SettingsDialog *>(sub->widget()))
            dialogs << d;
    }
    // Each starts from the main window's settings: parity even.
    QCOMPARE(dialogs.at(0)->findChild<QComboBox *>("parityBox")->currentText(), QString("Even"));

    // Every box of the first dialog is changed, so each field of the applied settings can be
    // checked.
    SettingsDialog *first = dialogs.at(0);
    auto choose = [](SettingsDialog *d, const char *box, const QString &text) {
        QComboBox *b = d->findChild<QComboBox *>(box);
        b->setCurrentIndex(b->findText(text));
    };
    choose(first, "baudRateBox", "115200");
    choose(first, "dataBitsBox", "7");
    choose(first, "parityBox", "Odd");
    choose(first, "stopBitsBox", "2");
    choose(first, "flowControlBox", "XON/XOFF");
    // The second dialog is changed but never applied; Mark must not show up in the result.
    choose(dialogs.at(1), "parityBox", "Mark");
    const QString port = first->findChild<QComboBox *>("serialPortInfoListBox")->currentText();
    // Applying closes and deletes the dialog, which the QPointer shows.
    QPointer<SettingsDialog> gone = first;
    // The first one applies although the second was opened last.
    QTest::mouseClick(first->findChild<QPushButton *>("applyButton"), Qt::LeftButton);
    QTRY_VERIFY(gone.isNull());
    // Only the applied dialog's frame is gone; the second stays open.
    QCOMPARE(w.mdi()->subWindowList().size(), subs + 1);

    const SerialPortSettings s = w.serialPortSettings();
    QCOMPARE(s.name, port);
    QCOMPARE(s.baudRate, 115200);
    QCOMPARE(s.stringBaudRate, QString("115200"));
    QCOMPARE(s.dataBits, 7);
    QCOMPARE(s.stringDataBits, QString("7"));
    // The numbers match QSerialPort's OddParity (3) and SoftwareControl (2).
    QCOMPARE(s.parity, 3);
    QCOMPARE(s.stringParity, QString("Odd"));
    QCOMPARE(s.stopBits, 2);
    QCOMPARE(s.stringStopBits, QString("2"));
    QCOMPARE(s.flowControl, 2);
    QCOMPARE(s.stringFlowControl, QString("XON/XOFF"));

    // The next dialog starts from what was applied.
    QVERIFY(QMetaObject::invokeMethod(&w, "on_actionSerial_Port_2_triggered"));
    SettingsDialog *third = nullptr;
    for (QMdiSubWindow *sub : w.mdi()->subWindowList(QMdiArea::CreationOrder)) {
        if (SettingsDialog *d = qobject_cast<SettingsDialog *>(sub->widget()))
            third = d;
    }
    QCOMPARE(third->findChild<QComboBox *>("parityBox")->currentText(), QString("Odd"));
    QCOMPARE(third->findChild<QComboBox *>("baudRateBox")->currentText(), QString("115200"));
    // The unapplied second dialog and the new third one remain in the window's tree.
    QCOMPARE(w.findChildren<SettingsDialog *>().size(), 2);
}

// Runs without the simulation word. Starting twice initialises the runtime once, and one stop ends
// it once.
void TestMainWindow::startEdiabasTwiceInitialisesOnce()
{
    WorkDir wd;
    EdiabasStandIn::reset();
    {
        MainWindow w(args());
        w.findChild<QAction *>("actionStart_EDIABAS")->trigger();
        w.findChild<QAction *>("actionStart_EDIABAS")->trigger();
        QCOMPARE(count("__apiInit"), 1);
        QVERIFY(CRunner::ediabasActive());
        w.findChild<QAction *>("actionStop_EDIABAS")->trigger();
        QCOMPARE(count("__apiEnd"), 1);
        QVERIFY(!CRunner::ediabasActive());
    }
    EdiabasStandIn::reset();
}

void TestMainWindow::stopEdiabasEndsBusyJob()
{
    WorkDir wd;
    EdiabasStandIn::reset();
    // The ini turns waitbusy on and sets a pause after each job before the window reads its
    // settings.
    wd.write("kelvo.ini", "[serial]\nwaitbusy=1\n[ediabas]\npause_after_job=20\n");
    // The first job stays busy until EDIABAS breaks it off; later ones answer.
    static std::atomic<bool> started{false};
    started = false;
    // Only the first call stays busy until broken off; later calls answer normally.
    EdiabasStandIn::setHandler([](const EdiabasStandIn::JobRequest &req, EdiabasStandIn::Response &out) {
        out.busyUntilBroken = req.callNumber == 1;
        started.store(true);
    });
    auto jobStarted = []() { return started.load(); };
    {
        MainWindow w(args());
        JobListener listener;
        // The listener receives every finished job with its result code.
        QVERIFY(w.connectJobListener(&listener));
        CJob job("D_MOTOR", "STATUS_HANGS");
        QVERIFY(JobQueue::instance()->addJob(job));
        QTRY_VERIFY_WITH_TIMEOUT(jobStarted(), 10000);
        QTest::qWait(200);
        // After 200 ms the busy job has still not finished.
        QCOMPARE(listener.finished.size(), 0);  // still busy

        w.findChild<QAction *>("actionStop_EDIABAS")->trigger();
        // Stop ends the runtime with exactly one end call.
        QCOMPARE(count("__apiEnd"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!listener.finished.isEmpty(), 5000);
        // The broken-off job finishes with a non-zero code and error text, and no job has
        // succeeded yet.
        QVERIFY(listener.finished.first().second != 0);
        QVERIFY(!listener.finished.first().first.errorText.empty());
        QCOMPARE(listener.countWith(true), 0);

        w.findChild<QAction *>("actionStart_EDIABAS")->trigger();
        // Start initialises the runtime again, the second init overall; later jobs then succeed
        // without another end call.
        QCOMPARE(count("__apiInit"), 2);
        QTRY_VERIFY_WITH_TIMEOUT(listener.countWith(true) > 0, 5000);
        QCOMPARE(count("__apiEnd"), 1);
        // overlaps() must be empty; otherwise the first entry's call name is printed.
        QVERIFY2(EdiabasStandIn::overlaps().isEmpty(),
                 qPrintable(EdiabasStandIn::overlaps().isEmpty() ? QString() : EdiabasStandIn::overlaps().first().call));
    }
    EdiabasStandIn::reset();
}

int main(int argc, char **argv)
{
    // GLib's event dispatcher is not built with ThreadSanitizer, which then
    // reports its wake-up pipe as a race; Qt's own dispatcher is.
    qputenv("QT_NO_GLIB", "1");
    // The application is built by hand instead of through QTEST_MAIN, so the environment variable
    // above is set before the application exists.
    QApplication app(argc, argv);
    TestMainWindow test;
    // Records this source file's folder, so QtTest can resolve test data paths against it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
