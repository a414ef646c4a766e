// The data logger as a new user of the demo meets it: in simulation the
// petrol ECU's measurement job runs, two results are ticked in its plot
// window, "Data Log" opens the logger with the demo's prefix and preset, a
// log is started, marked with Return and stopped, and the CSV file and its
// side file are in the working directory. Then a log folder that cannot be
// made turns the window red. Then MSV70's and D73N57C0's "Measurement
// values", one job name on two ECUs, logged together. Then a job of every
// result format, answered by the EDIABAS stand-in: "Mark all" and "Data Log"
// log every number it brings. Then MSV70's job run through EDIABAS, whose
// answers come back short, then fail, then whole again while three of its
// results are plotted and logged. With KELVO_LOGGER_SHOTS naming a directory
// the test leaves screenshots there.
#include "crunner.h"
#include "customqwtcurve.h"
#include "customqwtcurvedata.h"
#include "datalogger.h"
#include "demosession.h"
#include "ediabasstandin.h"
#include "ecujoblistwindow.h"
#include "loggingresulttableview.h"
#include "loggingwindow.h"
#include "mainwindow.h"
#include "mdiarea.h"
#include "plotwidget.h"
#include "plotwidgetcontainer.h"
#include "plotwindow.h"
#include "prgwriter.h"
#include "resulttablemodel.h"
#include "resulttableview.h"
#include "workdir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <atomic>

class TestLoggingLive : public QObject
{
    Q_OBJECT
private slots:
    void logTheDemoAsANewUser();
    void logTwoEcusMeasurementValues();
    void markAllLogsEveryNumber();
    void shortAndFailedRunsTakeNothingAway_data();
    void shortAndFailedRunsTakeNothingAway();
};

namespace {
// Ticks the rows of those results in the plot window's table.
void tickResults(PlotWindow *plot, const QList<std::string> &names)
{
    ResultTableModel *model = plot->findChild<ResultTableView *>("tableView")->tableModel();
    QTRY_VERIFY(model->rowCount() > 0);
    for (int r = 0; r < model->rowCount(); ++r)
        if (names.contains(model->userData(r, 0).value<CJobResult>().name))
            model->setCellData(r, 0, Qt::Checked, Qt::CheckStateRole);
}
} // namespace

