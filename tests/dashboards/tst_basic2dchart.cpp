// The 2-D chart window offscreen: jobs arriving as the fan-out delivers
// them, the choice of keys, auto-scale, the stored keys, "Set Value", odd
// grid parameters and the 3-D buttons without a main window.
#include "avg2dcharttableview.h"
#include "basic2dchart.h"
#include "basic2dcharttableview.h"
#include "basic2dchartutils.h"
#include "plotwindowfeed.h"
#include "resultcombobox.h"
#include "workdir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using Result = QPair<QString, QString>; // result name, text value
using Job = QList<Result>;
Q_DECLARE_METATYPE(QList<Job>)

class TestBasic2DChart : public QObject
{
    Q_OBJECT
private slots:
    void leadingNumber_data();
    void leadingNumber();
    void jobSequences_data();
    void jobSequences();
    void resultsWithoutNumberSetNoCell();
    void autoScaleFormatsBeforeBinning();
    void setValueWithoutKeys();
    void combosFillOnceAndWithoutDuplicates();
    void everyJobsResultsOffered_data();
    void everyJobsResultsOffered();
    void choiceStaysWhileTheListsGrow_data();
    void choiceStaysWhileTheListsGrow();
    void keysReadingAlikeBinApart();
    void storedKeysTakeOnlyBoxesNotChosenIn();
    void storedKeysSelectedAndWrittenOnClose();
    void keysTellEcusApart();
    void anotherKindEmptiesTheTables_data();
    void anotherKindEmptiesTheTables();
    void oddGridParametersEndCleanly_data();
    void oddGridParametersEndCleanly();
    void autoScaleFirstSampleAtZeroSetsNoCell();
    void threeDButtonsWithoutMainWindowOnlyLog();
    void cellsKeepTheJobsNumber_data();
    void cellsKeepTheJobsNumber();
    void switchedAxesClearTheCells_data();
    void switchedAxesClearTheCells();
    void closedBoxKeepsTheTitleFirst_data();
    void closedBoxKeepsTheTitleFirst();
};

namespace {
// A job "J" whose results carry the texts given; the real value of every
// result is 99, which the chart must not use. Without an ECU (as a log
// without its side file gives it) the keys are "J.<result>"; the boxes
// show "<result> - J".
CJob job(const Job &results, const char *name = "J", const char *ecu = "")
{
    QList<PlotWindowFeed::Value> values;
    QList<QByteArray> keep;
    for (const Result &r : results) {
        keep << r.first.toLatin1() << r.second.toLatin1();
        values << PlotWindowFeed::Value{keep[keep.size() - 2].constData(), 8, 99.0, "",
                                        keep.last().constData()};
    }
    return PlotWindowFeed::makeJob(ecu, name, values);
}

template <class T> T *child(QWidget &w, const char *name)
{
    T *found = w.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

void setText(QWidget &w, const char *name, const QString &text)
{
    child<QLineEdit>(w, name)->setText(text);
}

// An entry as the boxes show it: the result's title, then its job.
QString entry(const QString &result, const QString &jobName = QStringLiteral("J"))
{
    return result + " - " + jobName;
}

void choose(QWidget &w, const char *combo, const QString &text)
{
    QComboBox *box = child<QComboBox>(w, combo);
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
}

// Fills the combo boxes from one job with all the names, then picks X, Y
// and Z and presses Apply.
void prepare(Basic2DChart &chart, const QStringList &names, const QString &x, const QString &y,
             const QString &z)
{
    Job all;
    for (const QString &n : names)
        all << Result(n, "0");
    chart.onJobFinished(job(all), 0);
    choose(chart, "cmbXResult", entry(x));
    choose(chart, "cmbYResult", entry(y));
    choose(chart, "cmbCell", entry(z));
    QTest::mouseClick(child<QPushButton>(chart, "pushButton"), Qt::LeftButton);
}

Basic2DChartTableView *lastTable(Basic2DChart &chart)
{
    return child<Basic2DChartTableView>(chart, "tableView");
}

// The five pages' tables: last, average, minimum, maximum, count.
QList<Basic2DChartTableView *> pages(Basic2DChart &chart)
{
    return {lastTable(chart), chart.averageView(), child<Basic2DChartTableView>(chart, "tableMin"),
            child<Basic2DChartTableView>(chart, "tableMax"), child<Basic2DChartTableView>(chart, "tableCount")};
}

QStringList items(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Every non-empty cell of a table as "row,col=text".
QStringList filled(Basic2DChartTableView *view)
{
    QStringList cells;
    QStandardItemModel *model = view->tableModel();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int col = 0; col < model->columnCount(); ++col)
            if (QStandardItem *item = model->item(row, col); item && !item->text().isEmpty())
                cells << QString("%1,%2=%3").arg(row).arg(col).arg(item->text());
    return cells;
}
} // namespace

void TestBasic2DChart::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    QTest::newRow("unit after it") << "12.5 bar" << true << 12.5;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("exponent form") << "3.856400E+03" << true << 3856.4;
    QTest::newRow("leading blanks") << "  -7" << true << -7.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blanks") << " \t " << false << 0.0;
    QTest::newRow("comma is no decimal point") << "1,5" << true << 1.0;
    QTest::newRow("out of range") << "1e999" << false << 0.0;
    QTest::newRow("not a number word") << "nan" << false << 0.0;
}

void TestBasic2DChart::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    double got = -1.0;
    QCOMPARE(Basic2DChartUtils::leadingNumber(text.toLatin1().constData(), got), isNumber);
    QCOMPARE(got, value);
}

