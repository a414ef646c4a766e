/*
 * Tests the cursor read-out of a plot: finding the sample in force at a time, writing each curve's
 * value in a readable shade of its colour, laying many values out inside the canvas, and hiding
 * the read-out whenever the mouse is taken from the canvas. Each case builds a real PlotWidget,
 * adds curves with fixed points through curveWith, then asks its tracker for text at a plot
 * position or drives the mouse. The read-out's light box is #EEEEEE, so every expected colour is
 * derived from that background.
 */
#include "curvetracker.h"
#include "plottestjobs.h"
#include "plotwidget.h"
#include "readablecolour.h"
#include "readoutprobe.h"
#include "workdir.h"

#include <qwt_plot_canvas.h>
#include <qwt_plot_textlabel.h>
#include <qwt_series_data.h>

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

namespace {
// The colour a curve's value is written in on the read-out's light box.
QString readOutColour(const QColor &curve)
{
    // The background passed here must match the box colour that twoCurvesJoinedByBreak checks, or
    // every expected span colour would differ from what the tracker writes.
    return ReadableColour::on(curve, QColor("#EEEEEE")).name();
}

// Only the x stamps matter to upperSampleIndex, so every point gets y = 1.
QwtPointSeriesData series(const QVector<double> &xs)
{
    QVector<QPointF> points;
    for (double x : xs)
        points.append(QPointF(x, 1));
    return QwtPointSeriesData(points);
}

// The curve is looked up in curveMap by the same pair it was added with, then filled point by
// point in the given order, so callers must pass points sorted by x.
CustomQwtCurve *curveWith(PlotWidget &plot, const char *name, const QVector<QPointF> &points)
{
    CJobResultPair pair = plotPair(name);
    plot.addCurve(pair);
    CustomQwtCurve *curve = plot.curveMap().value(pair);
    for (const QPointF &p : points)
        curve->appendPoint(p.x(), p.y());
    return curve;
}
} // namespace

// Each slot with a _data partner runs once per row that the partner adds.
class TestCurveTracker : public QObject
{
    Q_OBJECT
private slots:
    void upperSampleIndex_data();
    void upperSampleIndex();
    void readOut_data();
    void readOut();
    void readOutIgnoresFactor();
    void twoCurvesJoinedByBreak();
    void layOutKeepsEveryValueInside_data();
    void layOutKeepsEveryValueInside();
    void readOutLeavesHoweverTheMouseLeft_data();
    void readOutLeavesHoweverTheMouseLeft();
};

// The expected index is that of the first sample whose x is strictly greater than the cursor, or
// -1 when there is none. For {0, 10, 20} at 10 that gives 2, and at 20 it gives -1. With equal
// stamps {0, 10, 10, 20} at 10, both 10s are skipped and the result is 3.
void TestCurveTracker::upperSampleIndex_data()
{
    QTest::addColumn<QVector<double>>("xs");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("index");
    const QVector<double> three{0, 10, 20};
    QTest::newRow("empty") << QVector<double>() << 5.0 << -1;
    QTest::newRow("before all") << three << -1.0 << 0;
    QTest::newRow("on first") << three << 0.0 << 1;
    QTest::newRow("between") << three << 5.0 << 1;
    QTest::newRow("on middle") << three << 10.0 << 2;
    QTest::newRow("on last") << three << 20.0 << -1;
    QTest::newRow("after last") << three << 25.0 << -1;
    QTest::newRow("equal stamps") << QVector<double>{0, 10, 10, 20} << 10.0 << 3;
    QTest::newRow("equal stamps before") << QVector<double>{0, 10, 10, 20} << 9.0 << 1;
    QVector<double> many;
    // 100001 samples 2 apart; the first one above 77777 is 77778, which is index 38889.
    for (int i = 0; i < 100001; ++i)
        many.append(i * 2.0);
    QTest::newRow("long") << many << 77777.0 << 38889;
}

void TestCurveTracker::upperSampleIndex()
{
    QFETCH(QVector<double>, xs);
    QFETCH(double, x);
    QFETCH(int, index);
    QCOMPARE(CurveTracker::upperSampleIndex(series(xs), x), index);
}