void TestLoggingLive::logTheDemoAsANewUser()
{
    DemoSession demo(QStringLiteral(KELVO_SOURCE_DIR) + "/demo");
    QVERIFY(demo.isReady());
    MainWindow &w = demo.window();
    const WorkDir &wd = demo.workDir();
    QVERIFY(demo.chooseJob("MSV70", "Measurement values"));
    QTRY_VERIFY(!w.plotWindows().isEmpty());
    PlotWindow *plot = w.plotWindows().first();
    ResultTableModel *model = plot->findChild<ResultTableView *>("tableView")->tableModel();
    QTRY_VERIFY(model->rowCount() > 0);
    for (int r = 0; r < model->rowCount(); ++r) {
        const std::string name = model->userData(r, 0).value<CJobResult>().name;
        if (name == "STAT_ENG_NAVRG_WERT" || name == "STAT_CTSCD_TCLNT_WERT")
            model->setCellData(r, 0, Qt::Checked, Qt::CheckStateRole);
    }
    QCOMPARE(plot->plotWidgets().size(), 2);

    QTest::mouseClick(plot->findChild<QPushButton *>("btnDataLog"), Qt::LeftButton);
    LoggingWindow *lw = w.lastLoggingWindow();
    QVERIFY(lw);
    lw->parentWidget()->resize(620, 560);
    w.centerSubWindow(lw->parentWidget());
    lw->parentWidget()->raise();
    QCOMPARE(lw->findChild<QComboBox *>("cmbPrefix")->currentText(), QString("demo_"));
    QCOMPARE(lw->findChild<QComboBox *>("cmbPreset")->currentText(), QString("Engine"));
    // The preset ticks the demo's two rows of the (disabled) result table.
    auto *table = lw->findChild<LoggingResultTableView *>("tableView");
    QTRY_VERIFY(table->sourceModel()->rowCount() > 2);
    int ticked = 0;
    for (int r = 0; r < table->sourceModel()->rowCount(); ++r)
        ticked += table->isChecked(r) ? 1 : 0;
    QCOMPARE(ticked, 2);
    auto *list = lw->findChild<QListWidget *>("listResultNames");
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QString("Coolant temperature"));
    QCOMPARE(list->item(1)->text(), QString("Engine speed"));

    lw->findChild<QCheckBox *>("chkMarker")->setChecked(true);
    auto *button = lw->findChild<QPushButton *>("btnExec");
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(lw->isLogging());
    const QString file = lw->dataLogger()->fileName();
    QVERIFY2(QFileInfo(file).fileName().startsWith("demo_"), qPrintable(file));
    auto *label = lw->findChild<QLabel *>("labelFileName");
    QCOMPARE(label->text(), "Saving 2 values to " + file);
    QTRY_VERIFY_WITH_TIMEOUT(lw->dataLogger()->lineCount() >= 3, 10000);
    QTest::keyClick(lw, Qt::Key_Return);
    const int marked = lw->dataLogger()->lineCount();
    QTRY_VERIFY_WITH_TIMEOUT(lw->dataLogger()->lineCount() >= marked + 3, 10000);
    QTRY_VERIFY(lw->findChild<QLabel *>("labelLinesCount")->text().toInt() > 0);
    DemoSession::shoot(&w, "KELVO_LOGGER_SHOTS", "logger-saving", true);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(!lw->isLogging());
    QCOMPARE(label->text(), "Saved:" + file);

    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    QCOMPARE(lines.first(), QByteArray("time,Coolant temperature,Engine speed,MARKER\r"));
    QVERIFY(lines.at(1).endsWith(",Marker.0\r"));
    QVERIFY(lines.at(lines.size() - 2).endsWith(",Marker.1\r"));
    QVERIFY(QFileInfo(wd.filePath(QFileInfo(file).fileName() + ".info")).isFile());

    // A folder that cannot be made: the window turns red and says why.
    wd.write("blocked", "a file, not a folder");
    lw->findChild<QLineEdit *>("txtLogFIle")->setText(wd.filePath("blocked/logs"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(!lw->failure().isEmpty());
    QVERIFY(label->text().startsWith("Cannot create log file"));
    QCOMPARE(lw->findChildren<QMessageBox *>().size(), 1);
    DemoSession::shoot(&w, "KELVO_LOGGER_SHOTS", "logger-failure", true);
}

// Both ECUs answer MW_SELECT_LESEN_NORM with an engine speed and a coolant
// temperature; MSV70's are logged, and D73N57C0's vehicle speed. Each line
// comes from one job, so with "Fill all columns" off a line fills either
// MSV70's columns or D73N57C0's, never both.
void TestLoggingLive::logTwoEcusMeasurementValues()
{
    DemoSession demo(QStringLiteral(KELVO_SOURCE_DIR) + "/demo");
    QVERIFY(demo.isReady());
    MainWindow &w = demo.window();
    QVERIFY(demo.chooseJob("MSV70", "Measurement values"));
    QVERIFY(demo.chooseJob("D73N57C0", "Measurement values"));
    QTRY_COMPARE(w.plotWindows().size(), 2);
    PlotWindow *petrol = nullptr;
    PlotWindow *diesel = nullptr;
    for (PlotWindow *p : w.plotWindows())
        (p->job().ecuName == "MSV70" ? petrol : diesel) = p;
    QVERIFY(petrol && diesel && diesel->job().ecuName == "D73N57C0");
    tickResults(petrol, {"STAT_ENG_NAVRG_WERT", "STAT_CTSCD_TCLNT_WERT"});
    QCOMPARE(petrol->plotWidgets().size(), 2);
    tickResults(diesel, {"STAT_GESCHWINDIGKEIT_WERT"});
    QCOMPARE(diesel->plotWidgets().size(), 1);

    QTest::mouseClick(petrol->findChild<QPushButton *>("btnDataLog"), Qt::LeftButton);
    LoggingWindow *lw = w.lastLoggingWindow();
    QVERIFY(lw);
    auto *list = lw->findChild<QListWidget *>("listResultNames");
    QTRY_COMPARE(list->count(), 3);
    // "Sync jobs" offers the two jobs, told apart by their ECU.
    auto *tabs = lw->findChild<QTabWidget *>("tabWidget");
    tabs->setCurrentWidget(lw->findChild<QWidget *>("tabSync"));
    auto *sync = lw->findChild<QListWidget *>("listSyncJobs");
    QStringList entries;
    for (int i = 0; i < sync->count(); ++i)
        entries << sync->item(i)->text();
    entries.sort();
    QCOMPARE(entries, (QStringList{"Selected measurement values (D73N57C0)", "Selected measurement values (MSV70)"}));

    auto *button = lw->findChild<QPushButton *>("btnExec");
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(lw->isLogging());
    const QString file = lw->dataLogger()->fileName();
    QTRY_VERIFY_WITH_TIMEOUT(lw->dataLogger()->lineCount() >= 12, 20000);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(!lw->isLogging());

    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = csv.readAll().trimmed().split('\n');
    QCOMPARE(lines.first(), QByteArray("time,Coolant temperature,Engine speed,Vehicle speed\r"));
    int petrolLines = 0;
    int dieselLines = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines.at(i).trimmed().split(',');
        QCOMPARE(cells.size(), 4);
        const bool petrolCells = !cells.at(1).isEmpty() && !cells.at(2).isEmpty();
        const bool dieselCells = !cells.at(3).isEmpty();
        QVERIFY2(petrolCells != dieselCells, lines.at(i).constData());
        QVERIFY2(petrolCells || (cells.at(1).isEmpty() && cells.at(2).isEmpty()), lines.at(i).constData());
        (petrolCells ? petrolLines : dieselLines) += 1;
    }
    QVERIFY(petrolLines > 0 && dieselLines > 0);
    // The side file names each column's ECU.
    QFile info(file + ".info");
    QVERIFY(info.open(QIODevice::ReadOnly));
    const QByteArray xml = info.readAll();
    QCOMPARE(xml.count("<ecu>MSV70</ecu>"), 2);
    QCOMPARE(xml.count("<ecu>D73N57C0</ecu>"), 1);
}

