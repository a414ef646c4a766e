// The plot window's Gauges button: the plotted results become a gauge
// screen in the main window's MDI area, fed by the job stream.
#include "basicgauge.h"
#include "fakemdihost.h"
#include "gaugecontainer.h"
#include "gaugedefmanager.h"
#include "gaugewidget.h"
#include "plotwindow.h"
#include "plotwindowfeed.h"
#include "resulttablemodel.h"
#include "resulttableview.h"
#include "workdir.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSizeGrip>
#include <QtTest>

#include <memory>

// Test fixture whose private slots QtTest runs in declaration order, initTestCase first, each test
// building its own window, host and WorkDir.
class TestPlotWindowGauges : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void buttonWaitsForAMainWindow();
    void fivePlottedResultsBecomeAGaugeScreen();
    void gaugesStartWithTheWindowsValues_data();
    void gaugesStartWithTheWindowsValues();
};

namespace {
// The ECU and job name go into every CJob the tests build, and gauge definitions are looked up
// under this ECU's folder.
const char *const Ecu = "D_MOTOR";
const char *const JobName = "STATUS_MESSWERTE";
const char *const Names[] = {"STAT_RPM_WERT", "STAT_TEMP_WERT", "STAT_LOAD_WERT", "STAT_LAMBDA_WERT",
                             "STAT_BOOST_WERT"};

// Builds a job where result i carries base*(i+1), in the order of Names; with base 10 that gives
// RPM 10, TEMP 20, LOAD 30, LAMBDA 40 and BOOST 50.
CJob jobWith(double base)
{
    QList<PlotWindowFeed::Value> values;
    int i = 0;
    for (const char *name : Names)
        values << PlotWindowFeed::Value{name, 8, base * (i++ + 1)};
    return PlotWindowFeed::makeJob(Ecu, JobName, values);
}

// Ticks the checkbox of every table row whose result name matches, which plots that result; if no
// row matches, nothing changes.
void tick(PlotWindow &w, const char *name)
{
    ResultTableModel *m = w.findChild<ResultTableView *>("tableView")->tableModel();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->userData(r, 0).value<CJobResult>().name == name)
            m->setCellData(r, 0, Qt::Checked, Qt::CheckStateRole);
}
} // namespace

void TestPlotWindowGauges::initTestCase()
{
    // The receiver is started once, before any test, so that every later send has somewhere to
    // arrive.
    PlotWindowFeed::startReceiver();
}

void TestPlotWindowGauges::buttonWaitsForAMainWindow()
{
    WorkDir wd;
    auto w = std::make_unique<PlotWindow>(CJob(Ecu, JobName));
    auto *button = w->findChild<QPushButton *>("btnGauge");
    // Without a main window there is no MDI area to host a gauge screen, so the button starts
    // disabled.
    QVERIFY(!button->isEnabled());
    FakeMdiHost host(QSize(1000, 700));
    w->setMainWnd(&host);
    QVERIFY(button->isEnabled());
    // Nothing plotted: an empty screen of one column.
    button->click();
    QCOMPARE(host.area.subWindowList().size(), 1);
    auto *c = qobject_cast<GaugeContainer *>(host.area.subWindowList().first()->widget());
    QVERIFY(c);
    QCOMPARE(c->columns(), 1);
    QVERIFY(c->gauges().isEmpty());

    // With no manager before it, the window loaded the definitions, but
    // they outlive it: the screen and later callers keep using them.
    QPointer<GaugeDefManager> manager = GaugeDefManager::instance();
    // Destroying the window must leave the manager alive; the QPointer would turn null if it were
    // deleted with the window.
    w.reset();
    QVERIFY(manager);
    QCOMPARE(GaugeDefManager::instance(), manager.data());
}

