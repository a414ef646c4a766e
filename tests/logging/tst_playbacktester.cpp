// The playback window: its list of logs, controls that do nothing before a
// log is opened, the status texts of a failed load, the gauge screen and
// graph it opens for a loaded log (definitions from its own gauge files,
// made up for the rest), replayed jobs re-emitted, and its player thread:
// one at a time, gone when the window closes.
#include "basic2dchart.h"
#include "basic2dcharttableview.h"
#include "chartboxes.h"
#include "basicgauge.h"
#include "csvgraphwindow.h"
#include "customqwtcurve.h"
#include "fakemdihost.h"
#include "gaugecontainer.h"
#include "gaugewidget.h"
#include "guitestmain.h"
#include "jobmetatypes.h"
#include "mylabel.h"
#include "playbackfixture.h"
#include "plotwidget.h"
#include "playbackthread.h"
#include "playbacktester.h"
#include "textvaluewidget.h"
#include "workdir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextEdit>
#include <QThread>
#include <QApplication>
#include <QtTest>
#include <memory>

namespace {
QStringList tenColumns()
{
    return {"STAT_A_WERT", "STAT_B_WERT", "STAT_C_WERT", "STAT_D_WERT", "STAT_E_WERT",
            "STAT_F_WERT", "STAT_G_WERT", "STAT_H_WERT", "STAT_I_WERT", "STAT_MOTOR_WERT"};
}

// Gauge files of the window's own manager: MSV70 knows STAT_A_WERT of MOTOR,
// written in another letter case than the log's.
const QByteArray definitions = "[A]\n"
                               "Jobname=motor\n"
                               "Resultname=stat_a_wert\n"
                               "Min=0\n"
                               "Max=500\n"
                               "title=Alpha\n"
                               "unit=bar\n";

template <typename T> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
}

JobInfo columnInfo(const char *job, const QString &translated, const QString &raw)
{
    JobInfo info;
    info.job.ecuName = "MSV70";
    info.job.jobName = job;
    info.resultName = translated;
    info.sideFileName = raw;
    return info;
}
// The log chosen in PlayBack and opened; false when it is not listed or its
// gauge screen does not come.
bool openLog(PlayBackTester &tester, const QString &file)
{
    tester.show();
    auto *combo = child<QComboBox>(&tester, "cmbCsvFile");
    combo->setCurrentIndex(combo->findText(file));
    if (combo->currentText() != file)
        return false;
    child<QPushButton>(&tester, "pushButton_5")->click();
    return QTest::qWaitFor([&tester] { return tester.gaugeScreen() != nullptr; }, 30000);
}

// The lines of PlayBack's text.
QStringList playBackText(PlayBackTester &tester)
{
    return child<QTextEdit>(&tester, "textEdit")->toPlainText().split('\n');
}

} // namespace

class TestPlayBackTester : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JobMetaTypes::registerAll(); }
    void init() { workDir.reset(new WorkDir); }
    void cleanup() { workDir.reset(); }

    void listsLogFilesOnly();
    void inertBeforeOpen();
    void missingFileSaysWhy();
    void gaugeDefinitions_data();
    void gaugeDefinitions();
    void gaugeColumns();
    void opensViewsAndReplays();
    void playsToTheEndAndShowsPlay();
    void keysStepWhereverTheFocusIs_data();
    void keysStepWhereverTheFocusIs();
    void loadReportStaysWhilePlaying_data();
    void loadReportStaysWhilePlaying();
    void secondOpenLeavesOneWorker();
    void viewsShowTheLogTheyWereOpenedFor();
    void closingEndsTheWorker();
    void firstRowAtOpenAndStart();
    void resavedLogPlaysUnderItsNames_data();
    void resavedLogPlaysUnderItsNames();
    void byteDataPlaysAsText();
    void twoEcusColumnsOfOneNameTellApart();
    void alikeColumnsOfOneJobTellApart();
    void chartOffersEveryDevicesColumns();
    void chartCountsEachRowOncePerPass_data();
    void chartCountsEachRowOncePerPass();
    void chartNamesColumnsByTitleAndSource();
    void dialsTakeTheDefinitionOfTheirResult_data();
    void dialsTakeTheDefinitionOfTheirResult();

private:
    std::unique_ptr<WorkDir> workDir;
};

void TestPlayBackTester::listsLogFilesOnly()
{
    QVERIFY(workDir->write("b.csv", "time;A\r\n"));
    QVERIFY(workDir->write("A.csv", "time;A\r\n"));
    QVERIFY(workDir->write("notes.txt", "x"));
    QVERIFY(QDir(workDir->path()).mkdir("folder.csv"));
    FakeMdiHost host;
    PlayBackTester tester(nullptr, &host);
    auto *combo = child<QComboBox>(&tester, "cmbCsvFile");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, (QStringList{"A.csv", "b.csv"}));
}

void TestPlayBackTester::inertBeforeOpen()
{
    playbackfixture::writeLog(3);
    FakeMdiHost host;
    PlayBackTester tester(nullptr, &host);
    tester.show();
    QSignalSpy jobs(&tester, &PlayBackTester::jobFinished);
    QVERIFY(!child<QPushButton>(&tester, "btnStart")->isEnabled());
    child<QPushButton>(&tester, "pushButton_3")->click();
    child<QPushButton>(&tester, "pushButton_4")->click();
    QVERIFY(QMetaObject::invokeMethod(&tester, "on_btnStart_clicked"));
    QTest::keyClick(&tester, Qt::Key_Left);
    QTest::keyClick(&tester, Qt::Key_Right);
    child<QScrollBar>(&tester, "horizontalScrollBar")->setValue(5);
    child<QSpinBox>(&tester, "spnSpeed")->setValue(100);
    QCoreApplication::processEvents();
    QVERIFY(!tester.hasWorker());
    QVERIFY(tester.findChildren<QThread *>().isEmpty());
    QCOMPARE(host.area.subWindowList().size(), 0);
    QCOMPARE(jobs.count(), 0);
    QVERIFY(child<QTextEdit>(&tester, "textEdit")->toPlainText().isEmpty());
}

void TestPlayBackTester::missingFileSaysWhy()
{
    const QString file = playbackfixture::writeLog(3);
    FakeMdiHost host;
    PlayBackTester tester(nullptr, &host);
    QVERIFY(QFile::remove(file));
    child<QPushButton>(&tester, "pushButton_5")->click();
    auto *text = child<QTextEdit>(&tester, "textEdit");
    QTRY_VERIFY_WITH_TIMEOUT(text->toPlainText().contains("Error during load"), 30000);
    const QStringList lines = text->toPlainText().split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QString("loading file.."));
    // Why, not only that: the reader's reason follows.
    QVERIFY2(lines.at(1).startsWith("Error during load: ") && lines.at(1).size() > 19, qPrintable(lines.at(1)));
    QCOMPARE(host.area.subWindowList().size(), 0);
    QVERIFY(!tester.gaugeScreen());
}