void TestBasic2DChart::jobSequences_data()
{
    QTest::addColumn<bool>("autoScale");
    QTest::addColumn<QStringList>("names");  // X, Y, Z first, then others
    QTest::addColumn<QList<Job>>("jobs");
    QTest::addColumn<QStringList>("cells"); // of the Last table after the jobs

    const QStringList xyz{"X", "Y", "Z"};
    QTest::newRow("auto-scale 500 and 20: the extra row and column")
        << true << xyz << QList<Job>{{{"X", "500"}, {"Y", "20"}, {"Z", "7"}}} << QStringList{"10,10=7"};
    QTest::newRow("X and Y in one job, Z in the next")
        << false << xyz << QList<Job>{{{"X", "5000"}, {"Y", "50"}}, {{"Z", "3"}}} << QStringList{"5,5=3"};
    QTest::newRow("only X and Y: nothing")
        << false << xyz << QList<Job>{{{"X", "5000"}, {"Y", "50"}}, {{"X", "1000"}}} << QStringList{};
    QTest::newRow("a value seen twice keeps the latest")
        << false << xyz << QList<Job>{{{"X", "5000"}, {"Y", "50"}}, {{"X", "1000"}, {"Z", "4"}}}
        << QStringList{"5,1=4"};
    QTest::newRow("a number with a unit") << false << xyz
                                          << QList<Job>{{{"X", "100"}, {"Y", "10"}, {"Z", "12.5 bar"}}}
                                          << QStringList{"1,0=12.50"};
    QTest::newRow("letters are no number, whatever the real value")
        << false << xyz << QList<Job>{{{"X", "100"}, {"Y", "10"}, {"Z", "abc"}}} << QStringList{};
    QTest::newRow("a value without a number waits for the next one")
        << false << xyz << QList<Job>{{{"X", "100"}, {"Y", "10"}, {"Z", " "}}, {{"Z", "6"}}}
        << QStringList{"1,0=6"};
    QTest::newRow("keys differing only in case")
        << false << QStringList{"X", "Y", "Z", "x"}
        << QList<Job>{{{"x", "9000"}, {"X", "2000"}, {"Y", "10"}, {"Z", "1"}}} << QStringList{"1,2=1"};
    QTest::newRow("one result as X and Y") << false << QStringList{"X", "X", "Z"}
                                           << QList<Job>{{{"X", "50"}, {"Z", "2"}}} << QStringList{"5,0=2"};
    QTest::newRow("outside the fixed limits: no cell")
        << false << xyz << QList<Job>{{{"X", "20000"}, {"Y", "10"}, {"Z", "1"}}} << QStringList{};
}

void TestBasic2DChart::jobSequences()
{
    QFETCH(bool, autoScale);
    QFETCH(QStringList, names);
    QFETCH(QList<Job>, jobs);
    QFETCH(QStringList, cells);
    WorkDir wd;
    Basic2DChart chart;
    if (autoScale)
        QTest::mouseClick(child<QCheckBox>(chart, "chkAutoScale"), Qt::LeftButton);
    QStringList catalogue = names;
    catalogue.removeDuplicates();
    prepare(chart, catalogue, names[0], names[1], names[2]);
    QVERIFY(chart.isReady());
    QVERIFY(filled(lastTable(chart)).isEmpty());
    for (const Job &j : jobs)
        chart.onJobFinished(job(j), 0);
    QCOMPARE(filled(lastTable(chart)), cells);
}

void TestBasic2DChart::resultsWithoutNumberSetNoCell()
{
    WorkDir wd;
    Basic2DChart chart;
    // As the runner fills them: byte data as hexadecimal text, a blank
    // text, reals whose texts show them to 7 digits.
    auto measurement = [](const char *daten) {
        return PlotWindowFeed::makeJob("", "J",
                                       {{"STAT_RPM", 8, 5000, "", "5.000000E+03"},
                                        {"DATEN", 7, 0, "", daten},
                                        {"STAT_TEXT", 6, 0, "", " "},
                                        {"STAT_TEMP", 2, 50, "", "50"},
                                        {"STAT_LOAD", 8, 12345.678, "", "1.234568E+04"}});
    };
    chart.onJobFinished(measurement("0012"), 0);
    // Byte data and the text are not offered: they would set no cell.
    QCOMPARE(items(child<QComboBox>(chart, "cmbCell")),
             (QStringList{entry("STAT_RPM"), entry("STAT_TEMP"), entry("STAT_LOAD")}));
    // Taken by their keys, they still set none.
    for (const char *name : {"DATEN", "STAT_TEXT"})
        chart.addResultsToCombos(QString("J.") + name);
    auto choice = [](const char *name) {
        const QString n(name);
        return n == "DATEN" || n == "STAT_TEXT" ? "J." + n : entry(n);
    };
    auto axes = [&chart, &choice](const char *y, const char *z) {
        choose(chart, "cmbXResult", entry("STAT_RPM"));
        choose(chart, "cmbYResult", choice(y));
        choose(chart, "cmbCell", choice(z));
        QTest::mouseClick(child<QPushButton>(chart, "pushButton"), Qt::LeftButton);
    };
    QSignalSpy samples(&chart, &Basic2DChart::setValue);
    const QList<QPair<const char *, const char *>> choices{
        {"DATEN", "STAT_LOAD"}, {"STAT_TEXT", "STAT_LOAD"}, {"STAT_TEMP", "DATEN"}, {"STAT_TEMP", "STAT_TEXT"}};
    for (const auto &yz : choices) {
        axes(yz.first, yz.second);
        for (const char *daten : {"0012", "1E05", "0A"})
            chart.onJobFinished(measurement(daten), 0);
        QVERIFY2(samples.isEmpty(), yz.first);
        QVERIFY2(filled(lastTable(chart)).isEmpty(), yz.second);
    }

    // The cell value as the job gave it, not its shorter text.
    axes("STAT_TEMP", "STAT_LOAD");
    chart.onJobFinished(measurement("0012"), 0);
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).at(0).toDouble(), 5000.0);
    QCOMPARE(samples.at(0).at(1).toDouble(), 50.0);
    QCOMPARE(samples.at(0).at(2).toDouble(), 12345.678);
    QCOMPARE(filled(lastTable(chart)), QStringList{"5,5=12345.68"});
}