// A job with a result of each EDIABAS format, chosen in the ECU list and run
// through the stand-in: "Mark all" (and the menu's "Select All") tick every
// result that carries a number, whatever its width, and no text or byte
// data, even a text of digits; the log started from "Data Log" has a column
// for each number with the value the job gave.
void TestLoggingLive::markAllLogsEveryNumber()
{
    WorkDir wd;
    EdiabasStandIn::reset();
    wd.write("jobs/eculist.txt", "FORMATS\n");
    PrgWriter prg;
    prg.setDescription("ECU:Every format\nJOBNAME:STATUS_FORMATS\n");
    prg.jobsFromDescription();
    QDir().mkpath(wd.filePath("ecu"));
    QVERIFY(prg.write(wd.filePath("ecu/FORMATS.prg")));
    wd.write("ediabas/ediabas.json", R"({"ecus": {"FORMATS": {"jobs": {"STATUS_FORMATS": {"sets": [[
        { "name": "STAT_CHAR", "int": 65, "format": 0 },
        { "name": "STAT_BYTE", "int": 200, "format": 1 },
        { "name": "STAT_INTEGER", "int": -300 },
        { "name": "STAT_WORD", "int": 513, "format": 3 },
        { "name": "STAT_LONG", "int": -70000, "format": 4 },
        { "name": "STAT_DWORD", "int": 4000000000, "format": 5 },
        { "name": "STAT_TEXT", "text": "12" },
        { "name": "STAT_BINARY", "hex": "31 32" },
        { "name": "STAT_REAL", "real": 2.5 },
        { "name": "JOB_STATUS", "text": "OKAY" } ]] }}}}})");
    const QStringList numbers{"STAT_BYTE", "STAT_CHAR", "STAT_DWORD", "STAT_INTEGER",
                              "STAT_LONG", "STAT_REAL", "STAT_WORD"};
    {
        MainWindow w({"kelvo"});
        w.resize(1280, 1000);
        w.show();
        auto *ecus = w.ecuList()->findChild<QListWidget *>("listEcus");
        auto *jobs = w.ecuList()->findChild<QListWidget *>("listJobs");
        QCOMPARE(ecus->count(), 1);
        ecus->setCurrentRow(0);
        QCOMPARE(jobs->count(), 1);
        const QRect rect = jobs->visualItemRect(jobs->item(0));
        QTest::mouseClick(jobs->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTest::mouseDClick(jobs->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTRY_COMPARE(w.plotWindows().size(), 1);
        PlotWindow *plot = w.plotWindows().first();
        ResultTableModel *model = plot->findChild<ResultTableView *>("tableView")->tableModel();
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 10, 10000);

        auto *markAll = plot->findChild<QPushButton *>("btnMarkAll");
        QTest::mouseClick(markAll, Qt::LeftButton);
        QCOMPARE(plot->plotWidgets().keys(), numbers);
        QTest::mouseClick(markAll, Qt::LeftButton);
        QVERIFY(plot->plotWidgets().isEmpty());
        plot->runMenuAction("Select All");
        QCOMPARE(plot->plotWidgets().keys(), numbers);

        QTest::mouseClick(plot->findChild<QPushButton *>("btnDataLog"), Qt::LeftButton);
        LoggingWindow *lw = w.lastLoggingWindow();
        QVERIFY(lw);
        QTRY_COMPARE(lw->findChild<QListWidget *>("listResultNames")->count(), numbers.size());
        auto *button = lw->findChild<QPushButton *>("btnExec");
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(lw->isLogging());
        const QString file = lw->dataLogger()->fileName();
        QTRY_VERIFY_WITH_TIMEOUT(lw->dataLogger()->lineCount() >= 3, 20000);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!lw->isLogging());

        QFile csv(file);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().trimmed().split('\n');
        QStringList titles = QString::fromLatin1(lines.first().trimmed()).split(',');
        QCOMPARE(titles.takeFirst(), QString("time"));
        QCOMPARE(titles, numbers);
        const QStringList values{"200", "65", "4000000000", "-300", "-70000", "2.5", "513"};
        for (int i = 1; i < lines.size(); ++i) {
            QStringList cells = QString::fromLatin1(lines.at(i).trimmed()).split(',');
            cells.removeFirst();
            QCOMPARE(cells, values);
        }
    }
    CRunner::endEdiabas();
    EdiabasStandIn::reset();
}

