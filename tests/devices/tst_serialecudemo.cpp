// The demo's raw serial ECU as a user meets it: scripts/device-demo.sh ecu
// plays the diagnostic cable with MRMA24_SERIAL behind it on ./ttyECU of a
// copy of the demo's working directory; KelvO, started there without
// simulation (as scripts/demo.sh --no-simulation starts it), runs the ECU's
// job chosen in the ECU list on the port that "kelvo.ini" names and decodes
// the replies with the built-in table that "ecudata" switches on. The plot
// window and the Data Logger get the table's decimal products of the bytes
// the ECU sent: 160 x 0,08139 V is 13.0224 V, and the lambda probe's steps
// of 6.0278 mV above 302.78 mV.
//
// Then the same ECU scripted on a pseudo-terminal linked where "kelvo.ini"
// names its port: good replies, a reply with a wrong check byte, one too
// short for the table, a refusal, and good replies again, while three of its
// results are plotted and logged. Nothing the user chose goes, no run gives a
// value it did not bring, and the status line says why a run failed.
#include "customqwtcurve.h"
#include "customqwtcurvedata.h"
#include "demosession.h"
#include "exactnumber.h"
#include "globaljobreceiver.h"
#include "jobsink.h"
#include "logcapture.h"
#include "loggingwindow.h"
#include "datalogger.h"
#include "ecujoblistwindow.h"
#include "mainwindow.h"
#include "plotwidget.h"
#include "plotwidgetcontainer.h"
#include "plotwindow.h"
#include "ptydevice.h"
#include "resulttablemodel.h"
#include "resulttableview.h"
#include "scriptedecu.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QtTest>

namespace {

// The replies of demo/devices/ecu.hex, as the script reads them.
QList<QByteArray> demoReplies()
{
    QFile file(QStringLiteral(KELVO_SOURCE_DIR) + "/demo/devices/ecu.hex");
    QList<QByteArray> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.contains('#'))
            line = line.left(line.indexOf('#'));
        line = line.trimmed();
        if (!line.isEmpty())
            out << QByteArray::fromHex(line);
    }
    return out;
}

// units / 10^places as the shortest decimal text ("13.0224", "603.17").
QString decimalText(qint64 units, int places)
{
    qint64 scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    QString text = QString::number(units / scale) + '.'
                   + QStringLiteral("%1").arg(units % scale, places, 10, QLatin1Char('0'));
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
}

// The values the table gives for the replies, worked out in decimal: the
// battery (byte 5 x 0,08139 V) and the lambda probe (byte 8 x 6.0278 mV +
// 302.78 mV).
QSet<QString> batteryTexts()
{
    QSet<QString> texts;
    for (const QByteArray &r : demoReplies())
        texts << decimalText(quint8(r.at(5)) * 8139LL, 5);
    return texts;
}

QSet<QString> lambdaTexts()
{
    QSet<QString> texts;
    for (const QByteArray &r : demoReplies())
        texts << decimalText(quint8(r.at(8)) * 60278LL + 3027800LL, 4);
    return texts;
}

// scripts/device-demo.sh with a device word, playing into the working
// directory; ended like Ctrl+C ends it (its trap takes the port away).
class DemoDevice
{
public:
    DemoDevice(const QString &word, const QString &workDir)
    {
        process.setWorkingDirectory(QStringLiteral(KELVO_SOURCE_DIR));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KELVO_DEMO_DIR"), workDir);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral("bash"), {QStringLiteral("scripts/device-demo.sh"), word});
    }
    ~DemoDevice()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    bool isRunning() const { return process.state() == QProcess::Running; }

private:
    QProcess process;
};

// The row of the plot window's table that holds the result of that name.
int rowOf(ResultTableModel *model, const char *name)
{
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->userData(row, 0).value<CJobResult>().name == name)
            return row;
    return -1;
}

