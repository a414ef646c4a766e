// Every kind of external source logged through the Data Logger window as a
// user does it: the device streams a steady reading on a pseudo-terminal
// (the LM-2 and the MTS SDK answer from the Innovate stand-in), External
// source connects it, "Mark all" ticks its results, "Data Log" opens the
// logger, "Start datalog", a few lines, Stop. Alone, the log holds the
// device's readings in its columns. Beside MSV70's "Measurement values",
// every other source and a TechEdge controller (whose frames are not
// decoded), each reading fills its own column in the lines of its own job,
// and PlayBack replays the log with its readings as they were written; a
// device disconnected while it is logged leaves the log going on.
// Logs written while the plot windows of AEM, PLX and 14Point7 named an
// ECU ("AEM", "PLX", "14P7" in the side file) still replay. An AEM line
// "14.7" stays 14.7 in the plot table, the export, the log and PlayBack.
#include "basicgauge.h"
#include "lastsubwindow.h"
#include "csvlogwriter.h"
#include "customqwtcurve.h"
#include "customqwtcurvedata.h"
#include "datalogger.h"
#include "demosession.h"
#include "exactnumber.h"
#include "extloggersetupwindow.h"
#include "gaugecontainer.h"
#include "gaugewidget.h"
#include "innovatetestfiles.h"
#include "loggingwindow.h"
#include "mainwindow.h"
#include "mdiarea.h"
#include "playbacktester.h"
#include "plotwidget.h"
#include "plotwidgetcontainer.h"
#include "plotwindow.h"
#include "resulttablemodel.h"
#include "resulttableview.h"
#include "streamingdevice.h"
#include "workdir.h"

#include <QAction>
#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>
#include <memory>