void TestPlotWindowGauges::fivePlottedResultsBecomeAGaugeScreen()
{
    WorkDir wd;
    // The ECU defines the temperature dial; the other results have none.
    wd.write("gauges/D_MOTOR/definitions.txt",
             "[TEMP]\nJobname=status_messwerte\nResultname=STAT_TEMP_WERT\nMin=-40\nMax=160\n"
             "title=Coolant\nunit=degC\nneedlecolor=#ff0000\n");
    // Reloading makes the manager read the definitions written into this test's WorkDir rather
    // than keep what an earlier test loaded; the file's lower-case job name still has to match
    // JobName.
    GaugeDefManager::instance()->reload();
    FakeMdiHost host(QSize(1000, 700));
    PlotWindow w(CJob(Ecu, JobName));
    w.setMainWnd(&host);
    PlotWindowFeed::connect(&w);
    w.show();
    PlotWindowFeed::send(jobWith(1));
    // QTRY waits for the event loop to deliver the job before rows exist to tick.
    QTRY_VERIFY(w.messageCount() > 0);
    for (const char *name : Names)
        tick(w, name);
    QCOMPARE(w.plotWidgets().size(), 5);

    QTest::mouseClick(w.findChild<QPushButton *>("btnGauge"), Qt::LeftButton);
    QCOMPARE(host.area.subWindowList().size(), 1);
    QMdiSubWindow *sub = host.area.subWindowList().first();
    auto *c = qobject_cast<GaugeContainer *>(sub->widget());
    QVERIFY(c);
    QCOMPARE(c->subWindow(), sub);
    QVERIFY(c->isVisible());
    // Half the 1000x700 host area, placed at the top left.
    QCOMPARE(sub->size(), QSize(500, 350));
    QCOMPARE(sub->pos(), QPoint(0, 0));
    QVERIFY(sub->findChild<QSizeGrip *>());
    QCOMPARE(c->styleSheet(), QString("background-color:black"));
    // Five gauges are laid out in two columns, while the empty screen had one.
    QCOMPARE(c->columns(), 2);
    QCOMPARE(c->gauges().size(), 5);
    QCOMPARE(c->windowTitle(), w.windowTitle());

    GaugeWidget *temp = nullptr;
    GaugeWidget *rpm = nullptr;
    // Gauges are found by result name because the test does not fix their order.
    for (GaugeWidget *g : c->gauges()) {
        if (g->resultPair().resultName == "STAT_TEMP_WERT")
            temp = g;
        if (g->resultPair().resultName == "STAT_RPM_WERT")
            rpm = g;
    }
    QVERIFY(temp && rpm);
    QVERIFY(!temp->autoScale());
    QCOMPARE(temp->gaugeDef().title, QString("Coolant"));
    QCOMPARE(temp->gaugeDef().min, -40.0);
    QCOMPARE(temp->gaugeDef().max, 160.0);
    // STAT_RPM_WERT has no definition, so it gets a made one that scales itself, with the title
    // and unit checked below.
    QVERIFY(rpm->autoScale());
    QCOMPARE(rpm->gaugeDef().title, QString("RPM"));
    QCOMPARE(rpm->gaugeDef().unit, QString("-"));

    // The dials follow the stream; the made one stretches its scale.
    for (double base : {10.0, 30.0}) {
        PlotWindowFeed::send(jobWith(base));
        QTRY_COMPARE(rpm->gauge()->value(), base * 1);
        QTRY_COMPARE(temp->gauge()->value(), base * 2);
    }
    QCOMPARE(rpm->gaugeDef().max, 30.0);
    QCOMPARE(temp->gaugeDef().max, 160.0);
}

void TestPlotWindowGauges::gaugesStartWithTheWindowsValues_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("failed"); // the source's last job failed (port lost)
    QTest::newRow("paused") << true << false;
    QTest::newRow("source lost") << false << true;
}

// Gauges opened while no new job comes: the dials show at once the values
// the window holds, not "--" until the next job.
void TestPlotWindowGauges::gaugesStartWithTheWindowsValues()
{
    QFETCH(bool, paused);
    QFETCH(bool, failed);
    WorkDir wd;
    GaugeDefManager::instance()->reload();
    FakeMdiHost host(QSize(1000, 700));
    PlotWindow w(CJob(Ecu, JobName));
    w.setMainWnd(&host);
    PlotWindowFeed::connect(&w);
    w.show();
    PlotWindowFeed::send(jobWith(7));
    // Exactly one message, so the values the window holds are those of jobWith(7).
    QTRY_VERIFY(w.messageCount() == 1);
    for (const char *name : Names)
        tick(w, name);
    if (paused)
        QTest::keyClick(&w, Qt::Key_Space);
    if (failed) {
        CJob lost(Ecu, JobName);
        lost.errorText = "port lost";
        PlotWindowFeed::send(lost, 349);
        // The second message shows that the failed job reached the window, so its last job now has
        // no values.
        QTRY_VERIFY(w.messageCount() == 2);
    }

    // Calling createGauges directly returns the container that the button would otherwise open.
    GaugeContainer *c = w.createGauges();
    QVERIFY(c);
    QCOMPARE(c->gauges().size(), 5);
    for (GaugeWidget *g : c->gauges()) {
        int i = 0;
        // Finds the gauge's index in Names to get its expected start value: for TEMP, index 1,
        // that is 7*2 = 14.
        while (g->resultPair().resultName != Names[i])
            ++i;
        QTRY_COMPARE(g->gauge()->value(), 7.0 * (i + 1));
    }
}

// QTEST_MAIN supplies main, creates the application and runs the slots of the fixture.
QTEST_MAIN(TestPlotWindowGauges)
#include "tst_plotwindowgauges.moc"