void TestPlayBackTester::gaugeDefinitions_data()
{
    QTest::addColumn<QString>("translated");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("title");
    QTest::newRow("same name, other case") << "Stat_A_Wert" << "Stat_A_Wert" << "" << true << "Alpha";
    QTest::newRow("translated, the file names the side file's name")
        << "Pressure" << "STAT_A_WERT" << "" << true << "Alpha";
    QTest::newRow("translated, the file names the translation") << "stat_a_wert" << "STAT_X" << "" << true << "Alpha";
    QTest::newRow("no definition: prefix and suffix removed")
        << "STAT_MOTOR_WERT" << "STAT_MOTOR_WERT" << "" << false << "MOTOR";
    QTest::newRow("no definition: case kept") << "stat_motor_wert" << "stat_motor_wert" << "" << false
                                              << "stat_motor_wert";
    // The side file names the result: its definition, whatever the title.
    QTest::newRow("titled with a translation, the result named") << "Pressure" << "Pressure" << "stat_a_wert" << true
                                                                 << "Alpha";
    QTest::newRow("a title that is another result's name")
        << "STAT_A_WERT" << "STAT_A_WERT" << "STAT_MOTOR_WERT" << false << "A";
}

void TestPlayBackTester::gaugeDefinitions()
{
    QFETCH(QString, translated);
    QFETCH(QString, raw);
    QFETCH(QString, result);
    QFETCH(bool, found);
    QFETCH(QString, title);
    GaugeDef file;
    file.jobName = "MOTOR";
    file.resultName = "STAT_A_WERT";
    file.title = "Alpha";
    file.min = 0;
    file.max = 500;
    GaugeDef other = file;
    other.jobName = "OTHERJOB";
    other.title = "Other job";
    bool wasFound = !found;
    JobInfo column = columnInfo("motor", translated, raw);
    column.jobResultName = result;
    const GaugeDef def = PlayBackTester::gaugeDefFor({other, file}, column, &wasFound);
    QCOMPARE(wasFound, found);
    QCOMPARE(def.title, title);
    if (!found) {
        QCOMPARE(def.jobName, QString("motor"));
        QCOMPARE(def.resultName, translated);
        QCOMPARE(def.unit, QString("-"));
        QCOMPARE(def.min, 0.0);
        QCOMPARE(def.max, 1.0);
        QCOMPARE(def.needleColor, QColor("#157DEC"));
        QCOMPARE(def.color, QColor("#ff0000"));
        QCOMPARE(def.fillColor, QColor("#000000"));
        QCOMPARE(def.textColor, QColor("#ffffff"));
        QCOMPARE(def.titleColor, QColor("#FFFFFF"));
        QCOMPARE(def.decimals, GaugeDef().decimals);
        QCOMPARE(def.conversionFactor, GaugeDef().conversionFactor);
    }
}

void TestPlayBackTester::gaugeColumns()
{
    QCOMPARE(PlayBackTester::gaugeColumns(10), 3);
    QCOMPARE(PlayBackTester::gaugeColumns(9), 3);
    QCOMPARE(PlayBackTester::gaugeColumns(16), 4);
    QCOMPARE(PlayBackTester::gaugeColumns(1), 1);
    QCOMPARE(PlayBackTester::gaugeColumns(0), 0);
}

void TestPlayBackTester::opensViewsAndReplays()
{
    QVERIFY(workDir->write("gauges/MSV70/definitions.txt", definitions));
    playbackfixture::writeLog(20, 50, tenColumns());
    FakeMdiHost host(QSize(1000, 800));
    PlayBackTester tester(nullptr, &host);
    tester.show();
    QSignalSpy jobs(&tester, &PlayBackTester::jobFinished);
    child<QPushButton>(&tester, "pushButton_5")->click();
    QTRY_VERIFY_WITH_TIMEOUT(tester.gaugeScreen() != nullptr, 30000);
    auto *text = child<QTextEdit>(&tester, "textEdit");

    // The gauge screen: 10 columns in a grid of 3, every column a dial.
    GaugeContainer *screen = tester.gaugeScreen();
    QCOMPARE(screen->columns(), 3);
    QCOMPARE(screen->gauges().size(), 10);
    QCOMPARE(screen->subWindow()->pos(), QPoint(0, 0));
    QCOMPARE(screen->subWindow()->size(), QSize(500, 400));
    const GaugeWidget *alpha = screen->gauges().at(0);
    QCOMPARE(alpha->gaugeDef().title, QString("Alpha"));
    QCOMPARE(alpha->gaugeDef().max, 500.0);
    QVERIFY(!alpha->autoScale());
    const GaugeWidget *motor = screen->gauges().at(9);
    QCOMPARE(motor->gaugeDef().title, QString("MOTOR"));
    // Made up (range 0 to 1 at first, see gaugeDefinitions) and scaling
    // itself to the values replayed meanwhile.
    QVERIFY(motor->autoScale());
    QCOMPARE(motor->resultPair().resultName, std::string("STAT_MOTOR_WERT"));
    QCOMPARE(motor->resultPair().job.jobName, std::string("MOTOR"));

    // The graph of the whole log below it; no chart unless ticked.
    QVERIFY(qobject_cast<CSVGraphWindow *>(tester.graphWindow()));
    QVERIFY(!tester.chartWindow());
    QCOMPARE(host.area.subWindowList().size(), 2);

    // Scroll bar over rows 0 .. 19; the first row shown is row 0.
    auto *bar = child<QScrollBar>(&tester, "horizontalScrollBar");
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 19);
    QTRY_VERIFY_WITH_TIMEOUT(!jobs.isEmpty() && jobs.last().at(0).value<CJob>().timeStamp == 0, 30000);
    jobs.clear();

    // Next: row 1 as text and as one job re-emitted with result 0.
    child<QPushButton>(&tester, "pushButton_4")->click();
    QTRY_COMPARE_WITH_TIMEOUT(jobs.count(), 1, 30000);
    const CJob job = jobs.at(0).at(0).value<CJob>();
    QCOMPARE(jobs.at(0).at(1).toInt(), 0);
    QCOMPARE(job.jobName, std::string("MOTOR"));
    QCOMPARE(job.timeStamp, qint64(50));
    QCOMPARE(job.getResultCount(), 10);
    QCOMPARE(job.resultAt(9).realValue, 10.0);
    QStringList lines = text->toPlainText().split('\n');
    QCOMPARE(lines.mid(0, 3), (QStringList{"MOTOR", "MOTORSTAT_A_WERT", "1"}));
    QCOMPARE(lines.last(), QString("10"));

    // The keys step too; the scroll bar seeks.
    QTest::keyClick(&tester, Qt::Key_Left);
    QTRY_COMPARE_WITH_TIMEOUT(jobs.count(), 2, 30000);
    QCOMPARE(jobs.at(1).at(0).value<CJob>().timeStamp, qint64(0));
    bar->setValue(7);
    QTRY_COMPARE_WITH_TIMEOUT(jobs.count(), 3, 30000);
    QCOMPARE(jobs.at(2).at(0).value<CJob>().timeStamp, qint64(350));

    // The gauges are fed from the re-emitted jobs.
    QTRY_COMPARE_WITH_TIMEOUT(motor->gauge()->value(), 70.0, 30000);
}

void TestPlayBackTester::playsToTheEndAndShowsPlay()
{
    playbackfixture::writeLog(30);
    FakeMdiHost host;
    PlayBackTester tester(nullptr, &host);
    child<QCheckBox>(&tester, "chkChart2D")->setChecked(true);
    child<QSpinBox>(&tester, "spnSpeed")->setValue(0);
    QSignalSpy jobs(&tester, &PlayBackTester::jobFinished);
    child<QPushButton>(&tester, "pushButton_5")->click();
    QTRY_VERIFY_WITH_TIMEOUT(tester.gaugeScreen() != nullptr, 30000);
    QVERIFY(tester.chartWindow());
    auto *start = child<QPushButton>(&tester, "btnStart");
    QVERIFY(start->isEnabled());
    QCOMPARE(start->text(), QString("Start"));
    start->click();
    QCOMPARE(start->text(), QString("Stop"));
    // At the end the player stops on the last row by itself.
    QTRY_COMPARE_WITH_TIMEOUT(start->text(), QString("Play"), 60000);
    QCOMPARE(tester.playbackWorker()->getCurIndex(), 29);
    QCOMPARE(jobs.last().at(0).value<CJob>().timeStamp, qint64(290));
    QCOMPARE(child<QScrollBar>(&tester, "horizontalScrollBar")->value(), 29);
    // Choosing another file disables Start until the next Open.
    QVERIFY(QMetaObject::invokeMethod(&tester, "on_cmbCsvFile_activated", Q_ARG(QString, QString("x.csv"))));
    QVERIFY(!start->isEnabled());
}