namespace {

// A kind of source as the user connects it, and the steady reading it
// sends: the column (its title in the header) and the text of its cells.
struct Kind
{
    QString device;
    QString job;
    QString column;
    QString cell;
};

const QList<Kind> &kinds()
{
    static const QList<Kind> list = {
        {"AEM Air/Fuel Ratio", "AEM_AFR", "Air/fuel ratio", "14.7"},
        {"AEM Boost", "AEM_BOOST", "AEM Boost", "15.3"},
        {"PLX Real-Time", "PLX_SERIAL_REALTIME", "Engine speed #0", "1876.8"},
        {"14point7 SLC PP2", "14POINT7", "AFR", "14.65002"},
        {"Innovate Serial", "INNOVATE", "LM-2_LAMBDA_1", "14.7"},
        {"Innovate USB", "INNOVATE_USB", "LM-2_LAMBDA_1", "14.7"},
        {"Innovate MTS", "MTS", "LM-2 AFR", "14.7"},
        {"USBTin CAN adapter", "CAN", "RPM", "16"},
    };
    return list;
}

Kind kindOf(const QString &device)
{
    for (const Kind &k : kinds())
        if (k.device == device)
            return k;
    return Kind();
}

// External source with the device, its port and baud rate chosen.
ExtLoggerSetupWindow *openSetup(MainWindow &w, const QString &device, const StreamingDevice &rig)
{
    w.findChild<QAction *>("actionExternal_source")->trigger();
    ExtLoggerSetupWindow *setup = lastSubWindowOf<ExtLoggerSetupWindow>(w);
    if (!setup)
        return nullptr;
    auto *devices = setup->findChild<QComboBox *>("comboBox");
    devices->setCurrentIndex(devices->findText(device));
    setup->findChild<QComboBox *>("cmbComPort")->setEditText(rig.port());
    auto *baud = setup->findChild<QComboBox *>("cmbBaudRate");
    baud->setCurrentIndex(baud->findText(rig.baud()));
    return setup;
}

// External source, the device, its port and baud rate, Connect, Close: the
// plot window it opened.
PlotWindow *connectDevice(MainWindow &w, const QString &device, const StreamingDevice &rig)
{
    const int before = w.plotWindows().size();
    ExtLoggerSetupWindow *setup = openSetup(w, device, rig);
    if (!setup)
        return nullptr;
    QTest::mouseClick(setup->findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    QTest::mouseClick(setup->findChild<QPushButton *>("pushButton_3"), Qt::LeftButton);
    const QList<PlotWindow *> windows = w.plotWindows();
    return windows.size() > before ? windows.last() : nullptr;
}

// The plot window of the job (as its readings name it).
PlotWindow *plotOf(MainWindow &w, const QString &job)
{
    for (PlotWindow *p : w.plotWindows())
        if (QString::fromLatin1(p->job().jobName.c_str()) == job)
            return p;
    return nullptr;
}

// "Mark all" once the window's table has its results; true when the
// result of that display name is plotted then.
bool markAll(PlotWindow *plot, const QString &column)
{
    if (!plot)
        return false;
    ResultTableModel *model = plot->findChild<ResultTableView *>("tableView")->tableModel();
    if (!QTest::qWaitFor([model] { return model->rowCount() > 0; }, 20000))
        return false;
    QTest::mouseClick(plot->findChild<QPushButton *>("btnMarkAll"), Qt::LeftButton);
    return QTest::qWaitFor(
        [&] {
            for (PlotWidgetContainer *c : plot->plotWidgets()) {
                const CustomQwtCurve *curve = c->plotWidget()->curveAt(0);
                // The column's title: the display name, else the name.
                if (curve && DataLogger::columnTitle(*curve->resultPair()) == column)
                    return true;
            }
            return false;
        },
        20000);
}

// A log as its header, its side file and its lines tell it.
struct Log
{
    QString file;
    QStringList titles;           // per column, after "time"
    QStringList jobs;             // the side file's job name per column
    QList<QStringList> rows;      // cells after the time, per line

    bool read(const QString &path)
    {
        file = path;
        QFile csv(path);
        if (!csv.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> lines = csv.readAll().split('\n');
        titles.clear();
        rows.clear();
        for (int i = 0; i < lines.size(); ++i) {
            const QString line = QString::fromLatin1(lines.at(i)).remove('\r');
            if (line.isEmpty())
                continue;
            QStringList cells = line.split(',');
            cells.removeFirst();
            if (i == 0)
                titles = cells;
            else
                rows << cells;
        }
        jobs.clear();
        QFile info(path + ".info");
        QDomDocument doc;
        if (!info.open(QIODevice::ReadOnly) || !doc.setContent(&info))
            return false;
        const QDomNodeList columns = doc.elementsByTagName("column");
        for (int i = 0; i < columns.count(); ++i)
            jobs << columns.at(i).firstChildElement("jobname").text();
        return jobs.size() == titles.size();
    }

    // The column of that job and title, -1 when there is none.
    int column(const QString &job, const QString &title) const
    {
        for (int c = 0; c < titles.size(); ++c)
            if (titles.at(c) == title && jobs.at(c) == job)
                return c;
        return -1;
    }

    // The lines whose cell of the column is filled.
    QList<int> filled(int c) const
    {
        QList<int> lines;
        for (int r = 0; r < rows.size(); ++r)
            if (c >= 0 && c < rows.at(r).size() && !rows.at(r).at(c).isEmpty())
                lines << r;
        return lines;
    }
};

// Start datalog, until every column listed has filled cells in the file
// (read while it is written), Stop. The file is the one being written: a
// column whose unit changes starts a new file.
bool logUntilFilled(LoggingWindow *lw, const QList<QPair<QString, QString>> &columns, int cellsEach, Log &log)
{
    auto *button = lw->findChild<QPushButton *>("btnExec");
    QTest::mouseClick(button, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return lw->isLogging(); }, 10000))
        return false;
    const bool filled = QTest::qWaitFor(
        [&] {
            if (!log.read(lw->dataLogger()->fileName()))
                return false;
            for (const auto &c : columns)
                if (log.filled(log.column(c.first, c.second)).size() < cellsEach)
                    return false;
            return true;
        },
        30000);
    QTest::mouseClick(button, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return !lw->isLogging(); }, 10000))
        return false;
    return log.read(lw->dataLogger()->fileName()) && filled;
}