void TestBasic2DChart::autoScaleFormatsBeforeBinning()
{
    WorkDir wd;
    Basic2DChart chart;
    QCheckBox *autoScale = child<QCheckBox>(chart, "chkAutoScale");
    QTest::mouseClick(autoScale, Qt::LeftButton);
    QVERIFY(!child<QLineEdit>(chart, "txtXMax")->isEnabled());
    QVERIFY(!child<QWidget>(chart, "lblYMin")->isEnabled());
    prepare(chart, {"X", "Y", "Z"}, "X", "Y", "Z");
    QCOMPARE(chart.chartVariables().xMax, 0.0);

    // The tables are re-formatted for the new limits before the sample is
    // binned: the header reads 500 when the cell is set.
    Basic2DChartTableView *table = lastTable(chart);
    QStringList headerWhenSet;
    connect(table, &Basic2DChartTableView::setValueRowSignal, this, [&]() {
        headerWhenSet << table->tableModel()->headerData(10, Qt::Horizontal).toString()
                      << table->tableModel()->headerData(10, Qt::Vertical).toString();
    });
    QSignalSpy formats(&chart, &Basic2DChart::formatTable);
    chart.onJobFinished(job({{"X", "500"}, {"Y", "20"}, {"Z", "7"}}), 0);
    QCOMPARE(formats.size(), 1);
    QCOMPARE(chart.chartVariables().xMin, 0.0);
    QCOMPARE(chart.chartVariables().xMax, 500.0);
    QCOMPARE(chart.chartVariables().yMax, 20.0);
    QCOMPARE(headerWhenSet, (QStringList{"500", "20"}));

    // Inside the limits: no re-formatting.
    chart.onJobFinished(job({{"X", "250"}, {"Y", "10"}, {"Z", "8"}}), 0);
    QCOMPARE(formats.size(), 1);
    QCOMPARE(filled(table), (QStringList{"5,5=8", "10,10=7"}));
    QTest::mouseClick(autoScale, Qt::LeftButton);
    QVERIFY(child<QLineEdit>(chart, "txtXMax")->isEnabled());
}

void TestBasic2DChart::setValueWithoutKeys()
{
    WorkDir wd;
    Basic2DChart chart;
    QVERIFY(!chart.isReady());
    setText(chart, "txtXVal", "5000");
    setText(chart, "txtYVal", "50");
    setText(chart, "txtCellValue", "4");
    QTest::mouseClick(child<QPushButton>(chart, "btnSetVal"), Qt::LeftButton);
    QVERIFY(chart.isReady());
    QCOMPARE(filled(lastTable(chart)), QStringList{"5,5=4"});
    QCOMPARE(filled(chart.averageView()), QStringList{"5,5=4"});
    QCOMPARE(filled(child<Basic2DChartTableView>(chart, "tableCount")), QStringList{"5,5=1"});

    // A field left empty or mistyped is no 0: nothing is set.
    for (const char *field : {"txtCellValue", "txtXVal", "txtYVal"}) {
        setText(chart, field, field == QLatin1String("txtYVal") ? "abc" : " ");
        QTest::mouseClick(child<QPushButton>(chart, "btnSetVal"), Qt::LeftButton);
        QCOMPARE(filled(child<Basic2DChartTableView>(chart, "tableCount")), QStringList{"5,5=1"});
        setText(chart, field, field == QLatin1String("txtCellValue") ? "4" : field == QLatin1String("txtXVal") ? "5000" : "50");
    }
}

void TestBasic2DChart::combosFillOnceAndWithoutDuplicates()
{
    WorkDir wd;
    Basic2DChart chart;
    QComboBox *x = child<QComboBox>(chart, "cmbXResult");
    QSignalSpy applied(&chart, &Basic2DChart::chartVarsUpdated);
    chart.onJobFinished(job({{"A", "1"}, {"B", "1"}, {"C", "1"}}, "J1"), 0);
    QCOMPARE(x->count(), 3);
    QCOMPARE(applied.size(), 1);
    // Another job of fewer results: its keys are added; the boxes show what
    // they showed, so nothing is applied again.
    chart.onJobFinished(job({{"A", "1"}, {"B", "1"}}, "J2"), 0);
    QCOMPARE(x->count(), 5);
    QCOMPARE(applied.size(), 1);
    chart.onJobFinished(job({{"A", "1"}, {"B", "1"}, {"C", "1"}}, "J1"), 0);
    QCOMPARE(applied.size(), 1);
    // More results: only the new key is added, to all three boxes.
    chart.onJobFinished(job({{"A", "1"}, {"B", "1"}, {"C", "1"}, {"LONG_RESULT_NAME_OF_THE_DIESEL_ECU_WERT", "1"}}, "J1"),
                        0);
    const QString longest = entry("LONG_RESULT_NAME_OF_THE_DIESEL_ECU_WERT", "J1");
    QCOMPARE(items(x), (QStringList{entry("A", "J1"), entry("B", "J1"), entry("C", "J1"), entry("A", "J2"),
                                    entry("B", "J2"), longest}));
    QCOMPARE(child<QComboBox>(chart, "cmbYResult")->count(), 6);
    QCOMPARE(child<QComboBox>(chart, "cmbCell")->count(), 6);
    QCOMPARE(applied.size(), 1);
    // The lists are wide enough for the longest entry.
    const int wide = x->fontMetrics().horizontalAdvance(longest);
    for (const char *name : {"cmbXResult", "cmbYResult", "cmbCell"})
        QVERIFY(child<QComboBox>(chart, name)->view()->minimumWidth() >= wide);
    // The key the chart applied is the selection.
    QVERIFY(chart.isReady());
}

using Offered = QPair<QString, Job>; // an ECU, "/", a job name; its results
Q_DECLARE_METATYPE(QList<Offered>)

namespace {
CJob jobOf(const Offered &o)
{
    const QStringList ecuAndJob = o.first.split('/');
    const QByteArray ecu = ecuAndJob.at(0).toLatin1();
    const QByteArray name = ecuAndJob.at(1).toLatin1();
    return job(o.second, name.constData(), ecu.constData());
}

Job results(const QString &prefix, int count)
{
    Job all;
    for (int i = 1; i <= count; ++i)
        all << Result(prefix + QString::number(i), QString::number(i));
    return all;
}
} // namespace