void TestPlayBackTester::keysStepWhereverTheFocusIs_data()
{
    QTest::addColumn<QString>("widget");
    for (const char *name : {"pushButton_5", "pushButton_3", "pushButton_4", "btnStart", "textEdit", "spnSpeed",
                             "cmbCsvFile", "chkChart2D", "horizontalScrollBar"})
        QTest::newRow(name) << name;
}

// Left and Right step one row whichever control has the focus; the focus
// stays where it is.
void TestPlayBackTester::keysStepWhereverTheFocusIs()
{
    QFETCH(QString, widget);
    playbackfixture::writeLog(20, 50);
    FakeMdiHost host;
    PlayBackTester tester(nullptr, &host);
    tester.show();
    QApplication::setActiveWindow(&tester);
    QVERIFY(QTest::qWaitForWindowActive(&tester));
    QSignalSpy jobs(&tester, &PlayBackTester::jobFinished);
    auto shownTime = [&jobs](int i) { return jobs.at(i).at(0).value<CJob>().timeStamp; };
    child<QPushButton>(&tester, "pushButton_5")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!jobs.isEmpty() && shownTime(jobs.size() - 1) == 0, 30000);
    auto *target = child<QWidget>(&tester, qPrintable(widget));
    target->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(target->hasFocus());
    jobs.clear();

    const struct
    {
        Qt::Key key;
        qint64 time;
    } steps[] = {{Qt::Key_Right, 50}, {Qt::Key_Right, 100}, {Qt::Key_Left, 50}};
    for (const auto &step : steps) {
        const int before = jobs.size();
        QTest::keyClick(QApplication::focusWidget(), step.key);
        QTRY_COMPARE_WITH_TIMEOUT(jobs.size(), before + 1, 30000);
        QCOMPARE(shownTime(before), step.time);
        QVERIFY(target->hasFocus());
    }
}

void TestPlayBackTester::loadReportStaysWhilePlaying_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("rows");
    QTest::newRow("0-byte") << QByteArray() << "empty log" << 0;
    QTest::newRow("header only") << QByteArray("time;A;B\r\n") << "empty log" << 0;
    QTest::newRow("header without line end") << QByteArray("time;A;B") << "empty log" << 0;
    QTest::newRow("last line cut") << QByteArray("time;A\r\n10;1\r\n20;2\r\n30;3\r\n3") << "last line incomplete"
                                   << 3;
}