// Tools > PlayBack, the log, Open: the window once its views are up, or
// null when they do not come.
PlayBackTester *openInPlayBack(MainWindow &w, const QString &file)
{
    w.findChild<QAction *>("actionPlayBackTester")->trigger();
    PlayBackTester *tester = lastSubWindowOf<PlayBackTester>(w);
    if (!tester)
        return nullptr;
    auto *files = tester->findChild<QComboBox *>("cmbCsvFile");
    files->setCurrentIndex(files->findText(QFileInfo(file).fileName()));
    if (files->currentIndex() < 0)
        return nullptr;
    tester->findChild<QPushButton *>("pushButton_5")->click();
    return QTest::qWaitFor([tester] { return tester->gaugeScreen() != nullptr; }, 30000) ? tester : nullptr;
}

// The scroll bar on the row: its text shows the job and result's line
// (with the job's name after the result's where two columns share it)
// followed by the value, as PlayBack writes them.
bool playBackShows(PlayBackTester *tester, int row, const QString &jobAndResult, const QString &value)
{
    tester->findChild<QScrollBar *>("horizontalScrollBar")->setValue(row);
    auto *text = tester->findChild<QTextEdit *>("textEdit");
    const auto shown = [&] {
        const QStringList lines = text->toPlainText().split('\n');
        for (int i = 0; i + 1 < lines.size(); ++i)
            if ((lines.at(i) == jobAndResult || lines.at(i).startsWith(jobAndResult + " ("))
                && lines.at(i + 1) == value)
                return true;
        return false;
    };
    const bool ok = QTest::qWaitFor(shown, 30000);
    if (!ok)
        qWarning("row %d shows: %s", row, qPrintable(text->toPlainText()));
    return ok;
}
} // namespace

class TestDeviceLogging : public QObject
{
    Q_OBJECT
private slots:
    void aloneInItsOwnColumns_data();
    void aloneInItsOwnColumns();
    void everySourceBesideAnEcuJob();
    void logsNamingTheDevicesAsEcusReplay();
    void aemReadingKeepsItsDigits_data();
    void aemReadingKeepsItsDigits();
    void mtsDemoSamplesKeepTheirDigits();
    void innovatePathsGiveOneText_data();
    void innovatePathsGiveOneText();
    void disconnectedDeviceLeavesTheLogGoingOn_data();
    void disconnectedDeviceLeavesTheLogGoingOn();
};

void TestDeviceLogging::aloneInItsOwnColumns_data()
{
    QTest::addColumn<QString>("device");
    for (const Kind &k : kinds())
        QTest::newRow(qPrintable(k.device)) << k.device;
}

void TestDeviceLogging::aloneInItsOwnColumns()
{
    QFETCH(QString, device);
    const Kind kind = kindOf(device);
    DemoSession demo(QStringLiteral(KELVO_SOURCE_DIR) + "/demo");
    QVERIFY(demo.isReady());
    MainWindow &w = demo.window();
    StreamingDevice rig(device, demo.workDir());
    PlotWindow *plot = connectDevice(w, device, rig);
    QVERIFY(plot);
    // The window's job is the one its readings carry.
    QCOMPARE(QString::fromLatin1(plot->job().jobName.c_str()), kind.job);
    QVERIFY(markAll(plot, kind.column));

    QTest::mouseClick(plot->findChild<QPushButton *>("btnDataLog"), Qt::LeftButton);
    LoggingWindow *lw = w.lastLoggingWindow();
    QVERIFY(lw);
    QTRY_VERIFY(lw->findChild<QListWidget *>("listResultNames")->count() > 0);
    Log log;
    QVERIFY2(logUntilFilled(lw, {{kind.job, kind.column}}, 3, log),
             qPrintable(QString("%1: %2 lines").arg(log.file).arg(log.rows.size())));
    QTRY_COMPARE(lw->findChild<QLabel *>("labelLinesCount")->text().toInt(), log.rows.size());
    // Every line is one of its readings, the steady value in its column.
    const int c = log.column(kind.job, kind.column);
    QCOMPARE(log.filled(c).size(), log.rows.size());
    for (const QStringList &row : qAsConst(log.rows))
        QCOMPARE(row.at(c), kind.cell);
    if (kind.job == "CAN") {
        // The bus sends engine speed and pedal only: the other values have
        // their columns and rows, but no number, never a 0.
        for (const char *title : {"Speed", "Wheel Speed1"}) {
            QVERIFY2(log.column(kind.job, title) >= 0, title);
            QVERIFY2(log.filled(log.column(kind.job, title)).isEmpty(), title);
        }
        ResultTableModel *table = plot->findChild<ResultTableView *>("tableView")->tableModel();
        QCOMPARE(table->rowCount(), 7);
        QCOMPARE(table->data(table->index(6, 0)).toString(), QStringLiteral("Speed"));
        QCOMPARE(table->data(table->index(6, 2)).toString(), QString());
    }

    // Its plot window's Gauges: a dial shows the reading.
    QTest::mouseClick(plot->findChild<QPushButton *>("btnGauge"), Qt::LeftButton);
    GaugeContainer *screen = lastSubWindowOf<GaugeContainer>(w);
    QVERIFY(screen);
    const double reading = kind.cell.toDouble();
    QVERIFY(QTest::qWaitFor(
        [screen, reading] {
            for (GaugeWidget *dial : screen->gauges())
                if (dial->gauge()->hasValue() && dial->gauge()->value() == reading)
                    return true;
            return false;
        },
        20000));
}