void TestBasic2DChart::everyJobsResultsOffered_data()
{
    QTest::addColumn<QList<Offered>>("jobs");
    QTest::addColumn<QStringList>("offered"); // the items of each box, in order

    QStringList thirteen;
    for (int i = 1; i <= 13; ++i)
        thirteen << entry(QString("STAT_%1").arg(i), "Measurement values");
    const Offered msv70{"MSV70/Measurement values", results("STAT_", 13)};
    const Offered aem{"/AEM_AFR", {{"AEM_AFR_VALUE", "14.7"}, {"rawdata", "14.7\t1"}}};
    const Offered plx{"/PLX_SERIAL_REALTIME", {{"STAT_RPM_0", "1876"}}};
    const QStringList aemEntries{entry("AEM_AFR_VALUE", "AEM_AFR"), entry("rawdata", "AEM_AFR")};
    QTest::newRow("an ECU's 13, then an AEM's 2 and a PLX's 1")
        << QList<Offered>{msv70, aem, msv70, plx, aem}
        << thirteen + aemEntries + QStringList{entry("STAT_RPM_0", "PLX_SERIAL_REALTIME")};
    QTest::newRow("the devices first")
        << QList<Offered>{plx, aem, msv70} << QStringList{entry("STAT_RPM_0", "PLX_SERIAL_REALTIME")} + aemEntries + thirteen;
    // As PlayBack replays a log of the two: one job a row.
    const Offered slc{"/14POINT7", {{"AFR", "14.65"}, {"BOOST", "0.1"}}};
    const Offered innovate{"/INNOVATE", {{"LM-2_LAMBDA_1", "1.0"}, {"LM-2_AFR_2", "14.7"}}};
    QTest::newRow("14Point7's 2, then Innovate's 2")
        << QList<Offered>{slc, innovate, slc, innovate}
        << QStringList{entry("AFR", "14POINT7"), entry("BOOST", "14POINT7"), entry("LM-2_LAMBDA_1", "INNOVATE"),
                       entry("LM-2_AFR_2", "INNOVATE")};
    // A job of one name on two ECUs, of fewer results on the second: the
    // entries that read alike name their ECU, the others do not.
    QTest::newRow("two ECUs, the second with fewer")
        << QList<Offered>{{"MSV70/STATUS", results("R", 3)}, {"D73N57C0/STATUS", results("R", 2)}}
        << QStringList{entry("R1", "STATUS (MSV70)"), entry("R2", "STATUS (MSV70)"), entry("R3", "STATUS"),
                       entry("R1", "STATUS (D73N57C0)"), entry("R2", "STATUS (D73N57C0)")};
    // A PLX whose sensors change: fewer, then others.
    QTest::newRow("a job whose results change")
        << QList<Offered>{{"/PLX", results("A", 3)}, {"/PLX", results("A", 1)}, {"/PLX", results("B", 2)},
                          {"/PLX", results("A", 3)}}
        << QStringList{entry("A1", "PLX"), entry("A2", "PLX"), entry("A3", "PLX"), entry("B1", "PLX"),
                       entry("B2", "PLX")};
}

// Whatever the order the jobs come in, the boxes offer the results of every
// job the chart received, each once; the choice the first job applied
// stays applied, with nothing applied again.
void TestBasic2DChart::everyJobsResultsOffered()
{
    QFETCH(QList<Offered>, jobs);
    QFETCH(QStringList, offered);
    WorkDir wd;
    Basic2DChart chart;
    QSignalSpy applied(&chart, &Basic2DChart::chartVarsUpdated);
    for (const Offered &o : jobs)
        chart.onJobFinished(jobOf(o), 0);
    for (const char *box : {"cmbXResult", "cmbYResult", "cmbCell"}) {
        QCOMPARE(items(child<QComboBox>(chart, box)), offered);
        QCOMPARE(child<QComboBox>(chart, box)->currentIndex(), 0);
    }
    QCOMPARE(applied.size(), 1);
}

void TestBasic2DChart::choiceStaysWhileTheListsGrow_data()
{
    QTest::addColumn<bool>("autoScale");
    QTest::addColumn<bool>("stored"); // "kelvo.ini" names other keys, offered later
    QTest::newRow("fixed limits") << false << false;
    QTest::newRow("auto-scale") << true << false;
    QTest::newRow("fixed limits, other keys stored") << false << true;
    QTest::newRow("auto-scale, other keys stored") << true << true;
}