// An empty log says so, and what the load reported stays above the rows.
void TestPlayBackTester::loadReportStaysWhilePlaying()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, report);
    QFETCH(int, rows);
    QVERIFY(workDir->write("x.csv", log));
    // Saved an hour ago: a finished log, not one still being written.
    QFile saved(workDir->filePath("x.csv"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    saved.close();
    FakeMdiHost host;
    PlayBackTester tester(nullptr, &host);
    tester.show();
    auto *text = child<QTextEdit>(&tester, "textEdit");
    QSignalSpy jobs(&tester, &PlayBackTester::jobFinished);
    child<QPushButton>(&tester, "pushButton_5")->click();
    QTRY_VERIFY_WITH_TIMEOUT(tester.gaugeScreen() != nullptr, 30000);
    QCOMPARE(tester.playbackWorker()->rowCount(), rows);
    auto shown = [text] { return text->toPlainText().split('\n'); };
    if (rows == 0) {
        // Open asks for row 0: there is none, and the text says why once
        // that answer has replaced the loading messages.
        QTRY_VERIFY_WITH_TIMEOUT(!shown().contains("file loaded") && shown().contains(report), 30000);
        QTest::keyClick(&tester, Qt::Key_Right);
        child<QPushButton>(&tester, "btnStart")->click();
        QTRY_COMPARE_WITH_TIMEOUT(child<QPushButton>(&tester, "btnStart")->text(), QString("Play"), 30000);
        QVERIFY(shown().contains(report));
        QCOMPARE(jobs.count(), 0);
        return;
    }
    // Each row shown below the report: row 0, then row 1 by Next.
    auto rowBelowReport = [&shown, &report](const QStringList &row) {
        const QStringList lines = shown();
        const int at = lines.indexOf(row.first());
        return lines.indexOf(report) >= 0 && lines.indexOf(report) < at && lines.mid(at) == row;
    };
    auto lastShown = [&jobs] { return jobs.isEmpty() ? -1 : jobs.last().at(0).value<CJob>().timeStamp; };
    QTRY_COMPARE_WITH_TIMEOUT(lastShown(), qint64(10), 30000);
    QVERIFY2(rowBelowReport({"DUMMYJOB", "DUMMYJOBA", "1"}), qPrintable(text->toPlainText()));
    child<QPushButton>(&tester, "pushButton_4")->click();
    QTRY_COMPARE_WITH_TIMEOUT(lastShown(), qint64(20), 30000);
    QVERIFY2(rowBelowReport({"DUMMYJOB", "DUMMYJOBA", "2"}), qPrintable(text->toPlainText()));
}

// Row 0 is the log's first row: Open shows it, Start plays from it, and the
// scroll bar reaches it. Its values are shown as logged, every digit.
void TestPlayBackTester::firstRowAtOpenAndStart()
{
    QVERIFY(workDir->write("x.csv", "time;A;B\r\n100;20;12345.678\r\n200;21;4294967295\r\n300;22;0.1\r\n"));
    QFile saved(workDir->filePath("x.csv"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    saved.close();
    FakeMdiHost host;
    PlayBackTester tester(nullptr, &host);
    child<QSpinBox>(&tester, "spnSpeed")->setValue(0);
    tester.show();
    auto *text = child<QTextEdit>(&tester, "textEdit");
    auto *bar = child<QScrollBar>(&tester, "horizontalScrollBar");
    QSignalSpy jobs(&tester, &PlayBackTester::jobFinished);
    auto shownTimes = [&jobs] {
        QList<qint64> times;
        for (const QList<QVariant> &emitted : qAsConst(jobs))
            times << emitted.at(0).value<CJob>().timeStamp;
        return times;
    };
    child<QPushButton>(&tester, "pushButton_5")->click();
    QTRY_VERIFY_WITH_TIMEOUT(tester.gaugeScreen() != nullptr, 30000);
    // Loaded: the player stays on row 0, which the scroll bar can reach.
    QCOMPARE(tester.playbackWorker()->getCurIndex(), 0);
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 2);
    QCOMPARE(bar->value(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(shownTimes(), QList<qint64>{100}, 30000);
    QCOMPARE(text->toPlainText().split('\n'),
             (QStringList{"DUMMYJOB", "DUMMYJOBA", "20", "DUMMYJOBB", "12345.678"}));
    QCOMPARE(tester.playbackWorker()->getCurIndex(), 0);

    // Start plays every row from the first.
    jobs.clear();
    auto *start = child<QPushButton>(&tester, "btnStart");
    start->click();
    QTRY_COMPARE_WITH_TIMEOUT(start->text(), QString("Play"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(shownTimes(), (QList<qint64>{100, 200, 300}), 30000);
    QCOMPARE(text->toPlainText().split('\n').mid(3), (QStringList{"DUMMYJOBB", "0.1"}));
    QCOMPARE(bar->value(), 2);

    // Back to the first row by the scroll bar.
    jobs.clear();
    bar->setValue(0);
    QCOMPARE(bar->value(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(shownTimes(), QList<qint64>{100}, 30000);
    QCOMPARE(tester.playbackWorker()->getCurIndex(), 0);
}

void TestPlayBackTester::resavedLogPlaysUnderItsNames_data()
{
    playbackfixture::addResavedRows();
}

// A log a spreadsheet saved again with another separator, its side file
// kept: played under the side file's job and names, and the window says
// how it was read.
void TestPlayBackTester::resavedLogPlaysUnderItsNames()
{
    QFETCH(bool, semicolonAsComma);
    QFETCH(QString, message);
    playbackfixture::writeResavedLog(semicolonAsComma);
    FakeMdiHost host;
    PlayBackTester tester(nullptr, &host);
    tester.show();
    auto *combo = child<QComboBox>(&tester, "cmbCsvFile");
    combo->setCurrentIndex(combo->findText("resaved.csv"));
    QCOMPARE(combo->currentText(), QString("resaved.csv"));
    QSignalSpy jobs(&tester, &PlayBackTester::jobFinished);
    child<QPushButton>(&tester, "pushButton_5")->click();
    QTRY_VERIFY_WITH_TIMEOUT(tester.gaugeScreen() != nullptr, 30000);
    QCOMPARE(tester.playbackWorker()->rowCount(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(jobs.count(), 1, 30000);
    const CJob job = jobs.at(0).at(0).value<CJob>();
    QCOMPARE(job.ecuName, std::string("MSV70"));
    QCOMPARE(job.jobName, std::string("MOTOR"));
    QCOMPARE(job.getResultCount(), 2);
    QCOMPARE(job.resultAt(0).realValue, 3655.5);
    auto *text = child<QTextEdit>(&tester, "textEdit");
    QCOMPARE(text->toPlainText().split('\n'),
             (QStringList{message, "MOTOR", "MOTOREngine speed", "3655.5", "MOTORCoolant temperature", "87"}));
    // A dial per column, under the side file's job.
    const QList<GaugeWidget *> dials = tester.gaugeScreen()->gauges();
    QCOMPARE(dials.size(), 2);
    QCOMPARE(dials.at(0)->resultPair().job.ecuName, std::string("MSV70"));
    QCOMPARE(dials.at(0)->resultPair().resultName, std::string("Engine speed"));
    // The graph of the whole log shows both curves and the message.
    auto *graph = qobject_cast<CSVGraphWindow *>(tester.graphWindow());
    QVERIFY(graph);
    QCOMPARE(graph->messages(), QStringList{message});
    QCOMPARE(graph->plot()->curveMap().size(), 2);
}

// A log of byte data beside a number in PlayBack: the byte data shows as
// its text, and nothing PlayBack feeds takes it for a number: no dial
// value, no curve in its graph, no cell of its 2-D chart.
void TestPlayBackTester::byteDataPlaysAsText()
{
    const QString file = playbackfixture::writeByteDataLog();
    // The chart had binned BINARY_DATA over "Engine speed" (the keys it
    // stores).
    QVERIFY(workDir->write("kelvo.ini", "[chart2D]\nlastXresult=MOTOR.Engine speed (MSV70)\n"
                                        "lastYresult=MOTOR.Engine speed (MSV70)\n"
                                        "lastZresult=MOTOR.BINARY_DATA (MSV70)\n"));
    FakeMdiHost host;
    PlayBackTester tester(nullptr, &host);
    tester.show();
    child<QCheckBox>(&tester, "chkChart2D")->setChecked(true);
    auto *combo = child<QComboBox>(&tester, "cmbCsvFile");
    combo->setCurrentIndex(combo->findText(file));
    QCOMPARE(combo->currentText(), file);
    QSignalSpy jobs(&tester, &PlayBackTester::jobFinished);
    child<QPushButton>(&tester, "pushButton_5")->click();
    QTRY_VERIFY_WITH_TIMEOUT(tester.gaugeScreen() != nullptr, 30000);
    auto *chart = qobject_cast<Basic2DChart *>(tester.chartWindow());
    QVERIFY(chart);
    QSignalSpy cells(chart, &Basic2DChart::setValue);
    auto *text = child<QTextEdit>(&tester, "textEdit");
    auto lines = [text] { return text->toPlainText().split('\n'); };
    const QStringList row0{"MOTOR", "MOTOREngine speed", "3655.5", "MOTORBINARY_DATA", "0011223344556677889900"};
    QTRY_COMPARE_WITH_TIMEOUT(lines(), row0, 30000);
    for (const QStringList &row :
         {QStringList{"RAW", "RAWRAWDATA_AS_HEX", "101112131415161718192021222324252627282930"},
          QStringList{"MOTOR", "MOTOREngine speed", "3700.25", "MOTORBINARY_DATA", "0099887766"}}) {
        child<QPushButton>(&tester, "pushButton_4")->click();
        QTRY_COMPARE_WITH_TIMEOUT(lines(), row, 30000);
    }
    // The jobs replayed carry the byte data as it was logged.
    const CJob last = jobs.last().at(0).value<CJob>();
    QCOMPARE(last.getResultCount(), 2);
    QCOMPARE(QByteArray(last.resultAt(1).textValue), QByteArray("0099887766"));
    QCOMPARE(last.resultAt(1).format, 7);

    // The number's dial follows; the byte data's dials show no value.
    const QList<GaugeWidget *> dials = tester.gaugeScreen()->gauges();
    QCOMPARE(dials.size(), 3);
    for (const GaugeWidget *dial : dials) {
        if (dial->resultPair().resultName == "Engine speed")
            QTRY_COMPARE_WITH_TIMEOUT(dial->gauge()->value(), 3700.25, 30000);
    }
    for (const GaugeWidget *dial : dials) {
        if (dial->resultPair().resultName != "Engine speed")
            QVERIFY2(!dial->gauge()->hasValue(), dial->resultPair().resultName.c_str());
    }
    // Every row has reached the chart: the byte data is not offered for
    // its axes, and no cell holds a number read from it.
    QCoreApplication::processEvents();
    QCOMPARE(chartboxes::entries(chartboxes::box(chart, "cmbCell")), QStringList{"Engine speed - MOTOR"});
    for (const QList<QVariant> &cell : qAsConst(cells))
        QVERIFY(cell.at(2).toDouble() == 3655.5 || cell.at(2).toDouble() == 3700.25);
    // The graph of the whole log draws the number only.
    auto *graph = qobject_cast<CSVGraphWindow *>(tester.graphWindow());
    QVERIFY(graph);
    QStringList curves;
    for (const CustomQwtCurve *c : graph->plot()->curveMap())
        curves << c->title().text();
    QCOMPARE(curves, QStringList{"Engine speed"});
}

// Two ECUs' "Engine speed" in one log: PlayBack's text and dials name each
// with its ECU, as the Data Logger's lists do, and each dial shows its own
// ECU's value.
void TestPlayBackTester::twoEcusColumnsOfOneNameTellApart()
{
    const QString file = playbackfixture::writeTwoEcuLog();
    FakeMdiHost host;
    PlayBackTester tester(nullptr, &host);
    QVERIFY(openLog(tester, file));
    auto lines = [&tester] { return playBackText(tester); };
    QTRY_COMPARE_WITH_TIMEOUT(lines(),
                              (QStringList{"MOTOR", "MOTOREngine speed (MSV70)", "3655.5", "MOTORCoolant temperature",
                                           "87"}),
                              30000);
    child<QPushButton>(&tester, "pushButton_4")->click();
    QTRY_COMPARE_WITH_TIMEOUT(lines(), (QStringList{"MOTOR", "MOTOREngine speed (D73N57C0)", "812"}), 30000);

    GaugeContainer *screen = tester.gaugeScreen();
    QStringList dials;
    for (const GaugeWidget *dial : screen->gauges())
        dials << dial->findChild<QLabel *>("title")->text();
    dials.sort();
    QCOMPARE(dials, (QStringList{"Coolant temperature", "Engine speed (D73N57C0)", "Engine speed (MSV70)"}));
    QStringList textLines;
    for (const TextValueWidget *line : screen->textLines())
        textLines << line->titleLabel()->text();
    textLines.sort();
    QCOMPARE(textLines, dials);
    // Both rows replayed so far: each ECU's dial shows its own value.
    auto dialOf = [screen](const char *ecu) -> BasicGauge * {
        for (const GaugeWidget *dial : screen->gauges())
            if (dial->resultPair().job.ecuName == ecu && dial->resultPair().resultName == "Engine speed")
                return dial->gauge();
        return nullptr;
    };
    QVERIFY(dialOf("MSV70") && dialOf("D73N57C0"));
    QTRY_COMPARE_WITH_TIMEOUT(dialOf("D73N57C0")->value(), 812.0, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(dialOf("MSV70")->value(), 3655.5, 30000);
}

// One job's two results titled alike: PlayBack's text and dials name each
// with its result, and each dial shows its own column's value.
void TestPlayBackTester::alikeColumnsOfOneJobTellApart()
{
    const QString file = playbackfixture::writeAlikeLog();
    FakeMdiHost host;
    PlayBackTester tester(nullptr, &host);
    QVERIFY(openLog(tester, file));
    auto lines = [&tester] { return playBackText(tester); };
    QTRY_COMPARE_WITH_TIMEOUT(lines(),
                              (QStringList{"MOTOR", "MOTOREngine speed (STAT_MOTORDREHZAHL_WERT)", "3655.5",
                                           "MOTOREngine speed (STAT_DREHZAHL_GEFILTERT_WERT)", "3600"}),
                              30000);

    GaugeContainer *screen = tester.gaugeScreen();
    QStringList dials;
    for (const GaugeWidget *dial : screen->gauges())
        dials << dial->findChild<QLabel *>("title")->text();
    dials.sort();
    // A dial made without a definition drops "STAT_" and "_WERT", as ever.
    QCOMPARE(dials, (QStringList{"Engine speed (DREHZAHL_GEFILTERT)", "Engine speed (MOTORDREHZAHL)"}));
    auto dialOf = [screen](const char *result) -> BasicGauge * {
        for (const GaugeWidget *dial : screen->gauges())
            if (dial->resultPair().resultName == result)
                return dial->gauge();
        return nullptr;
    };
    QVERIFY(dialOf("Engine speed (STAT_MOTORDREHZAHL_WERT)") && dialOf("Engine speed (STAT_DREHZAHL_GEFILTERT_WERT)"));
    QTRY_COMPARE_WITH_TIMEOUT(dialOf("Engine speed (STAT_MOTORDREHZAHL_WERT)")->value(), 3655.5, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(dialOf("Engine speed (STAT_DREHZAHL_GEFILTERT_WERT)")->value(), 3600.0, 30000);
}

// A log of a 14Point7 and an Innovate Serial, two columns each, one device
// a line: PlayBack's 2-D chart offers all four columns, and bins the one
// chosen from each.
void TestPlayBackTester::chartOffersEveryDevicesColumns()
{
    CsvLogOptions o;
    o.fill = false;
    o.prefix = QStringLiteral("devices_");
    const qint64 start = loggerfixture::t0();
    CsvLogWriter w(o, start);
    w.addColumn("", "14POINT7", "AFR");
    w.addColumn("", "14POINT7", "BOOST");
    w.addColumn("", "INNOVATE", "LM-2_1", "LM-2_LAMBDA_1");
    w.addColumn("", "INNOVATE", "LM-2_2", "LM-2_AFR_2");
    w.start();
    for (int i = 0; i < 4; ++i) {
        w.write("", "14POINT7", start + 100 * i + 10,
                {{"AFR", QString::number(1000 * (i + 1))}, {"BOOST", QString::number(10 * (i + 1))}});
        w.write("", "INNOVATE", start + 100 * i + 20,
                {{"LM-2_1", QStringLiteral("1.0")}, {"LM-2_2", QString::number(14.5 + i / 10.0)}});
    }
    const QString file = QFileInfo(w.stop()).fileName();
    FakeMdiHost host;
    PlayBackTester tester(nullptr, &host);
    child<QCheckBox>(&tester, "chkChart2D")->setChecked(true);
    QVERIFY(openLog(tester, file));
    auto *chart = qobject_cast<Basic2DChart *>(tester.chartWindow());
    QVERIFY(chart);
    auto *bar = child<QScrollBar>(&tester, "horizontalScrollBar");
    auto *cell = child<QComboBox>(chart, "cmbCell");
    auto offered = [cell] {
        QStringList items;
        for (int i = 0; i < cell->count(); ++i)
            items << cell->itemText(i);
        return items;
    };
    QTRY_COMPARE_WITH_TIMEOUT(offered(), (QStringList{"AFR - 14POINT7", "BOOST - 14POINT7"}), 30000);
    bar->setValue(1);
    const QStringList all{"AFR - 14POINT7", "BOOST - 14POINT7", "LM-2_LAMBDA_1 - INNOVATE", "LM-2_AFR_2 - INNOVATE"};
    QTRY_COMPARE_WITH_TIMEOUT(offered(), all, 30000);
    for (const char *box : {"cmbXResult", "cmbYResult"}) {
        auto *combo = child<QComboBox>(chart, box);
        QCOMPARE(combo->count(), 4);
        combo->setCurrentIndex(box == QLatin1String("cmbXResult") ? 0 : 1);
    }
    cell->setCurrentIndex(3);
    child<QPushButton>(chart, "pushButton")->click();
    // Rows 2 and 3: 2000 and 20 from the 14Point7, 14.6 from the Innovate;
    // shown by the scroll bar they bin nothing, played they do.
    QSignalSpy jobs(&tester, &PlayBackTester::jobFinished);
    bar->setValue(2);
    QTRY_VERIFY_WITH_TIMEOUT(!jobs.isEmpty() && jobs.last().at(0).value<CJob>().jobName == "14POINT7", 30000);
    bar->setValue(3);
    QTRY_VERIFY_WITH_TIMEOUT(jobs.last().at(0).value<CJob>().jobName == "INNOVATE", 30000);
    auto *table = chart->findChild<Basic2DChartTableView *>("tableView");
    auto cellText = [table] {
        const QStandardItem *item = table->tableModel()->item(2, 2);
        return item ? item->text() : QString();
    };
    QCoreApplication::processEvents();
    QCOMPARE(cellText(), QString());
    child<QSpinBox>(&tester, "spnSpeed")->setValue(0);
    bar->setValue(2);
    auto *play = child<QPushButton>(&tester, "btnStart");
    play->click();
    QTRY_COMPARE_WITH_TIMEOUT(play->text(), QString("Play"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(cellText(), QString("14.60"), 30000);
    QCOMPARE(offered(), all);
}

void TestPlayBackTester::chartCountsEachRowOncePerPass_data()
{
    QTest::addColumn<QList<int>>("before"); // the scroll bar's moves before Start
    QTest::addColumn<int>("stopAt");        // rows played when Stop is pressed, and Play again; 0: no Stop
    QTest::addColumn<QString>("atTheEnd");  // "" or "Play" or "from 0": what follows the end of the pass
    QTest::addColumn<int>("count");         // the Count page's total at the end
    QTest::newRow("scroll bar to row 0") << QList<int>{10, 0} << 0 << "" << 51;
    QTest::newRow("scroll bar to the middle") << QList<int>{25} << 0 << "" << 26;
    QTest::newRow("to the end, back, then to the middle") << QList<int>{50, 3, 25} << 0 << "" << 26;
    QTest::newRow("Stop and Play again") << QList<int>{} << 20 << "" << 51;
    QTest::newRow("Play again at the end of the pass") << QList<int>{} << 0 << "Play" << 51;
    QTest::newRow("a second pass from row 0") << QList<int>{} << 0 << "from 0" << 102;
}

// A log of 51 rows whose X, Y and Z fall into the default grid, played
// into PlayBack's chart: each row played reaches the chart's pages once a
// pass, whatever the scroll bar showed before Start, across Stop and Play
// again, and at the end; the text and the dials get each row of the pass
// once too.
void TestPlayBackTester::chartCountsEachRowOncePerPass()
{
    QFETCH(QList<int>, before);
    QFETCH(int, stopAt);
    QFETCH(QString, atTheEnd);
    QFETCH(int, count);
    const QString file =
        QFileInfo(playbackfixture::writeLog(51, 10, {"STAT_A_WERT", "STAT_B_WERT", "STAT_C_WERT"})).fileName();
    FakeMdiHost host;
    PlayBackTester tester(nullptr, &host);
    child<QCheckBox>(&tester, "chkChart2D")->setChecked(true);
    child<QSpinBox>(&tester, "spnSpeed")->setValue(0);
    QVERIFY(openLog(tester, file));
    auto *chart = qobject_cast<Basic2DChart *>(tester.chartWindow());
    QVERIFY(chart);
    // Row 0, shown at the opening, offers the columns: A (0 .. 50) over B
    // (0 .. 100), C in the cells.
    auto *cell = child<QComboBox>(chart, "cmbCell");
    QTRY_COMPARE_WITH_TIMEOUT(cell->count(), 3, 30000);
    child<QComboBox>(chart, "cmbXResult")->setCurrentIndex(0);
    child<QComboBox>(chart, "cmbYResult")->setCurrentIndex(1);
    cell->setCurrentIndex(2);
    QCOMPARE(cell->currentText(), QString("STAT_C_WERT - MOTOR"));
    child<QPushButton>(chart, "pushButton")->click();

    auto stampOf = [](const QList<QVariant> &emitted) { return int(emitted.at(0).value<CJob>().timeStamp / 10); };
    QSignalSpy shown(&tester, &PlayBackTester::jobFinished);
    auto *bar = child<QScrollBar>(&tester, "horizontalScrollBar");
    for (int row : before) {
        bar->setValue(row);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty() && stampOf(shown.last()) == row, 30000);
    }
    const int first = bar->value();
    auto *counts = child<Basic2DChartTableView>(chart, "tableCount");
    auto total = [counts] {
        int sum = 0;
        QStandardItemModel *model = counts->tableModel();
        for (int row = 0; row < model->rowCount(); ++row)
            for (int col = 0; col < model->columnCount(); ++col)
                if (const QStandardItem *item = model->item(row, col))
                    sum += item->text().toInt();
        return sum;
    };
    QCoreApplication::processEvents();
    QCOMPARE(total(), 0);

    auto *start = child<QPushButton>(&tester, "btnStart");
    // The rows the text and the dials got since Start.
    QList<int> sinceStart;
    connect(&tester, &PlayBackTester::jobFinished, this, [&](const CJob &job) {
        sinceStart << int(job.timeStamp / 10);
        // Stopped while the row is taken: the player has not gone on yet.
        if (sinceStart.size() == stopAt)
            start->click();
    });
    start->click();
    if (stopAt > 0) {
        QTRY_COMPARE_WITH_TIMEOUT(sinceStart.size(), stopAt, 30000);
        QCOMPARE(start->text(), QString("Play"));
        start->click();
    }
    QTRY_COMPARE_WITH_TIMEOUT(start->text(), QString("Play"), 60000);
    QList<int> rows;
    for (int row = first; row <= 50; ++row)
        rows << row;
    QTRY_COMPARE_WITH_TIMEOUT(sinceStart, rows, 30000);

    if (atTheEnd == "Play") {
        start->click();
        QTRY_COMPARE_WITH_TIMEOUT(start->text(), QString("Play"), 30000);
    } else if (atTheEnd == "from 0") {
        bar->setValue(0);
        QTRY_COMPARE_WITH_TIMEOUT(stampOf(shown.last()), 0, 30000);
        sinceStart.clear();
        start->click();
        QTRY_COMPARE_WITH_TIMEOUT(start->text(), QString("Play"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(sinceStart.size(), 51, 30000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(total(), count, 30000);
    QCoreApplication::processEvents();
    QCOMPARE(total(), count);
    if (atTheEnd == "Play")
        QCOMPARE(sinceStart, rows);
}

// A log of MSV70's measurement values beside a PLX hub and an AEM, as the
// Data Logger writes their columns (byte data and the AEM's raw line
// among them): PlayBack's chart offers each number column as the live chart
// offers its result, by title and source, and nothing else; the choice
// "kelvo.ini" kept in the form PlayBack's chart has always stored comes
// back; the open list shows its longest entry whole.
void TestPlayBackTester::chartNamesColumnsByTitleAndSource()
{
    using namespace loggerfixture;
    QVERIFY(workDir->write("kelvo.ini", "[chart2D]\n"
                                        "lastXresult=PLX_SERIAL_REALTIME.Exhaust gas temperature #0\n"
                                        "lastYresult=MW_SELECT_LESEN_NORM.Engine speed (MSV70)\n"
                                        "lastZresult=AEM_AFR.Air/fuel ratio\n"));
    CsvLogOptions o;
    o.fill = false;
    o.prefix = QStringLiteral("drive_");
    CsvLogWriter w(o, t0());
    w.addColumn("MSV70", "MW_SELECT_LESEN_NORM", "STAT_ENG_NAVRG_WERT", "Engine speed");
    w.addColumn("MSV70", "MW_SELECT_LESEN_NORM", "STAT_CTSCD_TCLNT_WERT", "Coolant temperature");
    CJobResultPair binary = column("MW_SELECT_LESEN_NORM", "BINARY_DATA", nullptr, 7, "MSV70");
    binary.result.typeName = "binary";
    w.logger().addToFilter(binary);
    w.addColumn("", "PLX_SERIAL_REALTIME", "STAT_SENSOR_1_0", "Exhaust gas temperature #0");
    w.addColumn("", "PLX_SERIAL_REALTIME", "STAT_AFR_0", "Wideband air/fuel #0");
    w.addColumn("", "AEM_AFR", "AEM_AFR_VALUE", "Air/fuel ratio");
    CJobResultPair raw = column("AEM_AFR", "rawdata", nullptr, 6, "");
    raw.result.typeName = "string";
    w.logger().addToFilter(raw);
    w.start();
    for (int i = 0; i < 3; ++i) {
        const qint64 at = t0() + 300 * i;
        CJob msv70("MSV70", "MW_SELECT_LESEN_NORM");
        msv70.timeStamp = at + 100;
        msv70.addResult(result("STAT_ENG_NAVRG_WERT", QByteArray::number(2000 + 100 * i).constData()));
        msv70.addResult(result("STAT_CTSCD_TCLNT_WERT", "88"));
        CJobResult bytes = result("BINARY_DATA", "0011223344", 7);
        bytes.typeName = "binary";
        msv70.addResult(bytes);
        w.write(msv70);
        w.write("", "PLX_SERIAL_REALTIME", at + 200,
                {{"STAT_SENSOR_1_0", QString::number(700 + i)}, {"STAT_AFR_0", QStringLiteral("14.7")}});
        CJob aemJob("", "AEM_AFR");
        aemJob.timeStamp = at + 300;
        aemJob.addResult(result("AEM_AFR_VALUE", "14.7"));
        CJobResult line = result("rawdata", "31342e370931", 6);
        line.typeName = "string";
        aemJob.addResult(line);
        w.write(aemJob);
    }
    const QString file = QFileInfo(w.stop()).fileName();

    FakeMdiHost host;
    PlayBackTester tester(nullptr, &host);
    child<QCheckBox>(&tester, "chkChart2D")->setChecked(true);
    QSignalSpy shown(&tester, &PlayBackTester::jobFinished);
    QVERIFY(openLog(tester, file));
    auto *chart = qobject_cast<Basic2DChart *>(tester.chartWindow());
    QVERIFY(chart);
    // The first three rows shown: one of each job.
    for (int row = 1; row <= 3; ++row) {
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), row, 30000);
        if (row < 3)
            child<QPushButton>(&tester, "pushButton_4")->click();
    }
    const QString mw = " - MW_SELECT_LESEN_NORM";
    const QString egt = "Exhaust gas temperature #0 - PLX_SERIAL_REALTIME";
    const QString aemAfr = "Air/fuel ratio - AEM_AFR";
    const QStringList all{"Engine speed" + mw, "Coolant temperature" + mw, egt,
                          "Wideband air/fuel #0 - PLX_SERIAL_REALTIME", aemAfr};
    QComboBox *x = chartboxes::box(chart, "cmbXResult");
    QTRY_COMPARE_WITH_TIMEOUT(chartboxes::entries(x), all, 30000);
    for (const char *name : {"cmbYResult", "cmbCell"})
        QCOMPARE(chartboxes::entries(chartboxes::box(chart, name)), all);
    QCOMPARE(chartboxes::chosen(chart), (QStringList{egt, "Engine speed" + mw, aemAfr}));
    QString why;
    QVERIFY2(chartboxes::listShowsLongestWhole(x, &why), qPrintable(why));
}

void TestPlayBackTester::dialsTakeTheDefinitionOfTheirResult_data()
{
    QTest::addColumn<bool>("sideFileNamesResults");
    QTest::newRow("side file names each column's result") << true;
    QTest::newRow("older side file: the titles alone") << false;
}

// A log whose columns the Data Logger titled with the results' translations
// ("Lambda", "Engine speed" for two results of one job) and a column of an
// external source, which names no ECU. Each dial takes the definition of
// the result its column holds, as the live screens do: its scale, unit,
// factor and decimals (Lambda logged as 16 reads 1.00). A side file that
// does not name the results gives the titles alone, which name no
// definition: the dials are made up and scale themselves, as they always
// were.
void TestPlayBackTester::dialsTakeTheDefinitionOfTheirResult()
{
    QFETCH(bool, sideFileNamesResults);
    QVERIFY(workDir->write("gauges/MSV70/definitions.txt", "[LAMBDA]\n"
                                                           "Jobname=MW_SELECT_LESEN_NORM\n"
                                                           "Resultname=STAT_LSU_RLMBD[0]_WERT\n"
                                                           "Min=0\nMax=2\n"
                                                           "title=Lambda bank 1\nunit=lambda\n"
                                                           "decimals=2\nconversionFactor=0.0625\n"
                                                           "[RPM]\n"
                                                           "Jobname=MW_SELECT_LESEN_NORM\n"
                                                           "Resultname=STAT_MOTORDREHZAHL_WERT\n"
                                                           "Min=0\nMax=7000\n"
                                                           "title=Engine speed\nunit=1/min\ndecimals=0\n"
                                                           "[RPMF]\n"
                                                           "Jobname=MW_SELECT_LESEN_NORM\n"
                                                           "Resultname=STAT_DREHZAHL_GEFILTERT_WERT\n"
                                                           "Min=0\nMax=8000\n"
                                                           "title=Engine speed filtered\nunit=rpm\ndecimals=1\n"));
    // An external source's definition may stand in any ECU's folder.
    QVERIFY(workDir->write("gauges/AEM/definitions.txt", "[AFR]\n"
                                                         "Jobname=AEM_AFR\n"
                                                         "Resultname=AFR\n"
                                                         "Min=10\nMax=20\n"
                                                         "title=Air/fuel ratio\nunit=AFR\ndecimals=1\n"));
    CsvLogOptions o;
    o.fill = false;
    o.prefix = QStringLiteral("titled_");
    CsvLogWriter w(o, loggerfixture::t0());
    w.addColumn("MSV70", "MW_SELECT_LESEN_NORM", "STAT_LSU_RLMBD[0]_WERT", "Lambda");
    w.addColumn("MSV70", "MW_SELECT_LESEN_NORM", "STAT_MOTORDREHZAHL_WERT", "Engine speed");
    w.addColumn("MSV70", "MW_SELECT_LESEN_NORM", "STAT_DREHZAHL_GEFILTERT_WERT", "Engine speed");
    w.addColumn("", "AEM_AFR", "AFR", "Air fuel ratio");
    w.start();
    w.write("MSV70", "MW_SELECT_LESEN_NORM", loggerfixture::t0() + 100,
            {{"STAT_LSU_RLMBD[0]_WERT", QStringLiteral("16")},
             {"STAT_MOTORDREHZAHL_WERT", QStringLiteral("3655.5")},
             {"STAT_DREHZAHL_GEFILTERT_WERT", QStringLiteral("3600.75")}});
    w.write("", "AEM_AFR", loggerfixture::t0() + 150, {{"AFR", QStringLiteral("14.7")}});
    const QString file = QFileInfo(w.stop()).fileName();
    if (!sideFileNamesResults) {
        QFile info(file + ".info");
        QVERIFY(info.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(info.readAll());
        info.close();
        QVERIFY(xml.contains("<result>"));
        xml.remove(QRegularExpression("\\s*<result>[^<]*</result>"));
        QVERIFY(info.open(QIODevice::WriteOnly | QIODevice::Truncate));
        info.write(xml.toUtf8());
        info.close();
    }

    FakeMdiHost host;
    PlayBackTester tester(nullptr, &host);
    QVERIFY(openLog(tester, file));
    child<QPushButton>(&tester, "pushButton_4")->click();
    GaugeContainer *screen = tester.gaugeScreen();
    QCOMPARE(screen->gauges().size(), 4);
    // The dial and the text line of the column at that place.
    auto dial = [screen](int i) { return screen->gauges().at(i); };
    auto line = [screen](int i) { return screen->textLines().at(i); };

    struct Expected
    {
        const char *title;
        const char *unit;
        double max;
        double value;
        const char *text;
    };
    const QList<Expected> defined = {{"Lambda bank 1", "lambda", 2, 1.0, "1.00"},
                                     {"Engine speed", "1/min", 7000, 3655.5, "3656"},
                                     {"Engine speed filtered", "rpm", 8000, 3600.75, "3600.8"},
                                     {"Air/fuel ratio", "AFR", 20, 14.7, "14.7"}};
    const QList<Expected> made = {{"Lambda", "-", 16, 16, "16"},
                                  {"Engine speed_", "-", 3655.5, 3655.5, "3655.5"},
                                  {"Engine speed", "-", 3600.75, 3600.75, "3600.75"},
                                  {"Air fuel ratio", "-", 14.7, 14.7, "14.7"}};
    const QList<Expected> &expected = sideFileNamesResults ? defined : made;
    for (int i = 0; i < expected.size(); ++i) {
        const Expected &e = expected.at(i);
        QTRY_COMPARE_WITH_TIMEOUT(dial(i)->gauge()->value(), e.value, 30000);
        QCOMPARE(dial(i)->titleLabel()->text(), QString(e.title));
        QCOMPARE(dial(i)->gaugeDef().unit, QString(e.unit));
        QCOMPARE(dial(i)->autoScale(), !sideFileNamesResults);
        QCOMPARE(dial(i)->gauge()->scaleMax(), e.max);
        QCOMPARE(dial(i)->gauge()->valueText(), QString(e.text));
        QTRY_COMPARE(line(i)->valueLabel()->text(), QString(e.text));
        QCOMPARE(line(i)->unitLabel()->text(), QString(e.unit));
    }
}

void TestPlayBackTester::secondOpenLeavesOneWorker()
{
    playbackfixture::writeLog(200);
    FakeMdiHost host;
    PlayBackTester tester(nullptr, &host);
    child<QSpinBox>(&tester, "spnSpeed")->setValue(0);
    child<QPushButton>(&tester, "pushButton_5")->click();
    QTRY_VERIFY_WITH_TIMEOUT(tester.gaugeScreen() != nullptr, 30000);
    child<QPushButton>(&tester, "btnStart")->click();
    QPointer<PlayBackThread> first = tester.playbackWorker();
    QPointer<QThread> firstThread = tester.findChild<QThread *>();
    QVERIFY(firstThread);

    child<QPushButton>(&tester, "pushButton_5")->click();
    // The first player and its thread are gone before the second starts.
    QVERIFY(!first);
    QVERIFY(!firstThread);
    QCOMPARE(tester.findChildren<QThread *>().size(), 1);
    QVERIFY(tester.playbackWorker());
    QCOMPARE(child<QPushButton>(&tester, "btnStart")->text(), QString("Start"));
    QTRY_COMPARE_WITH_TIMEOUT(host.windows<GaugeContainer>().size(), 2, 30000);
}

// Log A played into its gauge screen and chart, then log B opened in the
// same window: A's views keep A's values under A's name, B's go to B's own.
void TestPlayBackTester::viewsShowTheLogTheyWereOpenedFor()
{
    const QString a = QFileInfo(playbackfixture::writeLog(10, 10, {"STAT_A_WERT", "STAT_B_WERT"}, "a_")).fileName();
    const QString b = QFileInfo(playbackfixture::writeLog(40, 10, {"STAT_A_WERT", "STAT_B_WERT", "STAT_Z_WERT"}, "b_"))
                          .fileName();
    FakeMdiHost host;
    PlayBackTester tester(nullptr, &host);
    tester.show();
    child<QCheckBox>(&tester, "chkChart2D")->setChecked(true);
    auto *combo = child<QComboBox>(&tester, "cmbCsvFile");
    auto *bar = child<QScrollBar>(&tester, "horizontalScrollBar");
    auto dialA = [](GaugeContainer *screen) -> BasicGauge * {
        for (const GaugeWidget *dial : screen->gauges())
            if (dial->resultPair().resultName == "STAT_A_WERT")
                return dial->gauge();
        return nullptr;
    };

    combo->setCurrentIndex(combo->findText(a));
    child<QPushButton>(&tester, "pushButton_5")->click();
    QTRY_VERIFY_WITH_TIMEOUT(tester.gaugeScreen() != nullptr, 30000);
    QPointer<GaugeContainer> screenA = tester.gaugeScreen();
    QPointer<QWidget> chartA = tester.chartWindow();
    QPointer<QWidget> graphA = tester.graphWindow();
    QVERIFY(chartA && graphA && dialA(screenA));
    bar->setValue(3);
    QTRY_COMPARE_WITH_TIMEOUT(dialA(screenA)->value(), 3.0, 30000);
    auto *cellsA = child<QComboBox>(chartA, "cmbCell");
    QTRY_COMPARE_WITH_TIMEOUT(cellsA->count(), 2, 30000);
    // Each window names the log it shows, in the area's title bars too.
    QCOMPARE(screenA->windowTitle(), a);
    QCOMPARE(screenA->subWindow()->windowTitle(), a);
    QCOMPARE(graphA->windowTitle(), a);
    QCOMPARE(chartA->windowTitle(), "2D Chart - " + a);

    combo->setCurrentIndex(combo->findText(b));
    child<QPushButton>(&tester, "pushButton_5")->click();
    QTRY_COMPARE_WITH_TIMEOUT(host.windows<GaugeContainer>().size(), 2, 30000);
    GaugeContainer *screenB = host.windows<GaugeContainer>().last();
    QCOMPARE(tester.gaugeScreen(), screenB);
    QCOMPARE(screenB->windowTitle(), b);
    QCOMPARE(tester.graphWindow()->windowTitle(), b);
    QCOMPARE(tester.chartWindow()->windowTitle(), "2D Chart - " + b);
    bar->setValue(30);
    QTRY_COMPARE_WITH_TIMEOUT(dialA(screenB)->value(), 30.0, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(child<QComboBox>(tester.chartWindow(), "cmbCell")->count(), 3, 30000);
    // A's views stay open with A's values; B's rows reached none of them.
    QTest::qWait(300);
    QVERIFY(screenA && chartA && graphA);
    QCOMPARE(dialA(screenA)->value(), 3.0);
    QCOMPARE(cellsA->count(), 2);
}

void TestPlayBackTester::closingEndsTheWorker()
{
    playbackfixture::writeLog(200);
    FakeMdiHost host;
    auto *tester = new PlayBackTester(nullptr, &host);
    tester->show();
    child<QSpinBox>(tester, "spnSpeed")->setValue(5000);
    child<QPushButton>(tester, "pushButton_5")->click();
    QTRY_VERIFY_WITH_TIMEOUT(tester->gaugeScreen() != nullptr, 30000);
    child<QPushButton>(tester, "btnStart")->click();
    QPointer<PlayBackThread> worker = tester->playbackWorker();
    // Closing waits for the player, which ends its 5 s pause at once.
    QVERIFY(tester->close());
    QVERIFY(!worker);
    QVERIFY(!tester->hasWorker());
    QVERIFY(tester->findChildren<QThread *>().isEmpty());
    delete tester;
    // The views stay with the main window.
    QCOMPARE(host.windows<GaugeContainer>().size(), 1);
}

KELVO_GUI_TEST_MAIN(TestPlayBackTester)
#include "tst_playbacktester.moc"
