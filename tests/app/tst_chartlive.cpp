// The 2-D chart as a user meets it, in a copy of the demo directory: the
// petrol ECU's "Measurement values" run in simulation, the chart opens from
// the main window and takes their results first; then a wideband (an AEM
// or a PLX) streams on a pseudo-terminal, connected through External
// source. The chart offers the device's reading beside the ECU's, bins it
// over engine speed and coolant temperature once chosen, and keeps the
// choice and its cells when a second device brings more results. Its
// entries name each result by its title and source, tell apart the ones
// chosen, leave out byte data and raw text, and come back from "kelvo.ini".
#include "basic2dchart.h"
#include "chartboxes.h"
#include "lastsubwindow.h"
#include "basic2dcharttableview.h"
#include "demosession.h"
#include "extloggersetupwindow.h"
#include "mainwindow.h"
#include "mdiarea.h"
#include "plxstream.h"
#include "ptydevice.h"
#include "ptyresponder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>
#include <memory>

namespace {

// A wideband streaming a steady reading on a pseudo-terminal of its own.
struct Wideband
{
    QString device; // as External source lists it
    QString job;    // the job its readings come in
    QString cell;   // its reading as a cell shows it
};

const Wideband aem{"AEM Air/Fuel Ratio", "AEM_AFR", "14.70"};
const Wideband plx{"PLX Real-Time", "PLX_SERIAL_REALTIME", "1876.80"};

class Rig
{
public:
    // A PLX hub sends the frame given, or one engine speed.
    explicit Rig(const Wideband &kind, const QByteArray &plxFrame = QByteArray())
        : player(dev)
    {
        if (kind.job == aem.job)
            player.play("14.7\t1\r\n", 64, 40);
        else
            player.play(plxFrame.isEmpty() ? PlxStream::frame({{6, 0, 96}}) : plxFrame, 7, 40);
        player.start();
    }
    QString port() const { return dev.slavePath(); }

private:
    PtyDevice dev;
    PtyResponder player;
};

// External source, the device, its port, 9600 baud (PLX: 19200), Connect.
bool connectDevice(MainWindow &w, const Wideband &kind, const Rig &rig)
{
    w.findChild<QAction *>("actionExternal_source")->trigger();
    ExtLoggerSetupWindow *setup = lastSubWindowOf<ExtLoggerSetupWindow>(w);
    if (!setup)
        return false;
    auto *devices = setup->findChild<QComboBox *>("comboBox");
    devices->setCurrentIndex(devices->findText(kind.device));
    if (devices->currentText() != kind.device)
        return false;
    setup->findChild<QComboBox *>("cmbComPort")->setEditText(rig.port());
    auto *baud = setup->findChild<QComboBox *>("cmbBaudRate");
    baud->setCurrentIndex(baud->findText(kind.job == aem.job ? "9600" : "19200"));
    QTest::mouseClick(setup->findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    setup->parentWidget()->close();
    return true;
}

QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The item whose text starts with the start and ends with the end; -1
// when there is none.
int itemOf(const QComboBox *box, const QString &start, const QString &end = QString())
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).startsWith(start) && box->itemText(i).endsWith(end))
            return i;
    return -1;
}

// The texts of a table's filled cells.
QStringList cellTexts(Basic2DChartTableView *table)
{
    QStringList texts;
    QStandardItemModel *model = table->tableModel();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int col = 0; col < model->columnCount(); ++col)
            if (const QStandardItem *item = model->item(row, col); item && !item->text().isEmpty())
                texts << item->text();
    return texts;
}

} // namespace

class TestChartLive : public QObject
{
    Q_OBJECT
private slots:
    void deviceReadingBinnedOverEcuValues_data();
    void deviceReadingBinnedOverEcuValues();
    void entriesTellResultsApart();
};

void TestChartLive::deviceReadingBinnedOverEcuValues_data()
{
    QTest::addColumn<QString>("first");
    QTest::newRow("AEM, then PLX") << aem.device;
    QTest::newRow("PLX, then AEM") << plx.device;
}