// Engine speed and load of an ECU over a wideband's air/fuel ratio: chosen,
// applied and filling cells, the choice and the cells stay while other
// jobs bring results (a job of the ECU with more results, another device,
// the keys "kelvo.ini" stored); a box chosen in but not yet applied keeps
// the choice too.
void TestBasic2DChart::choiceStaysWhileTheListsGrow()
{
    QFETCH(bool, autoScale);
    QFETCH(bool, stored);
    WorkDir wd;
    if (stored)
        wd.write("kelvo.ini", "[chart2D]\nlastXresult=PLX.RPM\nlastYresult=PLX.RPM\nlastZresult=PLX.RPM\n");
    Basic2DChart chart;
    if (autoScale)
        QTest::mouseClick(child<QCheckBox>(chart, "chkAutoScale"), Qt::LeftButton);
    auto ecu = [](const char *rpm, const char *load, bool more = false) {
        Job r{{"RPM", rpm}, {"LOAD", load}, {"TEMP", "90"}};
        if (more)
            r << Result("OIL", "95");
        return job(r, "MW", "MSV70");
    };
    // Its raw line read as a number is 1: binned, it would show.
    auto aem = [](const char *afr) { return job({{"AFR", afr}, {"rawdata", "1"}}, "AEM_AFR"); };
    chart.onJobFinished(ecu("1000", "10"), 0);
    chart.onJobFinished(aem("14.7"), 0);
    choose(chart, "cmbXResult", entry("RPM", "MW"));
    choose(chart, "cmbYResult", entry("LOAD", "MW"));
    choose(chart, "cmbCell", entry("AFR", "AEM_AFR"));
    QTest::mouseClick(child<QPushButton>(chart, "pushButton"), Qt::LeftButton);
    chart.onJobFinished(ecu("5000", "50"), 0);
    chart.onJobFinished(aem("13.1"), 0);
    const QStringList first = filled(lastTable(chart));
    QCOMPARE(first.size(), 1);
    QVERIFY2(first.first().endsWith("=13.10"), qPrintable(first.first()));

    // The ECU's job with one more result, a PLX: the boxes grow, the choice
    // and the cell stay.
    chart.onJobFinished(ecu("5000", "50", true), 0);
    chart.onJobFinished(job({{"RPM", "900"}}, "PLX"), 0);
    QCOMPARE(child<QComboBox>(chart, "cmbCell")->count(), 7);
    const QStringList chosen{entry("RPM", "MW"), entry("LOAD", "MW"), entry("AFR", "AEM_AFR")};
    auto shown = [&chart] {
        return QStringList{child<QComboBox>(chart, "cmbXResult")->currentText(),
                           child<QComboBox>(chart, "cmbYResult")->currentText(),
                           child<QComboBox>(chart, "cmbCell")->currentText()};
    };
    QCOMPARE(shown(), chosen);
    QCOMPARE(filled(lastTable(chart)), first);
    chart.onJobFinished(aem("12.5"), 0);
    QCOMPARE(filled(child<Basic2DChartTableView>(chart, "tableCount")), QStringList{first.first().section('=', 0, 0) + "=2"});

    // Picked in a box, not applied yet: another device's results leave the
    // pick as it is, and the axes as applied.
    QComboBox *cell = child<QComboBox>(chart, "cmbCell");
    cell->setFocus();
    QTest::keyClick(cell, Qt::Key_Down);
    QCOMPARE(cell->currentText(), entry("rawdata", "AEM_AFR"));
    chart.onJobFinished(job({{"AFR", "14.65"}, {"BOOST", "0.1"}}, "14POINT7"), 0);
    QCOMPARE(cell->currentText(), entry("rawdata", "AEM_AFR"));
    chart.onJobFinished(ecu("5000", "50"), 0);
    chart.onJobFinished(aem("12.9"), 0);
    QCOMPARE(filled(lastTable(chart)), QStringList{first.first().section('=', 0, 0) + "=12.90"});
}

// Results whose keys read alike (a job without an ECU whose result name
// ends as an ECU's key does): each is offered, under an entry of its own,
// and the chosen one is binned from its own job only.
void TestBasic2DChart::keysReadingAlikeBinApart()
{
    WorkDir wd;
    Basic2DChart chart;
    chart.onJobFinished(job({{"X", "0"}, {"Y", "0"}, {"Z (MSV70)", "0"}}, "J"), 0);
    chart.onJobFinished(job({{"Z", "0"}}, "J", "MSV70"), 0);
    QComboBox *cell = child<QComboBox>(chart, "cmbCell");
    QCOMPARE(items(cell), (QStringList{entry("X"), entry("Y"), entry("Z (MSV70)"), entry("Z")}));
    choose(chart, "cmbXResult", entry("X"));
    choose(chart, "cmbYResult", entry("Y"));
    cell->setCurrentIndex(3);
    QTest::mouseClick(child<QPushButton>(chart, "pushButton"), Qt::LeftButton);
    chart.onJobFinished(job({{"X", "5000"}, {"Y", "50"}, {"Z (MSV70)", "1"}}, "J"), 0);
    QCOMPARE(filled(lastTable(chart)), QStringList());
    chart.onJobFinished(job({{"Z", "2"}}, "J", "MSV70"), 0);
    QCOMPARE(filled(lastTable(chart)), QStringList{"5,5=2"});
}

// The keys "kelvo.ini" stored come into the boxes as their results are
// offered, but not into a box the user already picked in.
void TestBasic2DChart::storedKeysTakeOnlyBoxesNotChosenIn()
{
    WorkDir wd;
    wd.write("kelvo.ini", "[chart2D]\nlastXresult=PLX.RPM\nlastYresult=MW.TEMP (MSV70)\nlastZresult=PLX.RPM\n");
    Basic2DChart chart;
    QSignalSpy applied(&chart, &Basic2DChart::chartVarsUpdated);
    chart.onJobFinished(job({{"RPM", "1000"}, {"LOAD", "10"}, {"TEMP", "90"}}, "MW", "MSV70"), 0);
    QCOMPARE(applied.size(), 1);
    QComboBox *cell = child<QComboBox>(chart, "cmbCell");
    cell->setFocus();
    QTest::keyClick(cell, Qt::Key_Down);
    QCOMPARE(cell->currentText(), entry("LOAD", "MW"));
    chart.onJobFinished(job({{"RPM", "900"}}, "PLX"), 0);
    QCOMPARE(child<QComboBox>(chart, "cmbXResult")->currentText(), entry("RPM", "PLX"));
    QCOMPARE(child<QComboBox>(chart, "cmbYResult")->currentText(), entry("TEMP", "MW"));
    QCOMPARE(cell->currentText(), entry("LOAD", "MW"));
    // X came from "kelvo.ini": applied with the boxes as they show.
    QCOMPARE(applied.size(), 2);
    chart.onJobFinished(job({{"RPM", "5000"}, {"LOAD", "50"}, {"TEMP", "90"}}, "MW", "MSV70"), 0);
    chart.onJobFinished(job({{"RPM", "2000"}}, "PLX"), 0);
    QCOMPARE(filled(lastTable(chart)), QStringList{"9,2=50"});
}