void TestCurveTracker::readOut_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("value");
    // The reading in force at the cursor's time: the last sample at or
    // before it, never a point on the line between two.
    const QVector<QPointF> line{{1000, 10}, {2000, 20}, {3000, 40}};
    QTest::newRow("between two samples") << line << 1500.0 << "10";
    QTest::newRow("close before the next sample") << line << 1999.0 << "10";
    QTest::newRow("second segment") << line << 2500.0 << "20";
    QTest::newRow("on the first point") << line << 1000.0 << "10";
    QTest::newRow("on a middle point") << line << 2000.0 << "20";
    QTest::newRow("on last point") << line << 3000.0 << "40";
    // Before the first point, and after the last point, no sample is in force, so the text is
    // empty.
    QTest::newRow("before the first point") << line << 500.0 << "";
    QTest::newRow("beyond the curve") << line << 3500.0 << "";
    QTest::newRow("one point, on it") << QVector<QPointF>{{1000, 10}} << 1000.0 << "10";
    QTest::newRow("one point, past it") << QVector<QPointF>{{1000, 10}} << 1500.0 << "";
    QTest::newRow("all zero") << QVector<QPointF>{{1000, 0}, {2000, 0}} << 1500.0 << "0";
    QTest::newRow("all alike") << QVector<QPointF>{{1000, 419}, {2000, 419}, {3000, 420}} << 2500.0 << "419";
    QTest::newRow("negative") << QVector<QPointF>{{1000, -3.5}, {2000, -1.5}} << 1500.0 << "-3.5";
    // With two samples at 2000, the later one (25) wins, because the search passes every stamp
    // equal to the cursor.
    QTest::newRow("equal stamps at the end") << QVector<QPointF>{{1000, 10}, {2000, 20}, {2000, 25}} << 2000.0 << "25";
    QTest::newRow("equal stamps inside")
        << QVector<QPointF>{{1000, 10}, {2000, 20}, {2000, 25}, {3000, 35}} << 2000.0 << "25";
    QTest::newRow("past equal stamps")
        << QVector<QPointF>{{1000, 10}, {2000, 20}, {2000, 25}, {3000, 35}} << 2500.0 << "25";
    // Every digit before the point of a large value, and one after it;
    // six significant digits for the rest.
    QTest::newRow("whole number of 8 digits")
        << QVector<QPointF>{{1000, 16777217}, {2000, 16777217}} << 1500.0 << "16777217";
    QTest::newRow("negative whole number")
        << QVector<QPointF>{{1000, -16777217}, {2000, -16777217}} << 1500.0 << "-16777217";
    QTest::newRow("between two large values")
        << QVector<QPointF>{{1000, 16777216}, {2000, 16777218}} << 1500.0 << "16777216";
    QTest::newRow("6 digits and a fraction")
        << QVector<QPointF>{{1000, 123456.7}, {2000, 123456.7}} << 1500.0 << "123456.7";
    // A double cannot hold 12345678901234567 exactly; the nearest double is 12345678901234568, and
    // every digit of that is shown.
    QTest::newRow("17 digits") << QVector<QPointF>{{1000, 12345678901234567.0}, {2000, 12345678901234567.0}}
                               << 1500.0 << "12345678901234568";
    // 1234.5678 rounded to six significant digits is 1234.57; 0.000123456789 becomes 0.000123457.
    QTest::newRow("ordinary value") << QVector<QPointF>{{1000, 1234.5678}, {2000, 1234.5678}} << 1500.0 << "1234.57";
    QTest::newRow("small value") << QVector<QPointF>{{1000, 0.000123456789}, {2000, 0.000123456789}} << 1500.0
                                 << "0.000123457";
}

void TestCurveTracker::readOut()
{
    QFETCH(QVector<QPointF>, points);
    QFETCH(double, x);
    QFETCH(QString, value);
    // Declared before the plot, so it is destroyed after the plot.
    WorkDir wd;
    PlotWidget plot(nullptr, false);
    CustomQwtCurve *curve = curveWith(plot, "R", points);
    const QString info = plot.tracker()->curveInfoAt(curve, QPointF(x, 0));
    // An empty expected value means no reading at all: the text is a null string and sampleInForce
    // returns -1, not an empty span.
    if (value.isEmpty()) {
        QCOMPARE(info, QString());
        QCOMPARE(CurveTracker::sampleInForce(*curve->data(), x), -1);
    } else {
        // The first curve added is expected in red's readable shade; the span is left open, with
        // the value following directly.
        QCOMPARE(info, QStringLiteral("<span style=font-weight:bold;color:%1;font-size:16px;"
                                      "font-family:Courier New>")
                               .arg(readOutColour(Qt::red))
                           + value);
    }
}