// The value the table holds in that row, as a number's shortest text.
QString heldValue(ResultTableModel *model, int row)
{
    double value = 0;
    const CJobResult held = model->userData(row, 0).value<CJobResult>();
    return ExactNumber::resultValue(held, value) ? ExactNumber::of(value) : QString();
}

// The cells of a log under each title of its header.
QMap<QString, QStringList> logColumns(const QString &path)
{
    QMap<QString, QStringList> columns;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return columns;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.isEmpty())
        return columns;
    const QString header = QString::fromLatin1(lines.first()).remove('\r');
    const QChar separator = header.contains(';') ? QLatin1Char(';') : QLatin1Char(',');
    QStringList titles = header.split(separator);
    for (QString &title : titles)
        title.remove('"');
    for (const QByteArray &line : lines.mid(1)) {
        const QStringList cells = QString::fromLatin1(line).remove('\r').split(separator);
        // A line still being written is not read.
        if (cells.size() != titles.size())
            continue;
        for (int c = 1; c < cells.size(); ++c)
            if (!cells.at(c).isEmpty())
                columns[titles.at(c)] << cells.at(c);
    }
    return columns;
}

} // namespace

class TestSerialEcuDemo : public QObject
{
    Q_OBJECT
private slots:
    void jobFollowsTheDemoEcu();
    void badRepliesTakeNothingAway();
};