void TestBasic2DChart::storedKeysSelectedAndWrittenOnClose()
{
    WorkDir wd;
    wd.write("kelvo.ini", "[chart2D]\nlastXresult=J.C\nlastYresult=J.A\nlastZresult=J.B\n");
    auto chart = std::make_unique<Basic2DChart>();
    chart->onJobFinished(job({{"A", "1"}, {"B", "1"}, {"C", "1"}}), 0);
    QCOMPARE(child<QComboBox>(*chart, "cmbXResult")->currentText(), entry("C"));
    QCOMPARE(child<QComboBox>(*chart, "cmbYResult")->currentText(), entry("A"));
    QCOMPARE(child<QComboBox>(*chart, "cmbCell")->currentText(), entry("B"));
    // The stored keys were applied: the next job sets a cell with them.
    chart->onJobFinished(job({{"A", "50"}, {"B", "9"}, {"C", "5000"}}), 0);
    QCOMPARE(filled(lastTable(*chart)), QStringList{"5,5=9"});

    choose(*chart, "cmbXResult", entry("A"));
    chart.reset();
    // Stored by their keys, as before the boxes showed titles.
    QSettings ini("kelvo.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("chart2D/lastXresult").toString(), QString("J.A"));
    QCOMPARE(ini.value("chart2D/lastYresult").toString(), QString("J.A"));
    QCOMPARE(ini.value("chart2D/lastZresult").toString(), QString("J.B"));

    // A chart that never saw a job writes nothing.
    QFile::remove("kelvo.ini");
    { Basic2DChart empty; }
    QVERIFY(!QFile::exists("kelvo.ini"));
}

void TestBasic2DChart::keysTellEcusApart()
{
    // Two ECUs run a job of one name; the chart takes X, Y and Z from the
    // ECU whose keys were chosen (stored here), never from the other.
    WorkDir wd;
    const QString mw = QStringLiteral("Measurement values.");
    wd.write("kelvo.ini", QStringLiteral("[chart2D]\nlastXresult=%1X (MSV70)\nlastYresult=%1Y (MSV70)\n"
                                         "lastZresult=%1Z (MSV70)\n")
                              .arg(mw)
                              .toUtf8());
    Basic2DChart chart;
    const char *name = "Measurement values";
    chart.onJobFinished(job({{"X", "0"}, {"Y", "0"}, {"Z", "0"}}, name, "MSV70"), 0);
    chart.onJobFinished(job({{"X", "5000"}, {"Y", "50"}, {"Z", "9"}, {"W", "1"}}, name, "D73N57C0"), 0);
    QComboBox *x = child<QComboBox>(chart, "cmbXResult");
    QCOMPARE(items(x), (QStringList{entry("X", "Measurement values (MSV70)"), entry("Y", "Measurement values (MSV70)"),
                                    entry("Z", "Measurement values (MSV70)"),
                                    entry("X", "Measurement values (D73N57C0)"),
                                    entry("Y", "Measurement values (D73N57C0)"),
                                    entry("Z", "Measurement values (D73N57C0)"), entry("W", "Measurement values")}));
    QCOMPARE(x->currentText(), entry("X", "Measurement values (MSV70)"));
    QCOMPARE(child<QComboBox>(chart, "cmbYResult")->currentText(), entry("Y", "Measurement values (MSV70)"));
    QCOMPARE(child<QComboBox>(chart, "cmbCell")->currentText(), entry("Z", "Measurement values (MSV70)"));

    chart.onJobFinished(job({{"X", "5000"}, {"Y", "50"}, {"Z", "9"}, {"W", "1"}}, name, "D73N57C0"), 0);
    QCOMPARE(filled(lastTable(chart)), QStringList());
    chart.onJobFinished(job({{"X", "1500"}, {"Y", "20"}, {"Z", "3"}}, name, "MSV70"), 0);
    QCOMPARE(filled(lastTable(chart)), QStringList{"2,1=3"});
}

void TestBasic2DChart::anotherKindEmptiesTheTables_data()
{
    QTest::addColumn<QString>("axis"); // the result that changes
    QTest::addColumn<QString>("name"); // the name its values come under then
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("cells"); // of the Last table at the end
    QTest::newRow("cell value given another function") << "Z" << "AUX_PRESSURE_2" << "degC" << QStringList{"1,1=3"};
    QTest::newRow("cell value given another unit") << "Z" << "AUX_TEMP_2" << "degF" << QStringList{"1,1=3"};
    QTest::newRow("X given another unit") << "X" << "X" << "km/h" << QStringList{"1,1=3"};
    QTest::newRow("Y given another function") << "Y" << "AUX_RPM_1" << "" << QStringList{"1,1=3"};
    QTest::newRow("no change") << "Z" << "AUX_TEMP_2" << "degC" << QStringList{"1,1=3", "5,5=3"};
}

void TestBasic2DChart::anotherKindEmptiesTheTables()
{
    // A source renames a result or changes its unit while the chart bins
    // it: the cells binned so far are of another result and go, on every
    // page, before the first new value is binned.
    QFETCH(QString, axis);
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QFETCH(QStringList, cells);
    WorkDir wd;
    Basic2DChart chart;
    prepare(chart, {"X", "Y", "Z"}, "X", "Y", "Z");
    auto send = [&chart](double x, double y, double z, const QString &changed, const QString &display,
                         const QString &unitText) {
        CJob j = PlotWindowFeed::makeJob("", "J", {{"X", 8, x}, {"Y", 8, y}, {"Z", 8, z}});
        j.results[1].displayName = "AUX_SPEED_1";
        j.results[2].displayName = "AUX_TEMP_2";
        j.results[2].unit = "degC";
        for (CJobResult &r : j.results) {
            if (r.name == changed.toStdString()) {
                r.displayName = display.toStdString();
                r.unit = unitText.toStdString();
            }
        }
        chart.onJobFinished(j, 0);
    };
    const QString z = "Z";
    send(5000, 50, 3, z, "AUX_TEMP_2", "degC");
    send(5000, 50, 3, z, "AUX_TEMP_2", "degC");
    QCOMPARE(filled(lastTable(chart)), QStringList{"5,5=3"});
    send(1000, 10, 3, axis, name, unit);
    send(1000, 10, 3, axis, name, unit);
    QCOMPARE(filled(lastTable(chart)), cells);
    const QString counts = cells.size() == 1 ? "1,1=2" : "1,1=2 5,5=2";
    QCOMPARE(filled(child<Basic2DChartTableView>(chart, "tableCount")).join(' '), counts);
}

void TestBasic2DChart::oddGridParametersEndCleanly_data()
{
    QTest::addColumn<QString>("cols");
    QTest::addColumn<QString>("xMin");
    QTest::addColumn<QString>("xMax");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("Cols 0") << "0" << "0" << "10000" << 1 << QStringList{};
    QTest::newRow("Cols abc") << "abc" << "0" << "10000" << 1 << QStringList{};
    QTest::newRow("Cols -3") << "-3" << "0" << "10000" << 1 << QStringList{};
    QTest::newRow("Cols 100000") << "100000" << "0" << "10000" << 1001 << QStringList{"5,500=3"};
    QTest::newRow("equal limits") << "10" << "5000" << "5000" << 11 << QStringList{};
    // Reversed limits mirror the grid: 5000 in column 5, 0 in column 10.
    QTest::newRow("limits reversed") << "10" << "10000" << "0" << 11 << QStringList{"5,5=3", "5,10=3"};
}

void TestBasic2DChart::oddGridParametersEndCleanly()
{
    QFETCH(QString, cols);
    QFETCH(QString, xMin);
    QFETCH(QString, xMax);
    QFETCH(int, columns);
    QFETCH(QStringList, cells);
    WorkDir wd;
    Basic2DChart chart;
    setText(chart, "txtCols", cols);
    setText(chart, "txtXMin", xMin);
    setText(chart, "txtXMax", xMax);
    prepare(chart, {"X", "Y", "Z"}, "X", "Y", "Z");
    QCOMPARE(lastTable(chart)->tableModel()->columnCount(), columns);
    QCOMPARE(chart.chartVariables().cols, columns - 1);
    for (const char *x : {"5000", "0", "10000", "-1e300", "1e300"})
        chart.onJobFinished(job({{"X", x}, {"Y", "50"}, {"Z", "3"}}), 0);
    // Only the sample at 5000 may show, and only where the grid has a cell
    // for it.
    QStringList shown = filled(lastTable(chart));
    shown.removeAll("5,0=3");
    shown.removeAll("5,1000=3");
    QCOMPARE(shown, cells);
}

void TestBasic2DChart::autoScaleFirstSampleAtZeroSetsNoCell()
{
    WorkDir wd;
    Basic2DChart chart;
    QTest::mouseClick(child<QCheckBox>(chart, "chkAutoScale"), Qt::LeftButton);
    prepare(chart, {"X", "Y", "Z"}, "X", "Y", "Z");
    QSignalSpy rows(&chart, &Basic2DChart::valueRowSet);
    chart.onJobFinished(job({{"X", "0"}, {"Y", "0"}, {"Z", "5"}}), 0);
    QCOMPARE(chart.chartVariables().xMax, 0.0);
    QCOMPARE(chart.chartVariables().yMax, 0.0);
    QCOMPARE(rows.size(), 0);
    QVERIFY(filled(lastTable(chart)).isEmpty());
    QVERIFY(filled(child<Basic2DChartTableView>(chart, "tableCount")).isEmpty());
    // The next sample widens the limits and finds its cell.
    chart.onJobFinished(job({{"X", "100"}, {"Y", "10"}, {"Z", "6"}}), 0);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(filled(lastTable(chart)), QStringList{"10,10=6"});
}

void TestBasic2DChart::threeDButtonsWithoutMainWindowOnlyLog()
{
    WorkDir wd;
    auto chart = std::make_unique<Basic2DChart>();
    chart->show();
    for (const char *button : {"btnChart3D", "btn3DLast", "btn3DAvg", "btn3DMin", "btn3DMax"})
        QTest::mouseClick(child<QPushButton>(*chart, button), Qt::LeftButton);
    for (QWidget *w : QApplication::allWidgets())
        QVERIFY(!w->inherits("Chart3D"));
}

void TestBasic2DChart::cellsKeepTheJobsNumber_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("cell");
    // As the runner fills them: a real's text to seven digits, a whole
    // number's in full.
    QTest::newRow("real 16777217") << 8 << "1.677722E+07" << 16777217.0 << "16777217";
    QTest::newRow("dword 4294966305") << 5 << "4294966305" << 4294966305.0 << "4294966305";
    QTest::newRow("long -16777217") << 4 << "-16777217" << -16777217.0 << "-16777217";
    QTest::newRow("whole beyond ten digits") << 8 << "1.234568E+10" << 12345678901.0 << "12345678901";
    QTest::newRow("a fraction keeps two decimals") << 8 << "1.677722E+07" << 16777217.25 << "16777217.25";
    QTest::newRow("small whole") << 2 << "300" << 300.0 << "300";
}