void TestCurveTracker::readOutIgnoresFactor()
{
    WorkDir wd;
    PlotWidget plot(nullptr, false);
    CustomQwtCurve *curve = curveWith(plot, "R", {{1000, 10}, {2000, 20}});
    // The factor changes only the drawn y; the read-out still shows the raw 10 in force at 1500.
    curve->curveData()->setFactorY(5);
    QVERIFY(plot.tracker()->curveInfoAt(curve, QPointF(1500, 0)).endsWith(">10"));
}

void TestCurveTracker::twoCurvesJoinedByBreak()
{
    WorkDir wd;
    PlotWidget plot(nullptr, false);
    // At 1500, A and B each have a sample in force (1 and 100), while C's only point at 1000 lies
    // behind the cursor with no later sample, so C adds nothing and the two spans are joined by a
    // single <br>.
    curveWith(plot, "A", {{1000, 1}, {2000, 3}});
    curveWith(plot, "B", {{1000, 100}, {2000, 300}});
    curveWith(plot, "C", {{1000, 7}});
    const QwtText text = plot.tracker()->trackerTextF(QPointF(1500, 0));
    QCOMPARE(text.text(), QStringLiteral("<span style=font-weight:bold;color:%1;font-size:16px;"
                                         "font-family:Courier New>1<br>"
                                         "<span style=font-weight:bold;color:%2;font-size:16px;"
                                         "font-family:Courier New>100")
                              .arg(readOutColour(Qt::red), readOutColour(Qt::green)));
    QCOMPARE(text.backgroundBrush().color(), QColor("#EEEEEE"));
    // Each value in a shade of its curve's colour that reads on the box.
    for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::yellow)}) {
        // Each shade must reach a contrast of at least 4.5 against the box and keep its curve's
        // hue, so only the lightness is changed.
        QVERIFY(ReadableColour::contrast(QColor(readOutColour(c)), QColor("#EEEEEE")) >= 4.5);
        QCOMPARE(QColor(readOutColour(c)).hue(), c.hue());
    }
    // Hiding B leaves one value, so no break; at 5000 every curve is past its last point and the
    // text is empty.
    plot.showCurve(plot.curveAt(1), false);
    QVERIFY(!plot.tracker()->trackerTextF(QPointF(1500, 0)).text().contains("<br>"));
    QCOMPARE(plot.tracker()->trackerTextF(QPointF(5000, 0)).text(), QString());
}

// Many values go into columns, in a smaller font where needed: every value
// stays inside the area, and a box that fits in the largest font keeps it.
void TestCurveTracker::layOutKeepsEveryValueInside_data()
{
    // A pixels or columns value of -1 skips the exact check; for columns it instead requires more
    // than one distinct cell left edge.
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("columns");
    QTest::newRow("one value") << 1 << QSize(600, 300) << 16 << 1;
    QTest::newRow("two values") << 2 << QSize(600, 300) << 16 << 1;
    QTest::newRow("18 in a tall canvas") << 18 << QSize(600, 420) << 16 << 1;
    QTest::newRow("18 in a log viewer's canvas") << 18 << QSize(700, 120) << 16 << -1;
    QTest::newRow("18 in a narrow low canvas") << 18 << QSize(260, 70) << -1 << -1;
    QTest::newRow("40 values") << 40 << QSize(900, 150) << -1 << -1;
}

