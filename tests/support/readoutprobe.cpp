#include "readoutprobe.h"

#include <qwt_plot.h>
#include <qwt_scale_map.h>

#include <QGuiApplication>
#include <QImage>
#include <QVariant>
#include <QtTest>

namespace {
// The read-out cursor of the plot: the object on its canvas that says what
// its box shows.
QObject *tracker(QwtPlot *plot)
{
    for (QObject *o : plot->canvas()->findChildren<QObject *>()) {
        if (o->metaObject()->indexOfProperty("readOut") >= 0)
            return o;
    }
    return nullptr;
}
} // namespace

namespace ReadOutProbe {

QStringList values(QwtPlot *plot)
{
    QObject *t = tracker(plot);
    return t ? t->property("readOut").toStringList() : QStringList();
}

QList<QRect> places(QwtPlot *plot)
{
    QList<QRect> rects;
    QObject *t = tracker(plot);
    if (!t)
        return rects;
    for (const QVariant &v : t->property("readOutPlaces").toList())
        rects << v.toRect();
    return rects;
}

namespace {
// The canvas's pixels of the box's background, as painted now: each with
// its neighbours left and right of that colour too (a fill, not a blend at
// a curve's edge).
QList<QPoint> boxBackground(QwtPlot *plot)
{
    const QImage image = plot->canvas()->grab().toImage();
    const QRgb box = QColor(QStringLiteral("#EEEEEE")).rgb();
    auto isBox = [&](int x, int y) { return (image.pixel(x, y) | 0xff000000u) == box; };
    QList<QPoint> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 1; x + 1 < image.width(); ++x)
            if (isBox(x - 1, y) && isBox(x, y) && isBox(x + 1, y))
                found << QPoint(x, y);
    return found;
}
} // namespace

int boxPixels(QwtPlot *plot)
{
    return boxBackground(plot).size();
}

QRect boxArea(QwtPlot *plot)
{
    QRect area;
    for (const QPoint &p : boxBackground(plot))
        area |= QRect(p, QSize(1, 1));
    return area;
}

bool cursorLineShown(QwtPlot *plot)
{
    // The line is drawn on an overlay of the canvas that the picker shows
    // while its cursor is there.
    for (QWidget *overlay : plot->canvas()->findChildren<QWidget *>(QStringLiteral("PickerRubberBand"))) {
        if (overlay->isVisible())
            return true;
    }
    return false;
}

void moveTo(QwtPlot *plot, double x)
{
    QWidget *canvas = plot->canvas();
    // With no button held: a press that an earlier case left without its
    // release would keep the mouse grabbed, and no leave would come.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        if (QGuiApplication::mouseButtons() & b)
            QTest::mouseRelease(canvas->window(), b, Qt::NoModifier, QPoint(0, 0));
    }
    const QPoint at(qRound(plot->canvasMap(QwtPlot::xBottom).transform(x)), canvas->height() / 2);
    // A mouse comes onto the canvas and then moves on it.
    QTest::mouseMove(canvas, at + QPoint(1, 0));
    QTest::mouseMove(canvas, at);
}

void moveOnto(QWidget *widget)
{
    QTest::mouseMove(widget, widget->rect().center());
}

} // namespace ReadOutProbe