// A job's number reaches every page's cell as the job gave it, also where
// single precision has no room for it; the plot table shows the same.
void TestBasic2DChart::cellsKeepTheJobsNumber()
{
    QFETCH(int, format);
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(QString, cell);
    WorkDir wd;
    Basic2DChart chart;
    PlotWindowFeed::connect(&chart);
    const QByteArray z = text.toLatin1();
    auto sample = [&]() {
        return PlotWindowFeed::makeJob("MSV70", "J",
                                       {{"X", 8, 5000, "", "5.000000E+03"},
                                        {"Y", 2, 50, "", "50"},
                                        {"Z", format, value, "", z.constData()}});
    };
    PlotWindowFeed::send(sample());
    QTRY_COMPARE(child<QComboBox>(chart, "cmbCell")->count(), 3);
    choose(chart, "cmbXResult", entry("X"));
    choose(chart, "cmbYResult", entry("Y"));
    choose(chart, "cmbCell", entry("Z"));
    QTest::mouseClick(child<QPushButton>(chart, "pushButton"), Qt::LeftButton);
    // Twice into one cell: the average of the two is the value again.
    for (int n = 1; n <= 2; ++n) {
        PlotWindowFeed::send(sample());
        QTRY_COMPARE(filled(pages(chart).last()), QStringList{QString("5,5=%1").arg(n)});
        for (Basic2DChartTableView *page : pages(chart).mid(0, 4))
            QCOMPARE(filled(page), QStringList{"5,5=" + cell});
    }
    // The column is wide enough for the whole number: none is cut short.
    chart.resize(851, 763);
    chart.show();
    for (Basic2DChartTableView *page : pages(chart)) {
        const QModelIndex index = page->tableModel()->index(5, 5);
        QVERIFY2(page->columnWidth(5) >= page->sizeHintForIndex(index).width(),
                 qPrintable(page->objectName()));
    }
}