void TestDeviceLogging::everySourceBesideAnEcuJob()
{
    DemoSession demo(QStringLiteral(KELVO_SOURCE_DIR) + "/demo");
    QVERIFY(demo.isReady());
    MainWindow &w = demo.window();
    QVERIFY(demo.chooseJob("MSV70", "Measurement values"));
    QTRY_VERIFY(!w.plotWindows().isEmpty());
    QVERIFY(markAll(w.plotWindows().first(), "Engine speed"));
    std::vector<std::unique_ptr<StreamingDevice>> rigs;
    for (const Kind &k : kinds()) {
        rigs.push_back(std::make_unique<StreamingDevice>(k.device, demo.workDir()));
        QVERIFY2(connectDevice(w, k.device, *rigs.back()), qPrintable(k.device));
    }
    // A TechEdge controller: its frames are not decoded, it adds no column.
    rigs.push_back(std::make_unique<StreamingDevice>("TechEdge WBO2", demo.workDir()));
    QVERIFY(connectDevice(w, "TechEdge WBO2", *rigs.back()));
    for (const Kind &k : kinds())
        QVERIFY2(markAll(plotOf(w, k.job), k.column), qPrintable(k.device));

    QTest::mouseClick(w.plotWindows().first()->findChild<QPushButton *>("btnDataLog"), Qt::LeftButton);
    LoggingWindow *lw = w.lastLoggingWindow();
    QVERIFY(lw);
    QList<QPair<QString, QString>> probes{{"MW_SELECT_LESEN_NORM", "Engine speed"}};
    for (const Kind &k : kinds())
        probes << qMakePair(k.job, k.column);
    Log log;
    QVERIFY2(logUntilFilled(lw, probes, 2, log), qPrintable(log.file));

    // Each reading in its own column, in the lines of its own job: a line
    // that holds one source's reading holds no other's.
    for (const auto &probe : qAsConst(probes)) {
        const int c = log.column(probe.first, probe.second);
        for (int r : log.filled(c)) {
            for (const auto &other : qAsConst(probes)) {
                if (other == probe)
                    continue;
                QVERIFY2(log.rows.at(r).at(log.column(other.first, other.second)).isEmpty(),
                         qPrintable(QString("line %1 holds %2 and %3").arg(r + 1).arg(probe.second, other.second)));
            }
        }
    }
    for (const Kind &k : kinds()) {
        const int c = log.column(k.job, k.column);
        for (int r : log.filled(c))
            QCOMPARE(log.rows.at(r).at(c), k.cell);
    }

    // PlayBack replays the log: each source's line shows its reading as
    // written, and its dial moves.
    PlayBackTester *tester = openInPlayBack(w, log.file);
    QVERIFY(tester);
    for (const Kind &k : kinds())
        QVERIFY2(playBackShows(tester, log.filled(log.column(k.job, k.column)).first(), k.job + k.column, k.cell),
                 qPrintable(k.device));
    bool aemDial = false;
    for (GaugeWidget *dial : tester->gaugeScreen()->gauges()) {
        if (dial->resultPair().job.jobName == "AEM_AFR")
            aemDial = QTest::qWaitFor([dial] { return dial->gauge()->hasValue(); }, 30000)
                      && dial->gauge()->value() == 14.7;
    }
    QVERIFY(aemDial);
}