void TestChartLive::deviceReadingBinnedOverEcuValues()
{
    QFETCH(QString, first);
    const Wideband chosen = first == aem.device ? aem : plx;
    const Wideband second = first == aem.device ? plx : aem;
    DemoSession demo(QStringLiteral(KELVO_SOURCE_DIR) + "/demo");
    QVERIFY(demo.isReady());
    MainWindow &w = demo.window();
    QVERIFY(demo.chooseJob("MSV70", "Measurement values"));
    QTRY_VERIFY(!w.plotWindows().isEmpty());

    w.findChild<QAction *>("actionChart2D")->trigger();
    Basic2DChart *chart = lastSubWindowOf<Basic2DChart>(w);
    QVERIFY(chart);
    auto *x = chart->findChild<QComboBox *>("cmbXResult");
    auto *y = chart->findChild<QComboBox *>("cmbYResult");
    auto *z = chart->findChild<QComboBox *>("cmbCell");
    // The ECU's job comes first: its thirteen measurement values, all of
    // one job.
    QTRY_VERIFY_WITH_TIMEOUT(z->count() >= 13, 20000);
    for (const QString &key : items(z))
        QVERIFY2(key.endsWith(" - MW_SELECT_LESEN_NORM"), qPrintable(key));

    Rig rig(chosen);
    QVERIFY(connectDevice(w, chosen, rig));
    const bool offered = QTest::qWaitFor([&] { return itemOf(z, QString(), " - " + chosen.job) >= 0; }, 30000);
    QVERIFY2(offered, qPrintable(items(z).join(", ")));
    for (const QComboBox *box : {x, y})
        QCOMPARE(items(box), items(z));

    // Air/fuel ratio (or the PLX's reading) over engine speed and coolant
    // temperature, the limits following the values.
    QTest::mouseClick(chart->findChild<QCheckBox *>("chkAutoScale"), Qt::LeftButton);
    x->setCurrentIndex(itemOf(x, "Engine speed - "));
    y->setCurrentIndex(itemOf(y, "Coolant temperature - "));
    z->setCurrentIndex(itemOf(z, QString(), " - " + chosen.job));
    QVERIFY(x->currentIndex() >= 0 && y->currentIndex() >= 0);
    const QStringList choice{x->currentText(), y->currentText(), z->currentText()};
    QSignalSpy binned(chart, &Basic2DChart::setValue);
    QTest::mouseClick(chart->findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    auto *last = chart->findChild<Basic2DChartTableView *>("tableView");
    QTRY_VERIFY_WITH_TIMEOUT(binned.size() >= 2, 30000);
    for (const QString &cell : cellTexts(last))
        QCOMPARE(cell, chosen.cell);

    // A second device: the boxes grow, the choice stays, the cells stay
    // and go on filling.
    Rig rig2(second);
    QVERIFY(connectDevice(w, second, rig2));
    QTRY_VERIFY_WITH_TIMEOUT(itemOf(z, QString(), " - " + second.job) >= 0, 30000);
    const int before = binned.size();
    QTRY_VERIFY_WITH_TIMEOUT(binned.size() >= before + 2, 30000);
    QCOMPARE((QStringList{x->currentText(), y->currentText(), z->currentText()}), choice);
    QVERIFY(!cellTexts(last).isEmpty());
    for (const QString &cell : cellTexts(last))
        QCOMPARE(cell, chosen.cell);
}

// MSV70's measurement values, a PLX hub's exhaust gas temperature and
// wideband, and an AEM: each entry reads as the result's title and its
// source, once; byte data and the AEM's raw line are not offered; the
// closed boxes tell the chosen entries apart, also narrowed; the open list
// shows its longest entry whole; the choice comes back from "kelvo.ini" in
// the form it is stored in.
void TestChartLive::entriesTellResultsApart()
{
    using namespace chartboxes;
    DemoSession demo(QStringLiteral(KELVO_SOURCE_DIR) + "/demo");
    QVERIFY(demo.isReady());
    MainWindow &w = demo.window();
    QVERIFY(demo.chooseJob("MSV70", "Measurement values"));
    QTRY_VERIFY(!w.plotWindows().isEmpty());
    w.findChild<QAction *>("actionChart2D")->trigger();
    QPointer<Basic2DChart> chart = lastSubWindowOf<Basic2DChart>(w);
    QVERIFY(chart);
    const QString mw = " - MW_SELECT_LESEN_NORM";
    const QStringList msv70{"Vehicle acceleration (filtered)" + mw,
                            "Vehicle speed" + mw,
                            "Engine speed" + mw,
                            "Coolant temperature" + mw,
                            "Air mass per cylinder" + mw,
                            "Boost actuator duty cycle" + mw,
                            "Boost pressure" + mw,
                            "Intake air temperature (catalyst model)" + mw,
                            "Lambda bank 1" + mw,
                            "Rail pressure peak" + mw,
                            "Main injection quantity" + mw,
                            "STAT_INJCRV_TIMI1ET_WERT" + mw,
                            "STAT_INJCRV_PHIMI1DES_WERT" + mw};
    QComboBox *x = box(chart, "cmbXResult");
    QTRY_COMPARE_WITH_TIMEOUT(entries(x), msv70, 20000);

    // An exhaust gas temperature and a wideband on one PLX hub; an AEM.
    Rig plxRig(plx, PlxStream::frame({{1, 0, 400}, {0, 0, 300}}));
    QVERIFY(connectDevice(w, plx, plxRig));
    Rig aemRig(aem);
    QVERIFY(connectDevice(w, aem, aemRig));
    const QString egt = "Exhaust gas temperature #0 - PLX_SERIAL_REALTIME";
    const QString wideband = "Wideband air/fuel #0 - PLX_SERIAL_REALTIME";
    const QString aemAfr = "Air/fuel ratio - AEM_AFR";
    const bool offered = QTest::qWaitFor([&] { return entries(x).size() == msv70.size() + 3; }, 30000);
    QVERIFY2(offered, qPrintable(entries(x).join(", ")));
    const QStringList all = entries(x);
    QCOMPARE(all.mid(0, msv70.size()), msv70);
    QCOMPARE(QSet<QString>(all.begin() + msv70.size(), all.end()), (QSet<QString>{egt, wideband, aemAfr}));
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), all.size());
    for (const char *name : {"cmbYResult", "cmbCell"})
        QCOMPARE(entries(box(chart, name)), all);

    x->setCurrentIndex(x->findText(egt));
    box(chart, "cmbYResult")->setCurrentIndex(all.indexOf(wideband));
    box(chart, "cmbCell")->setCurrentIndex(all.indexOf(aemAfr));
    QTest::mouseClick(chart->findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    const QStringList choice{egt, wideband, aemAfr};
    QCOMPARE(chosen(chart), choice);
    // The closed boxes show the chosen entries apart, each from the start
    // of its title, as wide as the window opens and narrowed to its least;
    // the tool tip has the whole entry.
    QWidget *sub = chart->parentWidget();
    for (int width : {sub->width(), 0}) {
        if (width == 0) {
            sub->resize(sub->minimumSizeHint().width(), sub->height());
            QTRY_VERIFY(x->width() < x->fontMetrics().horizontalAdvance(egt));
        }
        QStringList shown;
        for (const char *name : {"cmbXResult", "cmbYResult", "cmbCell"}) {
            ResultComboBox *b = entryBox(chart, name);
            QVERIFY(b);
            shown << b->shownText();
            QVERIFY2(shown.last().startsWith(b->currentText().left(12)), qPrintable(shown.last()));
            QCOMPARE(b->toolTip(), b->currentText());
        }
        QCOMPARE(QSet<QString>(shown.begin(), shown.end()).size(), 3);
    }

    // The open list: its longest entry whole.
    QString why;
    QVERIFY2(listShowsLongestWhole(x, &why), qPrintable(why));

    // Closed, the chart leaves the keys the results have always been
    // stored under; a new chart chooses the same entries by them.
    sub->close();
    QTRY_VERIFY(!chart);
    {
        QSettings ini("kelvo.ini", QSettings::IniFormat);
        QCOMPARE(ini.value("chart2D/lastXresult").toString(), QString("PLX_SERIAL_REALTIME.STAT_SENSOR_1_0"));
        QCOMPARE(ini.value("chart2D/lastYresult").toString(), QString("PLX_SERIAL_REALTIME.STAT_AFR_0"));
        QCOMPARE(ini.value("chart2D/lastZresult").toString(), QString("AEM_AFR.AEM_AFR_VALUE"));
    }
    w.findChild<QAction *>("actionChart2D")->trigger();
    chart = lastSubWindowOf<Basic2DChart>(w);
    QVERIFY(chart);
    QTRY_COMPARE_WITH_TIMEOUT(chosen(chart), choice, 30000);
}

QTEST_MAIN(TestChartLive)
#include "tst_chartlive.moc"
