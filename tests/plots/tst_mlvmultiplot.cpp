// The shared-cursor sample plot: one cursor position read out on both
// plots at once with every move, gone from both when the mouse leaves, and
// torn down cleanly although the lower curves read the upper curves' points.
#include "contextmenudriver.h"
#include "curvetracker.h"
#include "customqwtcurve.h"
#include "curvepicker2.h"
#include "mlvmultiplot.h"
#include "readablecolour.h"

#include <qwt_picker.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_map.h>

#include <QMenu>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {
// What a read-out box shows: each value with the colour it is written in;
// empty while no box is shown.
QStringList readOut(CurveTracker *tracker)
{
    QStringList shown;
    for (const CurveTracker::Value &v : tracker->readOutValues())
        shown << v.text + " " + v.colour.name();
    return shown;
}

// Where time x and value y of the upper plot lie on the form.
QPoint formPoint(MLVMultiPlot &w, double x, double y)
{
    QwtPlot *plot = w.upperPlot();
    const QPoint onCanvas(qRound(plot->canvasMap(QwtPlot::xBottom).transform(x)),
                          qRound(plot->canvasMap(QwtPlot::yLeft).transform(y)));
    return plot->canvas()->mapTo(&w, onCanvas);
}

// A curve's colour as the read-out writes it: a shade that reads on its box.
QString shade(const char *colour)
{
    return ReadableColour::on(QColor(colour), CurveTracker::readOutBackground()).name();
}

QString value(const char *text, const char *colour)
{
    return QString(text) + " " + shade(colour);
}

// Curve 1 (and 3) at the time a form point maps to, as the read-out writes
// it: the point in force then, one of (1, 2), (2, 3), (3, 4) and (4, 5).
QString firstCurveAt(MLVMultiPlot &w, const QPoint &p, const char *colour)
{
    const double x = w.toPlotPosition(p).x();
    return value(qPrintable(QString("%1").arg(std::floor(x) + 1, 0, 'g')), colour);
}

} // namespace

class TestMLVMultiPlot : public QObject
{
    Q_OBJECT
private slots:
    void sampleCurves();
    void positionMapsThroughTheCanvas_data();
    void positionMapsThroughTheCanvas();
    void readOutOfBothPlots();
    void nothingLeftOfTheFirstPoint();
    void everyMoveShowsAtOnce();
    void readOutsLeaveWithTheCursor();
    void readOutsLeaveWhenAMenuTakesTheMouse();
    void pickerMovesReachBothPlots();
    void mouseOverAPlotMovesTheCursor();
    void openMoveClose();
    void pickerTwoOnlyLogs();
};

void TestMLVMultiPlot::sampleCurves()
{
    MLVMultiPlot w;
    QCOMPARE(w.size(), QSize(745, 415));
    QCOMPARE(w.windowTitle(), QString("Form"));
    const QwtPlotItemList upper = w.upperPlot()->itemList(QwtPlotItem::Rtti_PlotCurve);
    const QwtPlotItemList lower = w.lowerPlot()->itemList(QwtPlotItem::Rtti_PlotCurve);
    QCOMPARE(upper.size(), 2);
    QCOMPARE(lower.size(), 2);
    auto *first = static_cast<CustomQwtCurve *>(upper[0]);
    auto *third = static_cast<CustomQwtCurve *>(lower[0]);
    QCOMPARE(first->pen().color(), QColor(Qt::red));
    QCOMPARE(static_cast<CustomQwtCurve *>(upper[1])->pen().color(), QColor(Qt::yellow));
    QCOMPARE(first->dataSize(), size_t(4));
    QCOMPARE(static_cast<CustomQwtCurve *>(upper[1])->dataSize(), size_t(3));
    // The lower curves show the very same points.
    QCOMPARE(third->curveData(), first->curveData());
    QCOMPARE(third->sample(3), QPointF(4, 5));
    QCOMPARE(static_cast<CustomQwtCurve *>(lower[1])->sample(2), QPointF(5, 7));
}