void TestDeviceLogging::logsNamingTheDevicesAsEcusReplay()
{
    DemoSession demo(QStringLiteral(KELVO_SOURCE_DIR) + "/demo");
    QVERIFY(demo.isReady());
    MainWindow &w = demo.window();
    // As the logger wrote them while the plot windows named the ECUs, with
    // an Innovate column that names none.
    CsvLogOptions options;
    options.separator = QLatin1Char(',');
    options.fill = false;
    options.prefix = "before_";
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - 60000;
    QString file;
    {
        CsvLogWriter writer(options, start);
        writer.addColumn("AEM", "AEM_AFR", "AEM_AFR_VALUE", "Air/fuel ratio");
        writer.addColumn("PLX", "PLX_SERIAL_REALTIME", "STAT_RPM_0", "Engine speed #0");
        writer.addColumn("14P7", "14POINT7", "AFR");
        writer.addColumn("", "INNOVATE", "LM-2_1", "LM-2_LAMBDA_1");
        writer.start();
        for (int i = 0; i < 4; ++i) {
            writer.write("AEM", "AEM_AFR", start + 100 * i + 10, {{"AEM_AFR_VALUE", "14.7"}});
            writer.write("PLX", "PLX_SERIAL_REALTIME", start + 100 * i + 20, {{"STAT_RPM_0", "1955"}});
            writer.write("14P7", "14POINT7", start + 100 * i + 30, {{"AFR", "14.65002"}});
            writer.write("", "INNOVATE", start + 100 * i + 40, {{"LM-2_1", "14.7"}});
        }
        file = writer.stop();
    }
    Log log;
    QVERIFY(log.read(file));
    QCOMPARE(log.rows.size(), 16);

    PlayBackTester *tester = openInPlayBack(w, file);
    QVERIFY(tester);
    QCOMPARE(tester->gaugeScreen()->gauges().size(), 4);
    QVERIFY(playBackShows(tester, 4, "AEM_AFRAir/fuel ratio", "14.7"));
    QVERIFY(playBackShows(tester, 5, "PLX_SERIAL_REALTIMEEngine speed #0", "1955"));
    QVERIFY(playBackShows(tester, 6, "14POINT7AFR", "14.65002"));
    QVERIFY(playBackShows(tester, 7, "INNOVATELM-2_LAMBDA_1", "14.7"));
}

void TestDeviceLogging::aemReadingKeepsItsDigits_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("value");
    QTest::newRow("14.7") << QByteArray("14.7\t1\r\n") << "14.7";
    QTest::newRow("15.3") << QByteArray("15.3\t1\r\n") << "15.3";
    QTest::newRow("13.9") << QByteArray("13.9\r\n") << "13.9";
}

