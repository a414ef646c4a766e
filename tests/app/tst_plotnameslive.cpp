// Plot windows and the files they save as a user of the demo meets them:
// MSV70's and D73N57C0's "Measurement values", opened from the ECU list in
// simulation, are titled and their files named so that they tell apart.
#include "demosession.h"
#include "mainwindow.h"
#include "plotwindow.h"
#include "resulttablemodel.h"
#include "resulttableview.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

class TestPlotNamesLive : public QObject
{
    Q_OBJECT
private slots:
    void oneJobOnTwoEcusNamesTheEcu();
};

namespace {
// The files that came into the working directory since `before`, with the
// stamp of their saving ("yyyy-MM-dd-HHmmsszzz") taken out of their names.
QStringList unstampedNewFiles(const QStringList &before, const QString &pattern)
{
    static const QRegularExpression stamp("_?\\d{4}-\\d{2}-\\d{2}-\\d{9}_?");
    QStringList names;
    for (const QString &file : QDir().entryList({pattern}, QDir::Files, QDir::Name)) {
        if (before.contains(file))
            continue;
        QString name = file;
        const QRegularExpressionMatch m = stamp.match(name);
        if (m.hasMatch())
            name.remove(m.capturedStart(), m.capturedLength());
        names << name;
    }
    names.sort();
    return names;
}
} // namespace

// MSV70's and D73N57C0's "Measurement values" read alike: their windows are
// titled, and their screenshots and curve files named, with their ECU, so
// that neither the windows nor the files of F6 and F7 differ only by the
// stamp. A window of its own keeps its job's title.
void TestPlotNamesLive::oneJobOnTwoEcusNamesTheEcu()
{
    DemoSession demo(QStringLiteral(KELVO_SOURCE_DIR) + "/demo");
    QVERIFY(demo.isReady());
    MainWindow &w = demo.window();
    const QString title("Selected measurement values");
    PlotWindow *petrol = demo.openPlotWindow("MSV70", "Measurement values");
    QVERIFY(petrol);
    QCOMPARE(petrol->windowTitle(), title);
    PlotWindow *diesel = demo.openPlotWindow("D73N57C0", "Measurement values");
    QVERIFY(diesel);
    QCOMPARE(petrol->windowTitle(), title + " (MSV70)");
    QCOMPARE(diesel->windowTitle(), title + " (D73N57C0)");
    QCOMPARE(petrol->parentWidget()->windowTitle(), title + " (MSV70)");
    QCOMPARE(diesel->parentWidget()->windowTitle(), title + " (D73N57C0)");

    // Both plot the engine speed, a result of the same name.
    for (PlotWindow *plot : {petrol, diesel}) {
        ResultTableModel *model = plot->findChild<ResultTableView *>("tableView")->tableModel();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->userData(r, 0).value<CJobResult>().name == "STAT_ENG_NAVRG_WERT")
                model->setCellData(r, 0, Qt::Checked, Qt::CheckStateRole);
        QCOMPARE(plot->plotWidgets().keys(), QStringList{"STAT_ENG_NAVRG_WERT"});
    }
    const QStringList csvBefore = QDir().entryList({"*.csv"}, QDir::Files);
    const QStringList pngBefore = QDir().entryList({"*.png"}, QDir::Files);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F6);
    QCOMPARE(unstampedNewFiles(csvBefore, "*.csv"),
             (QStringList{title + " (D73N57C0)_STAT_ENG_NAVRG_WERT.csv", title + " (MSV70)_STAT_ENG_NAVRG_WERT.csv"}));
    QTest::keyClick(&w, Qt::Key_F7);
    QCOMPARE(unstampedNewFiles(pngBefore, "*.png"),
             (QStringList{title + " (D73N57C0).png", title + " (MSV70).png"}));

    // Alone again, the window reads as a single one does.
    diesel->parentWidget()->close();
    QTRY_COMPARE(w.plotWindows().size(), 1);
    QCOMPARE(petrol->windowTitle(), title);
    QCOMPARE(petrol->parentWidget()->windowTitle(), title);
}

QTEST_MAIN(TestPlotNamesLive)
#include "tst_plotnameslive.moc"