void TestBasic2DChart::switchedAxesClearTheCells_data()
{
    QTest::addColumn<QStringList>("axes"); // X, Y, Z chosen after the first samples
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("kept"); // the Last page after Apply
    QTest::newRow("X to another result") << QStringList{"W", "Y", "Z"} << "10" << QStringList{};
    QTest::newRow("Y to another result") << QStringList{"X", "W", "Z"} << "10" << QStringList{};
    QTest::newRow("Z to another result") << QStringList{"X", "Y", "W"} << "10" << QStringList{};
    QTest::newRow("X and Y swapped") << QStringList{"Y", "X", "Z"} << "10" << QStringList{};
    QTest::newRow("the same results") << QStringList{"X", "Y", "Z"} << "10" << QStringList{"2,1=7", "6,4=9"};
    // A new grid bins the cells of the same results anew.
    QTest::newRow("the same results, another grid")
        << QStringList{"X", "Y", "Z"} << "5" << QStringList{"1,1=7", "3,4=9"};
}

// With a fixed grid, the cells binned for X, Y and Z do not stay once an
// axis bins another result: they go from every page, and the next samples
// fill the table under the new names.
void TestBasic2DChart::switchedAxesClearTheCells()
{
    QFETCH(QStringList, axes);
    QFETCH(QString, rows);
    QFETCH(QStringList, kept);
    WorkDir wd;
    Basic2DChart chart;
    PlotWindowFeed::connect(&chart);
    auto sample = [](double x, double y, double z, double w) {
        return PlotWindowFeed::makeJob("MSV70", "J", {{"X", 8, x}, {"Y", 8, y}, {"Z", 8, z}, {"W", 8, w}});
    };
    PlotWindowFeed::send(sample(0, 0, 0, 0));
    QTRY_COMPARE(child<QComboBox>(chart, "cmbCell")->count(), 4);
    auto apply = [&](const QStringList &names) {
        choose(chart, "cmbXResult", entry(names[0]));
        choose(chart, "cmbYResult", entry(names[1]));
        choose(chart, "cmbCell", entry(names[2]));
        QTest::mouseClick(child<QPushButton>(chart, "pushButton"), Qt::LeftButton);
    };
    apply({"X", "Y", "Z"});
    PlotWindowFeed::send(sample(1500, 25, 7, 40));
    PlotWindowFeed::send(sample(4500, 65, 9, 80));
    QTRY_COMPARE(filled(lastTable(chart)), (QStringList{"2,1=7", "6,4=9"}));

    setText(chart, "txtRows", rows);
    apply(axes);
    QCOMPARE(filled(lastTable(chart)), kept);
    for (Basic2DChartTableView *page : pages(chart))
        QCOMPARE(filled(page).size(), kept.size());

    // The next sample is binned by the results the axes have now.
    PlotWindowFeed::send(sample(50, 35, 5, 60));
    auto valueOf = [](const QString &name) {
        return name == "X" ? 50 : name == "Y" ? 35 : name == "Z" ? 5 : 60;
    };
    int col = 0;
    int row = 0;
    QVERIFY(chart.chartVariables().cellOf(valueOf(axes[0]), valueOf(axes[1]), &col, &row));
    const QString cell = QString("%1,%2=%3").arg(row).arg(col).arg(valueOf(axes[2]));
    QTRY_VERIFY2(filled(lastTable(chart)).contains(cell), qPrintable(filled(lastTable(chart)).join(' ')));
    QCOMPARE(filled(lastTable(chart)).size(), kept.size() + 1);
}

void TestBasic2DChart::closedBoxKeepsTheTitleFirst_data()
{
    QTest::addColumn<int>("titleLength");
    QTest::addColumn<QString>("room"); // a text as wide as the box's room
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    const QString entry = "Engine speed - MW_SELECT_LESEN_NORM (MSV70)";
    QTest::newRow("room for all") << 12 << entry << entry << entry;
    QTest::newRow("the source cut in its middle, its ECU kept")
        << 12 << "Engine speed - MW_SELEC...(MSV70)" << "Engine speed - MW_" << "(MSV70)";
    QTest::newRow("too little of the source: cut at the end") << 12 << "Engine speed - MW_S" << "Engine speed - " << "…";
    QTest::newRow("the title cut at its end") << 12 << "Engine sp" << "Engin" << "…";
    QTest::newRow("no title known: cut at the end") << 0 << "Engine speed - MW_SELEC...(MSV70)" << "Engine speed - MW_"
                                                    << "…";
}

// The closed box's text where the entry does not fit: the title first, the
// source cut in its middle so that an ECU at its end shows, or the whole cut
// at its end where little of the source would show.
void TestBasic2DChart::closedBoxKeepsTheTitleFirst()
{
    QFETCH(int, titleLength);
    QFETCH(QString, room);
    QFETCH(QString, start);
    QFETCH(QString, end);
    const QFontMetrics metrics(QApplication::font());
    const int width = metrics.horizontalAdvance(room);
    const QString shown =
        ResultComboBox::elided("Engine speed - MW_SELECT_LESEN_NORM (MSV70)", titleLength, metrics, width);
    QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
    QVERIFY2(shown.startsWith(start), qPrintable(shown));
    QVERIFY2(shown.endsWith(end), qPrintable(shown));
}

QTEST_MAIN(TestBasic2DChart)
#include "tst_basic2dchart.moc"