void TestMLVMultiPlot::positionMapsThroughTheCanvas_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::newRow("middle") << 2.5 << 3.5;
    QTest::newRow("low") << 1.2 << 0.5;
    QTest::newRow("high") << 4.8 << 6.5;
}

void TestMLVMultiPlot::positionMapsThroughTheCanvas()
{
    QFETCH(double, x);
    QFETCH(double, y);
    MLVMultiPlot w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPointF pos = w.toPlotPosition(formPoint(w, x, y));
    // Within a pixel's worth of the scales: the x axis below the canvas no
    // longer shifts the value.
    const double xPixel = w.upperPlot()->canvasMap(QwtPlot::xBottom).sDist()
        / w.upperPlot()->canvasMap(QwtPlot::xBottom).pDist();
    const double yPixel = w.upperPlot()->canvasMap(QwtPlot::yLeft).sDist()
        / w.upperPlot()->canvasMap(QwtPlot::yLeft).pDist();
    QVERIFY2(qAbs(pos.x() - x) <= qAbs(xPixel), qPrintable(QString::number(pos.x())));
    QVERIFY2(qAbs(pos.y() - y) <= qAbs(yPixel), qPrintable(QString::number(pos.y())));
}

void TestMLVMultiPlot::readOutOfBothPlots()
{
    MLVMultiPlot w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The points in force at 2.5: (2, 3) and (1, 0), not the lines' 3.5 and 1.
    w.upperTracker()->onSelected(QPointF(2.5, 3));
    QCOMPARE(readOut(w.upperTracker()), QStringList({value("3", "#ff0000"), value("0", "#ffff00")}));
    w.lowerTracker()->onSelected(QPointF(2.5, 3));
    QCOMPARE(readOut(w.lowerTracker()), QStringList({value("3", "#000000"), value("0", "#000000")}));
}

void TestMLVMultiPlot::nothingLeftOfTheFirstPoint()
{
    MLVMultiPlot w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.onMoved(formPoint(w, 2.5, 3));
    QVERIFY(!readOut(w.upperTracker()).isEmpty());
    QVERIFY(!readOut(w.lowerTracker()).isEmpty());
    w.onMoved(formPoint(w, 0.5, 3));
    QVERIFY(readOut(w.upperTracker()).isEmpty());
    QVERIFY(readOut(w.lowerTracker()).isEmpty());
    // Right of curve 1's last point only curve 2 is read out.
    w.upperTracker()->onSelected(QPointF(4.5, 3));
    QCOMPARE(readOut(w.upperTracker()), QStringList{value("2", "#ffff00")});
}

// Two moves in quick succession: each read-out shows the second place at
// once, not the first one until a timer lets the next through.
void TestMLVMultiPlot::everyMoveShowsAtOnce()
{
    MLVMultiPlot w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint first = formPoint(w, 2.0, 3);
    const QPoint second = formPoint(w, 3.5, 3);
    w.onMoved(first);
    QCOMPARE(readOut(w.upperTracker()).value(0), firstCurveAt(w, first, "#ff0000"));
    w.onMoved(second);
    QCOMPARE(readOut(w.upperTracker()).value(0), firstCurveAt(w, second, "#ff0000"));
    QCOMPARE(readOut(w.lowerTracker()).value(0), firstCurveAt(w, second, "#000000"));
}

void TestMLVMultiPlot::pickerMovesReachBothPlots()
{
    MLVMultiPlot w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The form's picker announces the move in form coordinates.
    const QPoint p = formPoint(w, 2.5, 3);
    emit w.picker()->moved(p);
    QCOMPARE(readOut(w.upperTracker()).value(0), firstCurveAt(w, p, "#ff0000"));
    QCOMPARE(readOut(w.lowerTracker()).value(0), firstCurveAt(w, p, "#000000"));
}

// The mouse over the form, then off it: both read-outs go.
void TestMLVMultiPlot::readOutsLeaveWithTheCursor()
{
    MLVMultiPlot w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget *canvas = w.upperPlot()->canvas();
    const QPoint at = canvas->mapFrom(&w, formPoint(w, 2.5, 3));
    QTest::mouseMove(canvas, at + QPoint(1, 0));
    QTest::mouseMove(canvas, at);
    QTRY_VERIFY(!readOut(w.upperTracker()).isEmpty() && !readOut(w.lowerTracker()).isEmpty());
    QTest::mouseMove(&w, QPoint(-50, -50));
    QTRY_VERIFY(readOut(w.upperTracker()).isEmpty() && readOut(w.lowerTracker()).isEmpty());
}