namespace {
// What EDIABAS answers MSV70's measurement job with, phase by phase: all
// results; the first three only (the reply ended early); an error; all
// results again. The engine speed tells the phases apart.
struct Answers
{
    enum Phase { Whole, Short, Failing, WholeAgain };
    std::atomic<int> phase{Whole};
    std::atomic<int> runs[4] = {};

    void answer(const EdiabasStandIn::JobRequest &request, EdiabasStandIn::Response &response)
    {
        if (request.ecu.compare("MSV70", Qt::CaseInsensitive) != 0
            || request.job.compare("MW_SELECT_LESEN_NORM", Qt::CaseInsensitive) != 0)
            return;
        const int p = phase.load();
        ++runs[p];
        response.sets.clear();
        if (p == Failing) {
            response.errorCode = 19;
            response.errorText = "IFH-0009: NO RESPONSE FROM CONTROLUNIT";
            return;
        }
        auto real = [](const char *name, double value) {
            EdiabasStandIn::Result r;
            r.name = name;
            r.format = 8;
            r.kind = EdiabasStandIn::Result::Real;
            r.real = value;
            return r;
        };
        const double rpm = p == Whole ? 2480.25 : p == Short ? 1111.5 : 3333.25;
        EdiabasStandIn::ResultSet set{real("STAT_ENG_NAVRG_WERT", rpm), real("STAT_CTSCD_TCLNT_WERT", 86.0),
                                      real("STAT_GESCHWINDIGKEIT_WERT", 87.3)};
        if (p != Short) {
            set << real("STAT_LSU_RLMBD[0]_WERT", 16.0) << real("STAT_RAILCD_PPEAK_WERT", 420.0);
            EdiabasStandIn::Result status;
            status.name = "JOB_STATUS";
            status.text = "OKAY";
            set << status;
        }
        response.sets = {set};
    }
};

qint64 pointsOf(PlotWindow *plot, const QString &result)
{
    PlotWidgetContainer *c = plot->plotWidgets().value(result, nullptr);
    const CustomQwtCurve *curve = c ? c->plotWidget()->curveAt(0) : nullptr;
    return curve ? curve->curveData()->pointCount() : -1;
}

QString cellOf(PlotWindow *plot, const std::string &result, int column)
{
    ResultTableModel *model = plot->findChild<ResultTableView *>("tableView")->tableModel();
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->userData(r, 0).value<CJobResult>().name == result)
            return model->data(model->index(r, column), column == 0 ? Qt::CheckStateRole : Qt::DisplayRole)
                .toString();
    return QStringLiteral("no row");
}
} // namespace

void TestLoggingLive::shortAndFailedRunsTakeNothingAway_data()
{
    QTest::addColumn<bool>("fill");
    QTest::newRow("cells of the line's own job") << false;
    QTest::newRow("all columns filled") << true;
}