// The AEM gauge's line through the plot table, the plot window's export,
// the Data Logger's log and PlayBack of that log: the number the gauge
// sent, never its single-precision neighbour (14.699999809265137).
void TestDeviceLogging::aemReadingKeepsItsDigits()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, value);
    DemoSession demo(QStringLiteral(KELVO_SOURCE_DIR) + "/demo");
    QVERIFY(demo.isReady());
    MainWindow &w = demo.window();
    StreamingDevice rig("AEM Air/Fuel Ratio", demo.workDir(), line);
    PlotWindow *plot = connectDevice(w, "AEM Air/Fuel Ratio", rig);
    QVERIFY(plot);
    QVERIFY(markAll(plot, "Air/fuel ratio"));

    // The table holds the reading as it came.
    ResultTableModel *model = plot->findChild<ResultTableView *>("tableView")->tableModel();
    CJobResult held;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->userData(r, 0).value<CJobResult>().name == "AEM_AFR_VALUE")
            held = model->userData(r, 0).value<CJobResult>();
    QCOMPARE(ExactNumber::of(held.realValue), value);

    // Ctrl+S: the curve's points, each the reading.
    const CustomQwtCurve *curve = plot->plotWidgets().value("AEM_AFR_VALUE")->plotWidget()->curveAt(0);
    QTRY_VERIFY_WITH_TIMEOUT(curve->curveData()->pointCount() >= 2, 20000);
    QTest::keyClick(plot, Qt::Key_S, Qt::ControlModifier);
    const QDir dir(demo.workDir().path());
    QTRY_COMPARE(dir.entryList({"*AEM_AFR_VALUE.csv"}).size(), 1);
    const QList<QByteArray> exported = demo.workDir().read(dir.entryList({"*AEM_AFR_VALUE.csv"}).first()).split('\n');
    QCOMPARE(exported.first(), QByteArray("Time;AEM_AFR_VALUE"));
    int points = 0;
    for (const QByteArray &point : exported.mid(1)) {
        if (point.isEmpty())
            continue;
        QCOMPARE(QString::fromLatin1(point.mid(point.indexOf(';') + 1)), value);
        ++points;
    }
    QVERIFY(points >= 2);

    // The log's cells.
    QTest::mouseClick(plot->findChild<QPushButton *>("btnDataLog"), Qt::LeftButton);
    LoggingWindow *lw = w.lastLoggingWindow();
    QVERIFY(lw);
    Log log;
    QVERIFY2(logUntilFilled(lw, {{"AEM_AFR", "Air/fuel ratio"}}, 3, log), qPrintable(log.file));
    for (const QStringList &row : qAsConst(log.rows))
        QCOMPARE(row.at(log.column("AEM_AFR", "Air/fuel ratio")), value);

    // Read back by PlayBack: its first row shows the reading.
    PlayBackTester *tester = openInPlayBack(w, log.file);
    QVERIFY(tester);
    QVERIFY(playBackShows(tester, 0, "AEM_AFRAir/fuel ratio", value));
}

void TestDeviceLogging::disconnectedDeviceLeavesTheLogGoingOn_data()
{
    QTest::addColumn<QString>("device");
    for (const Kind &k : kinds())
        QTest::newRow(qPrintable(k.device)) << k.device;
}

