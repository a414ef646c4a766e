#pragma once
// What a time plot's read-out cursor shows, as the user meets it: the mouse
// moved onto the canvas (and off it) as a mouse moves, the values the box
// names and where each is drawn, and the box's own pixels on the canvas as
// it is painted now.
#include <QList>
#include <QRect>
#include <QStringList>

class QwtPlot;
class QWidget;

namespace ReadOutProbe {
// The values the box shows, in its order; empty while no box is shown.
QStringList values(QwtPlot *plot);
// Where each of them is drawn on the canvas.
QList<QRect> places(QwtPlot *plot);
// The canvas's pixels of the box's background fill: a shown box has
// hundreds, a canvas without one none.
int boxPixels(QwtPlot *plot);
// The rectangle those pixels cover on the canvas: the box, while one is shown.
QRect boxArea(QwtPlot *plot);
// Whether the cursor's line is on the canvas.
bool cursorLineShown(QwtPlot *plot);
// The mouse onto the canvas at the plot's time x, half way up; it stays
// there until moved again.
void moveTo(QwtPlot *plot, double x);
// The mouse onto another widget (off the canvas).
void moveOnto(QWidget *widget);
} // namespace ReadOutProbe
