// A custom job in "kelvo simulation", started as the demo's README says:
// from the ECU list or from Tools > "Custom jobs" and its "Start job". Its
// plot window lists just the values its entries pick from the ECU's table
// (MSV70's SET_1: engine speed and coolant temperature), run after run, not
// every value of the job it runs.
#include "demosession.h"
#include "globaljobreceiver.h"
#include "jobsink.h"
#include "latin1.h"
#include "mainwindow.h"
#include "managecustomjobform.h"
#include "mdiarea.h"
#include "plotwindow.h"
#include "resulttablemodel.h"
#include "resulttableview.h"

#include <QAction>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

namespace {

const char *const Set1 = "Engine speed and coolant (custom job)";

// The names of the results the window's table lists, in its order.
QStringList tableRows(PlotWindow *window)
{
    ResultTableModel *model = window->findChild<ResultTableView *>("tableView")->tableModel();
    QStringList names;
    for (int r = 0; r < model->rowCount(); ++r)
        names << Latin1::toQString(model->userData(r, 0).value<CJobResult>().name);
    return names;
}

// Tools > "Custom jobs", the ECU and the job by its comment, "Start job".
bool startFromCustomJobWindow(MainWindow &w, const QString &ecu, const QString &comment)
{
    w.findChild<QAction *>("actionCustom_jobs")->trigger();
    ManageCustomJobForm *form = nullptr;
    for (QMdiSubWindow *sub : w.mdi()->subWindowList())
        if (auto *f = qobject_cast<ManageCustomJobForm *>(sub->widget()))
            form = f;
    if (!form)
        return false;
    auto *ecus = form->findChild<QComboBox *>("cmbEcu");
    const int e = ecus->findText(ecu);
    if (e < 0)
        return false;
    ecus->setCurrentIndex(e);
    form->on_cmbEcu_activated(e);
    auto *jobs = form->findChild<QComboBox *>("cmbJobs");
    const int j = jobs->findText(comment);
    if (j < 0)
        return false;
    jobs->setCurrentIndex(j);
    form->on_cmbJobs_activated(j);
    QTest::mouseClick(form->findChild<QPushButton *>("pushButton_2"), Qt::LeftButton);
    return true;
}

} // namespace

class TestCustomJobLive : public QObject
{
    Q_OBJECT
private slots:
    void picksAreTheRows_data();
    void picksAreTheRows();
};

void TestCustomJobLive::picksAreTheRows_data()
{
    QTest::addColumn<bool>("fromList");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QStringList>("rows");
    const QStringList set1{"STAT_ENG_NAVRG_WERT", "STAT_CTSCD_TCLNT_WERT"};
    QTest::newRow("SET_1 from the ECU list") << true << QString() << set1;
    QTest::newRow("SET_1 from Custom jobs") << false << QString() << set1;
    // Picked in another order, and a value the job's ECU gives besides its
    // measuring job's: the picks in their order. An entry that names no row
    // of the table picks nothing.
    QTest::newRow("boost and speed") << false << QString("5A135A175A99")
                                     << QStringList{"STAT_BPSCD_pOutVal_WERT", "STAT_GESCHWINDIGKEIT_WERT"};
}

void TestCustomJobLive::picksAreTheRows()
{
    QFETCH(bool, fromList);
    QFETCH(QString, arguments);
    QFETCH(QStringList, rows);
    DemoSession demo(QStringLiteral(KELVO_SOURCE_DIR) + "/demo");
    QVERIFY(demo.isReady());
    MainWindow &w = demo.window();
    if (!arguments.isEmpty()) {
        QByteArray store = demo.workDir().read("config/customjobs.xml");
        QVERIFY(store.contains("<argument>5A105A11</argument>"));
        store.replace("<argument>5A105A11</argument>", "<argument>" + arguments.toLatin1() + "</argument>");
        QVERIFY(demo.workDir().write("config/customjobs.xml", store));
    }
    JobSink runs;
    connect(GlobalJobReceiver::instance(), &GlobalJobReceiver::jobFinished, &runs, &JobSink::onJobFinished,
            Qt::QueuedConnection);
    if (fromList)
        QVERIFY(demo.chooseJob("MSV70", Set1));
    else
        QVERIFY(startFromCustomJobWindow(w, "MSV70", Set1));
    QTRY_COMPARE(w.plotWindows().size(), 1);
    PlotWindow *plot = w.plotWindows().first();
    QCOMPARE(Latin1::toQString(plot->job().virtualName), QString("SET_1"));
    QCOMPARE(Latin1::toQString(plot->job().jobName), QString("MW_SELECT_LESEN_NORM"));

    // Several runs: each brings the picks and nothing else.
    QVERIFY(runs.waitFor(5, 20000));
    for (const JobSink::Entry &run : runs.entries()) {
        const CJob &job = run.job;
        if (job.virtualName != "SET_1")
            continue;
        QStringList names;
        for (const CJobResult &r : job.results)
            names << Latin1::toQString(r.name);
        QCOMPARE(names, rows);
        for (const CJobResult &r : job.results)
            QVERIFY2(r.textValue[0] != '\0', r.name.c_str());
    }
    QTRY_COMPARE(tableRows(plot), rows);
}

QTEST_MAIN(TestCustomJobLive)
#include "tst_customjoblive.moc"