// A device is logged beside MSV70's "Measurement values" and disconnected
// in External source while the Data Logger runs: the log goes on in the
// same file with the ECU's lines, the device's column stays, with no cell
// filled until Connect starts the device again, whose readings then come
// back into it.
void TestDeviceLogging::disconnectedDeviceLeavesTheLogGoingOn()
{
    QFETCH(QString, device);
    const Kind kind = kindOf(device);
    DemoSession demo(QStringLiteral(KELVO_SOURCE_DIR) + "/demo");
    QVERIFY(demo.isReady());
    MainWindow &w = demo.window();
    QVERIFY(demo.chooseJob("MSV70", "Measurement values"));
    QTRY_VERIFY(!w.plotWindows().isEmpty());
    PlotWindow *ecu = w.plotWindows().first();
    QVERIFY(markAll(ecu, "Engine speed"));
    StreamingDevice rig(device, demo.workDir());
    PlotWindow *plot = connectDevice(w, device, rig);
    QVERIFY(markAll(plot, kind.column));

    QTest::mouseClick(ecu->findChild<QPushButton *>("btnDataLog"), Qt::LeftButton);
    LoggingWindow *lw = w.lastLoggingWindow();
    QVERIFY(lw);
    QSignalSpy files(lw->dataLogger(), &DataLogger::logFileStarted);
    auto *logButton = lw->findChild<QPushButton *>("btnExec");
    QTest::mouseClick(logButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(lw->isLogging(), 10000);
    Log log;
    // The filled cells of a column in the file as it is written now.
    const auto cells = [&](const QString &job, const QString &title) {
        return log.read(lw->dataLogger()->fileName()) ? log.filled(log.column(job, title)).size() : -1;
    };
    const QString ecuJob("MW_SELECT_LESEN_NORM");
    QTRY_VERIFY_WITH_TIMEOUT(cells(ecuJob, "Engine speed") >= 2 && cells(kind.job, kind.column) >= 2, 30000);

    ExtLoggerSetupWindow *setup = openSetup(w, device, rig);
    QVERIFY(setup);
    QLabel *said = setup->findChild<QLabel *>("lblStatus");
    QTest::mouseClick(setup->findChild<QPushButton *>("pushButton_2"), Qt::LeftButton);
    QVERIFY2(said->text().startsWith(device + " disconnected"), qPrintable(said->text()));
    QTRY_VERIFY(plot->findChild<QLabel *>("errorStatus")->text().startsWith("Status: disconnected"));
    // Once what was on its way is written, only the ECU's lines come.
    const int ecuAt = cells(ecuJob, "Engine speed");
    QTRY_VERIFY_WITH_TIMEOUT(cells(ecuJob, "Engine speed") >= ecuAt + 2, 20000);
    const int deviceCells = cells(kind.job, kind.column);
    const int ecuThen = cells(ecuJob, "Engine speed");
    QTRY_VERIFY_WITH_TIMEOUT(cells(ecuJob, "Engine speed") >= ecuThen + 5, 20000);
    QCOMPARE(cells(kind.job, kind.column), deviceCells);
    QVERIFY(lw->isLogging());

    QTest::mouseClick(setup->findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(said->text(), device + " started again in its plot window.", 20000);
    QTRY_VERIFY_WITH_TIMEOUT(cells(kind.job, kind.column) >= deviceCells + 3, 30000);
    QTest::mouseClick(logButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!lw->isLogging(), 10000);
    QCOMPARE(files.count(), 1);
    QVERIFY(log.read(lw->dataLogger()->fileName()));
    QTRY_COMPARE(lw->findChild<QLabel *>("labelLinesCount")->text().toInt(), log.rows.size());

    // The device's lines and the ECU's, never one line for both; the
    // longest stretch without the device holds the ECU's lines of the
    // time it was disconnected.
    const int ecuColumn = log.column(ecuJob, "Engine speed");
    const int deviceColumn = log.column(kind.job, kind.column);
    QVERIFY(deviceColumn >= 0);
    const QList<int> deviceLines = log.filled(deviceColumn);
    const QList<int> ecuLines = log.filled(ecuColumn);
    for (int r : deviceLines) {
        QVERIFY2(!ecuLines.contains(r), qPrintable(QString("line %1").arg(r + 1)));
        QCOMPARE(log.rows.at(r).at(deviceColumn), kind.cell);
    }
    int widest = 0;
    for (int i = 1; i < deviceLines.size(); ++i) {
        int between = 0;
        for (int r : ecuLines)
            between += r > deviceLines.at(i - 1) && r < deviceLines.at(i) ? 1 : 0;
        widest = qMax(widest, between);
    }
    QVERIFY2(widest >= 5, qPrintable(QString::number(widest)));
}

// The air/fuel ratio of a lambda sample at 14.7, worked out on whole
// numbers: (sample + 500) x 147 ten-thousandths, written with the fewest
// digits ("14.3031" for 473, "14.7" for 500).
QString afrText(int sample)
{
    const int tenThousandths = (sample + 500) * 147;
    QString text = QString::number(tenThousandths / 10000);
    const int fraction = tenThousandths % 10000;
    if (fraction != 0) {
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return text;
}

// "Innovate MTS" with the demo's own script, whose LM-2 sweeps through its
// samples at the multiplier 14.7: every logged cell is the ratio of a
// sample to its last digit (14.3031, never 14.303099999999999), and
// PlayBack shows it as written.
void TestDeviceLogging::mtsDemoSamplesKeepTheirDigits()
{
    DemoSession demo(QStringLiteral(KELVO_SOURCE_DIR) + "/demo");
    QVERIFY(demo.isReady());
    MainWindow &w = demo.window();
    const QJsonObject script = QJsonDocument::fromJson(demo.workDir().read("innovate/innovate.json")).object();
    const QJsonObject lm2 = script.value("mts").toObject().value("inputs").toArray().first().toObject();
    QCOMPARE(lm2.value("InputName").toString(), QString("LM-2 AFR"));
    QCOMPARE(lm2.value("InputAFRMultiplier").toDouble(), 14.7);
    QSet<QString> expected;
    for (const QJsonValue &sample : lm2.value("samples").toArray())
        expected << afrText(sample.toInt());
    QCOMPARE(expected.size(), 21);
    for (const char *text : {"14.3031", "13.8327", "14.4207"})
        QVERIFY2(expected.contains(text), text);

    StreamingDevice rig("Innovate MTS", demo.workDir(), QByteArray(), -1);
    PlotWindow *plot = connectDevice(w, "Innovate MTS", rig);
    QVERIFY(plot);
    QVERIFY(markAll(plot, "LM-2 AFR"));
    QTest::mouseClick(plot->findChild<QPushButton *>("btnDataLog"), Qt::LeftButton);
    LoggingWindow *lw = w.lastLoggingWindow();
    QVERIFY(lw);
    Log log;
    // A whole sweep and then some.
    QVERIFY2(logUntilFilled(lw, {{"MTS", "LM-2 AFR"}}, 45, log), qPrintable(log.file));
    const int c = log.column("MTS", "LM-2 AFR");
    QSet<QString> logged;
    int row473 = -1;
    for (int r : log.filled(c)) {
        const QString cell = log.rows.at(r).at(c);
        QVERIFY2(expected.contains(cell), qPrintable(QString("line %1: %2").arg(r + 1).arg(cell)));
        logged << cell;
        if (cell == "14.3031" && row473 < 0)
            row473 = r;
    }
    QVERIFY2(logged == expected, qPrintable(QStringList((expected - logged).values()).join(' ') + " not logged"));

    PlayBackTester *tester = openInPlayBack(w, log.file);
    QVERIFY(tester);
    QVERIFY(playBackShows(tester, row473, "MTSLM-2 AFR", "14.3031"));
}

void TestDeviceLogging::innovatePathsGiveOneText_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("sample");
    for (const char *device : {"Innovate MTS", "Innovate USB", "Innovate Serial"})
        for (int sample : {473, 441, 481})
            QTest::newRow(qPrintable(QString("%1, %2").arg(device).arg(sample))) << QString(device) << sample;
}

// One lambda sample through each Innovate path, the MTS SDK's multiplier
// 14.7 and the chain's 147 tenths: the same number in the plot table and
// the same text in the log.
void TestDeviceLogging::innovatePathsGiveOneText()
{
    QFETCH(QString, device);
    QFETCH(int, sample);
    const Kind kind = kindOf(device);
    const QString text = afrText(sample);
    DemoSession demo(QStringLiteral(KELVO_SOURCE_DIR) + "/demo");
    QVERIFY(demo.isReady());
    MainWindow &w = demo.window();
    StreamingDevice rig(device, demo.workDir(), QByteArray(), sample);
    PlotWindow *plot = connectDevice(w, device, rig);
    QVERIFY(plot);
    QVERIFY(markAll(plot, kind.column));

    ResultTableModel *model = plot->findChild<ResultTableView *>("tableView")->tableModel();
    bool held = false;
    for (int r = 0; r < model->rowCount(); ++r) {
        const CJobResult result = model->userData(r, 0).value<CJobResult>();
        const std::string &title = result.displayName.empty() ? result.name : result.displayName;
        if (QString::fromStdString(title) == kind.column) {
            QCOMPARE(ExactNumber::of(result.realValue), text);
            held = true;
        }
    }
    QVERIFY(held);

    QTest::mouseClick(plot->findChild<QPushButton *>("btnDataLog"), Qt::LeftButton);
    LoggingWindow *lw = w.lastLoggingWindow();
    QVERIFY(lw);
    Log log;
    QVERIFY2(logUntilFilled(lw, {{kind.job, kind.column}}, 3, log), qPrintable(log.file));
    const int c = log.column(kind.job, kind.column);
    for (int r : log.filled(c))
        QCOMPARE(log.rows.at(r).at(c), text);
}

QTEST_MAIN(TestDeviceLogging)
#include "tst_devicelogging.moc"
