// The 2-D chart as a user meets it, in a copy of the demo directory: the
// petrol ECU's "Measurement values" run in simulation, the chart opens from
// the main window and takes their results first; then a wideband (an AEM
// or a PLX) streams on a pseudo-terminal, connected through External
// source. The chart offers the device's reading beside the ECU's, bins it
// over engine speed and coolant temperature once chosen, and keeps the
// choice and its cells when a second device brings more results.
#include "basic2dchart.h"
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
#include <QPushButton>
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
    explicit Rig(const Wideband &kind)
        : player(dev)
    {
        if (kind.job == aem.job)
            player.play("14.7\t1\r\n", 64, 40);
        else
            player.play(PlxStream::frame({{6, 0, 96}}), 7, 40);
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

// The item whose text starts with the start and holds the part; -1 when
// there is none.
int itemOf(const QComboBox *box, const QString &start, const QString &part = QString())
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).startsWith(start) && box->itemText(i).contains(part, Qt::CaseInsensitive))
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
    // The ECU's job comes first: its thirteen measurement values (and its
    // byte data), all of one job.
    QTRY_VERIFY_WITH_TIMEOUT(z->count() >= 13, 20000);
    for (const QString &key : items(z))
        QVERIFY2(key.endsWith(" (MSV70)"), qPrintable(key));

    Rig rig(chosen);
    QVERIFY(connectDevice(w, chosen, rig));
    const bool offered = QTest::qWaitFor([&] { return itemOf(z, chosen.job + ".") >= 0; }, 30000);
    QVERIFY2(offered, qPrintable(items(z).join(", ")));
    for (const QComboBox *box : {x, y})
        QCOMPARE(items(box), items(z));

    // Air/fuel ratio (or the PLX's reading) over engine speed and coolant
    // temperature, the limits following the values.
    QTest::mouseClick(chart->findChild<QCheckBox *>("chkAutoScale"), Qt::LeftButton);
    x->setCurrentIndex(itemOf(x, QString(), "ENG_NAVRG"));
    y->setCurrentIndex(itemOf(y, QString(), "CTSCD_TCLNT"));
    z->setCurrentIndex(itemOf(z, chosen.job + "."));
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
    QTRY_VERIFY_WITH_TIMEOUT(itemOf(z, second.job + ".") >= 0, 30000);
    const int before = binned.size();
    QTRY_VERIFY_WITH_TIMEOUT(binned.size() >= before + 2, 30000);
    QCOMPARE((QStringList{x->currentText(), y->currentText(), z->currentText()}), choice);
    QVERIFY(!cellTexts(last).isEmpty());
    for (const QString &cell : cellTexts(last))
        QCOMPARE(cell, chosen.cell);
}

QTEST_MAIN(TestChartLive)
#include "tst_chartlive.moc"