// The ECU's answers end early, then it does not answer, then it answers
// whole again: the ticks, the curves with every point they had, the logged
// columns and the log file stay; a result gets no value, no cell value and
// no point for a run that does not bring it (also where the logger fills
// all columns with their last values), and goes on when it comes.
void TestLoggingLive::shortAndFailedRunsTakeNothingAway()
{
    QFETCH(bool, fill);
    Answers answers;
    EdiabasStandIn::reset();
    EdiabasStandIn::setHandler([&answers](const EdiabasStandIn::JobRequest &request,
                                          EdiabasStandIn::Response &response) { answers.answer(request, response); });
    {
        DemoSession demo(QStringLiteral(KELVO_SOURCE_DIR) + "/demo", false);
        QVERIFY(demo.isReady());
        MainWindow &w = demo.window();
        PlotWindow *plot = demo.openPlotWindow("MSV70", "Measurement values", 6);
        QVERIFY(plot);
        ResultTableModel *model = plot->findChild<ResultTableView *>("tableView")->tableModel();
        QCOMPARE(model->rowCount(), 6);
        const QStringList ticked{"STAT_ENG_NAVRG_WERT", "STAT_LSU_RLMBD[0]_WERT", "STAT_RAILCD_PPEAK_WERT"};
        tickResults(plot, {"STAT_ENG_NAVRG_WERT", "STAT_LSU_RLMBD[0]_WERT", "STAT_RAILCD_PPEAK_WERT"});
        QCOMPARE(plot->plotWidgets().keys(), ticked);
        QList<QPointer<PlotWidgetContainer>> plots;
        for (const QString &name : ticked)
            plots << plot->plotWidgets().value(name);

        QTest::mouseClick(plot->findChild<QPushButton *>("btnDataLog"), Qt::LeftButton);
        LoggingWindow *lw = w.lastLoggingWindow();
        QVERIFY(lw);
        // The columns titled by the results' names.
        lw->findChild<QComboBox *>("cmdParamDisplay")->setCurrentIndex(LoggingWindow::ResultNameText);
        lw->findChild<QCheckBox *>("chkFillCols")->setChecked(fill);
        auto *list = lw->findChild<QListWidget *>("listResultNames");
        auto *fileLabel = lw->findChild<QLabel *>("labelFileName");
        auto *linesLabel = lw->findChild<QLabel *>("labelLinesCount");
        auto *button = lw->findChild<QPushButton *>("btnExec");
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(lw->isLogging());
        const QString file = lw->dataLogger()->fileName();
        QCOMPARE(fileLabel->text(), "Saving 3 values to " + file);
        QTRY_VERIFY_WITH_TIMEOUT(lw->dataLogger()->lineCount() >= 3, 10000);

        // What the user chose stays, whatever the runs bring.
        auto choiceStays = [&]() {
            QCOMPARE(model->rowCount(), 6);
            QCOMPARE(plot->plotWidgets().keys(), ticked);
            for (int i = 0; i < ticked.size(); ++i) {
                QVERIFY(plots.at(i));
                QCOMPARE(plot->plotWidgets().value(ticked.at(i)), plots.at(i).data());
                QCOMPARE(cellOf(plot, ticked.at(i).toStdString(), 0), QString::number(Qt::Checked));
            }
            QCOMPARE(list->count(), 3);
            QCOMPARE(lw->dataLogger()->fileName(), file);
            QCOMPARE(fileLabel->text(), "Saving 3 values to " + file);
        };
        auto waitForLines = [&](int more) {
            const int lines = lw->dataLogger()->lineCount();
            QTRY_VERIFY_WITH_TIMEOUT(lw->dataLogger()->lineCount() >= lines + more, 10000);
            QTRY_COMPARE(linesLabel->text(), QString::number(lw->dataLogger()->lineCount()));
        };

        // Short: the two results past the reply get no value, no point.
        answers.phase = Answers::Short;
        QTRY_COMPARE_WITH_TIMEOUT(cellOf(plot, "STAT_ENG_NAVRG_WERT", 2), QString("1111.500"), 10000);
        const qint64 lambdaPoints = pointsOf(plot, "STAT_LSU_RLMBD[0]_WERT");
        const qint64 railPoints = pointsOf(plot, "STAT_RAILCD_PPEAK_WERT");
        QVERIFY(lambdaPoints > 0 && railPoints > 0);
        const qint64 rpmPoints = pointsOf(plot, "STAT_ENG_NAVRG_WERT");
        QTRY_VERIFY_WITH_TIMEOUT(pointsOf(plot, "STAT_ENG_NAVRG_WERT") >= rpmPoints + 3, 10000);
        waitForLines(3);
        choiceStays();
        QCOMPARE(pointsOf(plot, "STAT_LSU_RLMBD[0]_WERT"), lambdaPoints);
        QCOMPARE(pointsOf(plot, "STAT_RAILCD_PPEAK_WERT"), railPoints);
        QTRY_COMPARE(cellOf(plot, "STAT_LSU_RLMBD[0]_WERT", 2), QString());
        QCOMPARE(cellOf(plot, "STAT_RAILCD_PPEAK_WERT", 2), QString());
        QCOMPARE(cellOf(plot, "STAT_CTSCD_TCLNT_WERT", 2), QString("86.000"));

        // Failing: nothing taken away, the table ends on the last reading.
        answers.phase = Answers::Failing;
        auto *status = plot->findChild<QLabel *>("errorStatus");
        QTRY_VERIFY_WITH_TIMEOUT(status->text().contains("NO RESPONSE FROM CONTROLUNIT"), 10000);
        const int failedBefore = answers.runs[Answers::Failing].load();
        QTRY_VERIFY_WITH_TIMEOUT(answers.runs[Answers::Failing].load() >= failedBefore + 3, 10000);
        waitForLines(1);
        choiceStays();
        QCOMPARE(pointsOf(plot, "STAT_LSU_RLMBD[0]_WERT"), lambdaPoints);
        QCOMPARE(cellOf(plot, "STAT_ENG_NAVRG_WERT", 2), QString("1111.500"));
        QCOMPARE(cellOf(plot, "STAT_LSU_RLMBD[0]_WERT", 2), QString());

        // Whole again: every curve goes on from the points it had.
        answers.phase = Answers::WholeAgain;
        QTRY_COMPARE_WITH_TIMEOUT(cellOf(plot, "STAT_ENG_NAVRG_WERT", 2), QString("3333.250"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(pointsOf(plot, "STAT_LSU_RLMBD[0]_WERT") >= lambdaPoints + 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(pointsOf(plot, "STAT_RAILCD_PPEAK_WERT") >= railPoints + 3, 10000);
        QTRY_COMPARE(cellOf(plot, "STAT_LSU_RLMBD[0]_WERT", 2), QString("16.000"));
        waitForLines(3);
        choiceStays();
        for (const QString &name : ticked) {
            const CustomQwtCurveData *data = plot->plotWidgets().value(name)->plotWidget()->curveAt(0)->curveData();
            for (qint64 i = 0; i < data->pointCount(); ++i)
                QVERIFY2(data->rawY(i) != 0.0, qPrintable(name));
        }

        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!lw->isLogging());
        QTRY_COMPARE(linesLabel->text(), QString::number(lw->dataLogger()->lineCount()));

        // One file, one header; each line has every column, a cell only
        // for a value its run brought.
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        QCOMPARE(lines.last(), QByteArray());
        QCOMPARE(lines.first(), QByteArray("time,STAT_ENG_NAVRG_WERT,STAT_LSU_RLMBD[0]_WERT,STAT_RAILCD_PPEAK_WERT\r"));
        QCOMPARE(lines.size() - 2, linesLabel->text().toInt());
        QMap<QByteArray, int> kinds;
        for (int i = 1; i + 1 < lines.size(); ++i) {
            const QList<QByteArray> cells = lines.at(i).chopped(1).split(',');
            QCOMPARE(cells.size(), 4);
            const QByteArray rest = cells.at(2) + ";" + cells.at(3);
            if (cells.at(1) == "2480.25" || cells.at(1) == "3333.25")
                QCOMPARE(rest, QByteArray("16;420"));
            else if (cells.at(1) == "1111.5" || cells.at(1).isEmpty())
                QCOMPARE(rest, QByteArray(";"));
            else
                QFAIL(lines.at(i).constData());
            ++kinds[cells.at(1)];
        }
        for (const char *rpm : {"2480.25", "1111.5", "3333.25"})
            QVERIFY2(kinds.value(rpm) >= 3, rpm);
    }
    CRunner::endEdiabas();
    EdiabasStandIn::reset();
}

QTEST_MAIN(TestLoggingLive)
#include "tst_logginglive.moc"