void TestCurveTracker::layOutKeepsEveryValueInside()
{
    QFETCH(int, count);
    QFETCH(QSize, area);
    QFETCH(int, pixels);
    QFETCH(int, columns);
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << QString::number(1000.0 + i * 111.111, 'g', 6);
    // The room starts at (5, 5) rather than the origin, so the box must be anchored at the room's
    // own corner.
    const QRect room(QPoint(5, 5), area);
    const CurveTracker::Layout layout = CurveTracker::layOut(texts, room);
    QCOMPARE(layout.cells.size(), count);
    QVERIFY2(room.contains(layout.box), qPrintable(QString("%1x%2").arg(layout.box.width()).arg(layout.box.height())));
    QCOMPARE(layout.box.topLeft(), room.topLeft());
    QSet<int> lefts;
    const QFontMetrics fm(layout.font);
    for (int i = 0; i < count; ++i) {
        const QRect cell = layout.cells[i];
        QVERIFY2(layout.box.contains(cell), qPrintable(texts[i]));
        // Each cell must be at least as wide as its text in the chosen font, or the value would be
        // clipped.
        QVERIFY(cell.width() >= fm.horizontalAdvance(texts[i]));
        // Every pair of cells is compared, so no two values overlap.
        for (int j = 0; j < i; ++j)
            QVERIFY2(!cell.intersects(layout.cells[j]), qPrintable(texts[i] + " over " + texts[j]));
        lefts << cell.left();
    }
    QVERIFY(layout.font.pixelSize() >= CurveTracker::MinFontPixels);
    QVERIFY(layout.font.pixelSize() <= CurveTracker::FontPixels);
    QVERIFY(layout.font.bold());
    if (pixels > 0)
        QCOMPARE(layout.font.pixelSize(), pixels);
    if (columns > 0)
        QCOMPARE(lefts.size(), columns);
    else
        QVERIFY(lefts.size() > 1);
    // In the values' order, each column filled from the top.
    for (int i = 1; i < count; ++i)
        QVERIFY(layout.cells[i].left() > layout.cells[i - 1].left() || layout.cells[i].top() > layout.cells[i - 1].top());
}

void TestCurveTracker::readOutLeavesHoweverTheMouseLeft_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("another window raised over the plot") << "raised";
    QTest::newRow("the plot's window minimised") << "minimised";
    QTest::newRow("the mouse grabbed by another widget") << "grabbed";
    QTest::newRow("a modal dialog") << "modal";
}

// A plot in the MDI area beside another window, the mouse resting on its
// canvas: whatever takes the mouse from it, the line and the read-out go,
// and come back when the mouse moves on the canvas again.
void TestCurveTracker::readOutLeavesHoweverTheMouseLeft()
{
    QFETCH(QString, route);
    WorkDir wd;
    QMdiArea area;
    area.resize(800, 600);
    auto *other = new QWidget;
    QMdiSubWindow *otherWindow = area.addSubWindow(other);
    // Both sub-windows get the same geometry, and the plot's window is added last, so it lies on
    // top of the other and is the active one.
    otherWindow->setGeometry(0, 0, 600, 450);
    auto *plot = new PlotWidget(nullptr, false);
    curveWith(*plot, "R", {{1000, 10}, {2000, 20}, {3000, 40}});
    QMdiSubWindow *plotWindow = area.addSubWindow(plot);
    plotWindow->setGeometry(0, 0, 600, 450);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    // The replot fixes the scale maps before the probe turns a time into a canvas position.
    plot->replot();
    ReadOutProbe::moveTo(plot, 1500);
    // QTRY_ is needed because the read-out follows the mouse through queued events, not at once.
    QTRY_COMPARE(ReadOutProbe::values(plot), QStringList{"10"});
    QVERIFY(ReadOutProbe::cursorLineShown(plot));

    QDialog dialog(&area);
    if (route == "raised") {
        area.setActiveSubWindow(otherWindow);
    } else if (route == "minimised") {
        plotWindow->showMinimized();
    } else if (route == "grabbed") {
        other->grabMouse();
    } else {
        dialog.setModal(true);
        // The modal dialog is placed at the canvas's top-left corner on screen.
        dialog.setGeometry(QRect(plot->canvas()->mapToGlobal(QPoint(0, 0)), QSize(300, 200)));
        dialog.show();
    }
    // Whichever route took the mouse away, both the read-out and the cursor line must be gone.
    QTRY_COMPARE(ReadOutProbe::values(plot), QStringList());
    QVERIFY(!ReadOutProbe::cursorLineShown(plot));
    // The grab is released first, otherwise the plot could never get the mouse back.
    if (route == "grabbed")
        other->releaseMouse();
    dialog.hide();
    area.setActiveSubWindow(plotWindow);
    // After a minimise, showNormal is followed by setting the geometry again, so the canvas is
    // back where the probe expects it.
    plotWindow->showNormal();
    plotWindow->setGeometry(0, 0, 600, 450);
    QTRY_VERIFY(plot->canvas()->isVisible());
    // At 2500 the sample in force is (2000, 20), which proves the read-out tracks the mouse again
    // rather than showing a stale value.
    ReadOutProbe::moveTo(plot, 2500);
    QTRY_COMPARE(ReadOutProbe::values(plot), QStringList{"20"});
}

QTEST_MAIN(TestCurveTracker)
#include "tst_curvetracker.moc"