// A menu opened from the keyboard while the mouse rests on the form (as the
// main window's menus open): the mouse goes onto it and on to another
// window. The line and both read-outs go with the menu's opening, although
// the form never heard the mouse leave, and stay gone.
void TestMLVMultiPlot::readOutsLeaveWhenAMenuTakesTheMouse()
{
    MLVMultiPlot w;
    w.move(0, 0);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget other;
    other.setGeometry(QRect(w.frameGeometry().bottomLeft() + QPoint(0, 40), QSize(300, 200)));
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QWidget *canvas = w.upperPlot()->canvas();
    const QPoint at = canvas->mapFrom(&w, formPoint(w, 2.5, 3));
    QTest::mouseMove(canvas, at + QPoint(1, 0));
    QTest::mouseMove(canvas, at);
    QTRY_VERIFY(!readOut(w.upperTracker()).isEmpty() && !readOut(w.lowerTracker()).isEmpty());
    auto lineShown = [&w] {
        for (QWidget *overlay : w.findChildren<QWidget *>("PickerRubberBand"))
            if (overlay->isVisible())
                return true;
        return false;
    };
    QVERIFY(lineShown());

    QMenu menu;
    menu.addAction("Open CSV");
    menu.addAction("Exit");
    const ContextMenuDriver::Answer answer = ContextMenuDriver::answerMenu(
        [&] { menu.exec(other.mapToGlobal(QPoint(10, 10))); }, "Open CSV", false, [&] {
            return readOut(w.upperTracker()).isEmpty() && readOut(w.lowerTracker()).isEmpty() && !lineShown();
        });
    QVERIFY(answer.opened && answer.found);
    QTest::mouseMove(&other, other.rect().center());
    QTRY_VERIFY(readOut(w.upperTracker()).isEmpty() && readOut(w.lowerTracker()).isEmpty());
    QTest::qWait(400);
    QVERIFY(readOut(w.upperTracker()).isEmpty() && readOut(w.lowerTracker()).isEmpty());
    QVERIFY(!lineShown());
    QVERIFY2(answer.heldOpen, "the read-outs stayed while the menu was open");
}

void TestMLVMultiPlot::mouseOverAPlotMovesTheCursor()
{
    MLVMultiPlot w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy moved(w.picker(), qOverload<const QPoint &>(&QwtPicker::moved));
    // Moves without a button over the lower plot's canvas, as a mouse makes them.
    QWidget *canvas = w.lowerPlot()->canvas();
    const int y = canvas->height() / 2;
    for (int x = canvas->width() / 4; moved.count() < 2 && x < canvas->width(); x += 10)
        QTest::mouseMove(canvas, QPoint(x, y));
    QVERIFY(moved.count() >= 1);
    // The form's picker has the point in the form's own coordinates.
    const QPoint last = moved.last().first().toPoint();
    QCOMPARE(w.childAt(last), static_cast<QWidget *>(canvas));
}

void TestMLVMultiPlot::openMoveClose()
{
    for (int i = 0; i < 3; ++i) {
        auto w = std::make_unique<MLVMultiPlot>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->onMoved(formPoint(*w, 1.5 + i, 2));
        w->close();
        w.reset();
        QCoreApplication::processEvents();
    }
}

void TestMLVMultiPlot::pickerTwoOnlyLogs()
{
    QWidget host;
    CurvePicker2 picker(&host);
    QVERIFY(QMetaObject::invokeMethod(&picker, "onMoved", Q_ARG(QPoint, QPoint(1, 2))));
    QVERIFY(QMetaObject::invokeMethod(&picker, "onSelected", Q_ARG(QPolygon, QPolygon())));
}

QTEST_MAIN(TestMLVMultiPlot)
#include "tst_mlvmultiplot.moc"