void TestSerialEcuDemo::jobFollowsTheDemoEcu()
{
    const QSet<QString> battery = batteryTexts();
    QVERIFY(battery.contains("13.0224"));
    const QSet<QString> lambda = lambdaTexts();

    LogCapture serialLog("serial");
    DemoSession demo(QStringLiteral(KELVO_SOURCE_DIR) + "/demo", false);
    QVERIFY(demo.isReady());
    MainWindow &w = demo.window();

    // The ECU and its job as the ECU list shows them, and as the README
    // names them.
    QFile readmeFile(QStringLiteral(KELVO_SOURCE_DIR) + "/README.md");
    QVERIFY(readmeFile.open(QIODevice::ReadOnly));
    const QString readme = QString::fromUtf8(readmeFile.readAll());
    auto *ecus = w.ecuList()->findChild<QListWidget *>("listEcus");
    QString listed;
    for (int row = 0; row < ecus->count(); ++row)
        if (ecus->item(row)->data(Qt::UserRole).toString() == "MRMA24_SERIAL")
            listed = ecus->item(row)->text();
    QVERIFY2(readme.contains("click \"" + listed + "\" and double-click STATUS_MESSWERTE"), qPrintable(listed));
    QVERIFY(demo.chooseJob("MRMA24_SERIAL", "STATUS_MESSWERTE"));
    QTRY_COMPARE_WITH_TIMEOUT(w.plotWindows().size(), 1, 20000);
    PlotWindow *plot = w.plotWindows().first();
    QCOMPARE(plot->job().telegram, std::string("8212F321A1"));

    // Without the script the port is not there, and the window says so.
    auto *status = plot->findChild<QLabel *>("errorStatus");
    QTRY_VERIFY_WITH_TIMEOUT(status->text().contains("Failed to open port ./ttyECU: "), 20000);

    // Started, the script's ECU answers the next run.
    DemoDevice device(QStringLiteral("ecu"), demo.workDir().path());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(demo.workDir().filePath("ttyECU")), 30000);
    QVERIFY(device.isRunning());
    ResultTableModel *model = plot->findChild<ResultTableView *>("tableView")->tableModel();
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 11, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Status: OK"), 20000);
    const int batteryRow = rowOf(model, "STATUS_UBATT");
    const int lambdaRow = rowOf(model, "STATUS_LAMBDA");
    QVERIFY(batteryRow >= 0 && lambdaRow >= 0);
    // Real values come: the table holds a battery voltage of the sweep, under
    // the table's long name and unit.
    QTRY_VERIFY_WITH_TIMEOUT(battery.contains(heldValue(model, batteryRow)), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(lambda.contains(heldValue(model, lambdaRow)), 30000);
    QCOMPARE(model->data(model->index(batteryRow, 0)).toString(), QStringLiteral("Battery"));
    // The cell shows the value in the table's number format ("3.6"), every
    // digit of the decimal product in it: 13.0224 V reads 13.022400, not 13.022.
    const auto batteryCell = [model, batteryRow] {
        return model->data(model->index(batteryRow, 2)).toString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(QRegExp(" \\d+\\.\\d{6}").exactMatch(batteryCell()), 20000);
    double shown = 0;
    QVERIFY(ExactNumber::read(batteryCell(), shown));
    QVERIFY2(battery.contains(ExactNumber::of(shown)), qPrintable(batteryCell()));
    QTRY_COMPARE_WITH_TIMEOUT(model->data(model->index(batteryRow, 1)).toString(), QStringLiteral("V"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(model->data(model->index(lambdaRow, 1)).toString(), QStringLiteral("mV"), 20000);

    // Ticked, the battery is plotted: its curve goes through the sweep,
    // every point a value of the table, 13.0224 among them.
    model->setCellData(batteryRow, 0, Qt::Checked, Qt::CheckStateRole);
    model->setCellData(lambdaRow, 0, Qt::Checked, Qt::CheckStateRole);
    PlotWidgetContainer *container = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((container = plot->plotWidgets().value("STATUS_UBATT")) != nullptr, 20000);
    const auto curvePoints = [container] {
        QSet<QString> points;
        if (const CustomQwtCurve *curve = container->plotWidget()->curveAt(0))
            for (double y : curve->curveData()->yValues())
                points << ExactNumber::of(y);
        return points;
    };
    QTRY_VERIFY_WITH_TIMEOUT(curvePoints().contains("13.0224"), 120000);
    QVERIFY2(battery.contains(curvePoints()),
             qPrintable(QStringList((curvePoints() - battery).values()).join(", ")));
    DemoSession::shoot(&w, "KELVO_SERIAL_ECU_SHOTS", "serial-ecu-plot");

    // The Data Logger logs both values of every run, each the table's
    // product of a byte the ECU sent; the battery passes 13.0224 V.
    QTest::mouseClick(plot->findChild<QPushButton *>("btnDataLog"), Qt::LeftButton);
    LoggingWindow *lw = w.lastLoggingWindow();
    QVERIFY(lw);
    QTRY_VERIFY(lw->findChild<QListWidget *>("listResultNames")->count() > 0);
    auto *exec = lw->findChild<QPushButton *>("btnExec");
    QTest::mouseClick(exec, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(lw->isLogging(), 10000);
    const QString file = lw->dataLogger()->fileName();
    // Until the battery was logged at 13.0224 V and at another voltage.
    const auto logged = [&file] {
        const QStringList cells = logColumns(file).value("Battery");
        return cells.contains("13.0224") && QSet<QString>(cells.begin(), cells.end()).size() > 1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(logged(), 120000);
    QTest::mouseClick(exec, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!lw->isLogging(), 10000);

    const QMap<QString, QStringList> columns = logColumns(file);
    const QStringList batteryCells = columns.value("Battery");
    const QStringList lambdaCells = columns.value("Lambda");
    QVERIFY(batteryCells.size() >= 2);
    QCOMPARE(lambdaCells.size(), batteryCells.size());
    for (const QString &cell : batteryCells)
        QVERIFY2(battery.contains(cell), qPrintable(cell));
    for (const QString &cell : lambdaCells)
        QVERIFY2(lambda.contains(cell), qPrintable(cell));
    // The port missing before the script ran is told once. Then the replies
    // were right and the port was opened without a fault: no run of the job
    // said otherwise, nor did the wait that ends each read, nor the parity
    // and modem lines that a pseudo-terminal refuses.
    QStringList warnings = serialLog.lines().filter(QRegularExpression("^(WARN|ERROR|FATAL) "));
    const QStringList missing =
        warnings.filter(QRegularExpression("^WARN (Serial port open failed!$|port \\./ttyECU: )"));
    QVERIFY2(missing.size() == 2, qPrintable(warnings.join('\n')));
    for (const QString &line : missing)
        warnings.removeOne(line);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
}

void TestSerialEcuDemo::badRepliesTakeNothingAway()
{
    // Replies of demo/devices/ecu.hex: battery, lambda probe and the
    // placeholder TIA (the raw byte 8 the lambda probe reads too).
    const QByteArray goodFirst = QByteArray::fromHex("8cf31261a1963c78325a1e28644080d3");
    const QStringList firstValues{"12.2085", "604.17", "50"};
    const QByteArray goodAgain = QByteArray::fromHex("8cf31261a1973f7d4c5a1f296540a31c");
    const QStringList againValues{"12.28989", "760.8928", "76"};
    // Five data bytes: the battery comes, byte 8 would be the check byte.
    const QStringList shortValues{"13.0224", "", ""};
    const QByteArray request = ScriptedEcu::hex("8212F321A1");

    PtyDevice dev;
    QVERIFY(dev.isOpen());
    ScriptedEcu ecu(dev, ScriptedEcu::Check::Sum);
    ecu.on(request, EcuAnswer::reply(goodFirst));
    ecu.start();
    LogCapture serialLog("serial");
    DemoSession demo(QStringLiteral(KELVO_SOURCE_DIR) + "/demo", false);
    QVERIFY(demo.isReady());
    MainWindow &w = demo.window();
    // The cable where the demo's "kelvo.ini" looks for it, as the demo
    // script links its own.
    QVERIFY(QFile::link(dev.slavePath(), demo.workDir().filePath("ttyECU")));
    PlotWindow *plot = demo.openPlotWindow("MRMA24_SERIAL", "STATUS_MESSWERTE", 11);
    QVERIFY(plot);
    ResultTableModel *model = plot->findChild<ResultTableView *>("tableView")->tableModel();
    auto *status = plot->findChild<QLabel *>("errorStatus");
    const QList<const char *> names{"STATUS_UBATT", "STATUS_LAMBDA", "TIA"};
    for (const char *name : names) {
        QVERIFY2(rowOf(model, name) >= 0, name);
        model->setCellData(rowOf(model, name), 0, Qt::Checked, Qt::CheckStateRole);
    }
    const QStringList ticked = plot->plotWidgets().keys();
    QCOMPARE(ticked, (QStringList{"STATUS_LAMBDA", "STATUS_UBATT", "TIA"}));
    QList<QPointer<PlotWidgetContainer>> curves;
    for (const QString &name : ticked)
        curves << plot->plotWidgets().value(name);
    const auto points = [plot](const char *name) {
        PlotWidgetContainer *c = plot->plotWidgets().value(name, nullptr);
        const CustomQwtCurve *curve = c ? c->plotWidget()->curveAt(0) : nullptr;
        return curve ? curve->curveData()->pointCount() : qint64(-1);
    };
    // The values the table shows in the three rows, as numbers; a cell
    // without one as it reads ("" for an empty cell).
    const auto shown = [model, &names] {
        QStringList out;
        for (const char *name : names) {
            double value = 0;
            const QString cell = model->data(model->index(rowOf(model, name), 2)).toString();
            out << (ExactNumber::read(cell, value) ? ExactNumber::of(value) : cell.trimmed());
        }
        return out;
    };
    QTRY_COMPARE_WITH_TIMEOUT(shown(), firstValues, 20000);

    QTest::mouseClick(plot->findChild<QPushButton *>("btnDataLog"), Qt::LeftButton);
    LoggingWindow *lw = w.lastLoggingWindow();
    QVERIFY(lw);
    auto *list = lw->findChild<QListWidget *>("listResultNames");
    QTRY_COMPARE(list->count(), 3);
    QStringList columns;
    for (int i = 0; i < list->count(); ++i)
        columns << list->item(i)->text();
    auto *fileLabel = lw->findChild<QLabel *>("labelFileName");
    auto *linesLabel = lw->findChild<QLabel *>("labelLinesCount");
    auto *exec = lw->findChild<QPushButton *>("btnExec");
    QTest::mouseClick(exec, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(lw->isLogging(), 10000);
    const QString file = lw->dataLogger()->fileName();
    QCOMPARE(fileLabel->text(), "Saving 3 values to " + file);
    QTRY_VERIFY_WITH_TIMEOUT(lw->dataLogger()->lineCount() >= 3, 20000);
    for (const char *name : names)
        QTRY_VERIFY2_WITH_TIMEOUT(points(name) >= 3, name, 20000);

    // The runs as the windows get them, counted after the windows' own
    // share of each.
    JobSink runs;
    QObject::connect(GlobalJobReceiver::instance(), &GlobalJobReceiver::jobFinished, &runs, &JobSink::onJobFinished,
                     Qt::QueuedConnection);
    const auto waitForRuns = [&runs](int more) {
        const int seen = runs.count();
        QTRY_VERIFY_WITH_TIMEOUT(runs.count() >= seen + more, 20000);
    };
    // What the user chose stays, whatever a run brings.
    const auto choiceStays = [&] {
        QCOMPARE(model->rowCount(), 11);
        QCOMPARE(plot->plotWidgets().keys(), ticked);
        for (int i = 0; i < ticked.size(); ++i) {
            QVERIFY(curves.at(i));
            QCOMPARE(plot->plotWidgets().value(ticked.at(i)), curves.at(i).data());
            QCOMPARE(model->data(model->index(rowOf(model, qPrintable(ticked.at(i))), 0), Qt::CheckStateRole).toInt(),
                     int(Qt::Checked));
        }
        QStringList listed;
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        QCOMPARE(listed, columns);
        QVERIFY(lw->isLogging());
        QCOMPARE(lw->dataLogger()->fileName(), file);
        QCOMPARE(fileLabel->text(), "Saving 3 values to " + file);
    };
    // The points of the three curves, in the order of names.
    const auto pointCounts = [&points, &names] {
        QList<qint64> counts;
        for (const char *name : names)
            counts << points(name);
        return counts;
    };

    // A wrong check byte, then a refusal: the job fails and says why, the
    // table keeps the last readings, no curve gets a point.
    const auto failingPhase = [&](const char *reply, const QString &why, const QStringList &kept) {
        ecu.on(request, EcuAnswer::reply(ScriptedEcu::hex(reply)));
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), "  Error: " + why, 20000);
        waitForRuns(2);
        const QList<qint64> before = pointCounts();
        waitForRuns(4);
        QCOMPARE(status->text(), "  Error: " + why);
        QCOMPARE(runs.last().errorText, why.toStdString());
        QCOMPARE(pointCounts(), before);
        QCOMPARE(shown(), kept);
        choiceStays();
    };
    failingPhase("8CF31261A1100102030405060708098A", "Wrong check byte: expected 0xD0, received 0x8A",
                 firstValues);
    if (QTest::currentTestFailed())
        return;

    // Too short: the battery gets its point, the rows past the reply's data
    // show no number and get none.
    ecu.on(request, EcuAnswer::reply(ScriptedEcu::hex("85F31261A1A011225F")));
    QTRY_COMPARE_WITH_TIMEOUT(shown(), shortValues, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Status: OK"), 20000);
    waitForRuns(2);
    const QList<qint64> beforeShort = pointCounts();
    waitForRuns(4);
    QTRY_VERIFY_WITH_TIMEOUT(points("STATUS_UBATT") >= beforeShort.at(0) + 3, 20000);
    QCOMPARE(points("STATUS_LAMBDA"), beforeShort.at(1));
    QCOMPARE(points("TIA"), beforeShort.at(2));
    QCOMPARE(shown(), shortValues);
    choiceStays();
    if (QTest::currentTestFailed())
        return;

    failingPhase("83F3127F21123A",
                 "Refused by the ECU: service 0x21, reason 0x12 (sub-function not supported or invalid format)",
                 shortValues);
    if (QTest::currentTestFailed())
        return;

    // Good again: every curve goes on from the points it had.
    const QList<qint64> beforeAgain = pointCounts();
    ecu.on(request, EcuAnswer::reply(goodAgain));
    QTRY_COMPARE_WITH_TIMEOUT(shown(), againValues, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Status: OK"), 20000);
    for (int i = 0; i < names.size(); ++i)
        QTRY_VERIFY_WITH_TIMEOUT(points(names.at(i)) >= beforeAgain.at(i) + 3, 20000);
    choiceStays();
    if (QTest::currentTestFailed())
        return;
    // Every point is a reading a reply gave.
    const QSet<QString> batteryPoints{"12.2085", "13.0224", "12.28989"};
    const QSet<QString> lambdaPoints{"604.17", "760.8928"};
    const QSet<QString> tiaPoints{"50", "76"};
    for (const QString &name : ticked) {
        const QSet<QString> &allowed = name == "STATUS_UBATT" ? batteryPoints
                                       : name == "STATUS_LAMBDA" ? lambdaPoints
                                                                 : tiaPoints;
        const CustomQwtCurveData *data = plot->plotWidgets().value(name)->plotWidget()->curveAt(0)->curveData();
        for (qint64 i = 0; i < data->pointCount(); ++i)
            QVERIFY2(allowed.contains(ExactNumber::of(data->rawY(i))),
                     qPrintable(name + ": " + ExactNumber::of(data->rawY(i))));
    }

    const int before = lw->dataLogger()->lineCount();
    QTRY_VERIFY_WITH_TIMEOUT(lw->dataLogger()->lineCount() >= before + 3, 20000);
    QTest::mouseClick(exec, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!lw->isLogging(), 10000);
    QTRY_COMPARE(linesLabel->text(), QString::number(lw->dataLogger()->lineCount()));

    // The file: one header, a line a run; a run's cell only where it
    // brought a value, never a 0 or a shifted byte; the phases in order.
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    QCOMPARE(lines.last(), QByteArray());
    QCOMPARE(lines.size() - 2, linesLabel->text().toInt());
    const QStringList titles = QString::fromLatin1(lines.first()).remove('\r').split(',');
    const int batteryColumn = titles.indexOf("Battery");
    const int lambdaColumn = titles.indexOf("Lambda");
    const int tiaColumn = titles.indexOf("TIA");
    QVERIFY2(titles.size() == 4 && batteryColumn > 0 && lambdaColumn > 0 && tiaColumn > 0,
             lines.first().constData());
    QStringList phases;
    for (int i = 1; i + 1 < lines.size(); ++i) {
        const QStringList cells = QString::fromLatin1(lines.at(i)).remove('\r').split(',');
        QCOMPARE(cells.size(), 4);
        const QStringList values{cells.at(batteryColumn), cells.at(lambdaColumn), cells.at(tiaColumn)};
        const QString phase = values == firstValues   ? "good"
                              : values == shortValues ? "short"
                              : values == againValues ? "good again"
                              : values == QStringList{"", "", ""} ? "failed"
                                                                  : QString();
        QVERIFY2(!phase.isEmpty(), lines.at(i).constData());
        if (phases.isEmpty() || phases.last() != phase)
            phases << phase;
    }
    QCOMPARE(phases, (QStringList{"good", "failed", "short", "failed", "good again"}));

    // Each phase of bad replies (several runs each) is told once, when it
    // begins; what the pseudo-terminal refuses when it opens is no fault.
    const QStringList warnings = serialLog.lines().filter(QRegularExpression("^(WARN|ERROR) "));
    QCOMPARE(warnings, (QStringList{"WARN Wrong check byte: expected 0xD0, received 0x8A",
                                    "WARN Short reply: 8 of 11 values not in its data",
                                    "WARN Refused by the ECU: service 0x21, reason 0x12 (sub-function not "
                                    "supported or invalid format)"}));
}

QTEST_MAIN(TestSerialEcuDemo)
#include "tst_serialecudemo.moc"
