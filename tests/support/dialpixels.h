#pragma once
// What a dial's readout and a gauge label read as, from their pixels: the
// checks that a figure reads as its value (its decimal point a blob of its
// own) and that a label cut short does not read as another name.
#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class BasicGauge;
class MyLabel;

namespace DialPixels {

// The connected areas of pixels in the colour itself (not antialiased
// edges) in a part of a picture; `pixels` gets how many there are.
QList<QRect> inkBlobs(const QImage &image, const QRect &part, const QColor &ink, int *pixels = nullptr);

// What is wrong with a dial's readout as drawn, or nothing: its figure is
// the value (fewer digits after the point only where the dial is small: the
// same value, rounded), and a point in it is a square blob of the digits'
// colour of its own, standing at the digits' foot between digits. The
// 7-segment font's own point, a grey pixel on a small dial, is none.
QString readoutProblem(BasicGauge *gauge, const QColor &ink, const QString &name);

// A label's text must not read as another name: drawn, it must differ from
// each of its own beginnings cut at a space that fit the label whole
// ("Vehicle acceleration (filtered)" from "Vehicle acceleration").
QString labelProblem(MyLabel *label);

// Where a figure's digits are in a part of a picture: every area of pixels
// in the colour itself united (a 7-segment digit is several). Its height is
// that of the digits as a user sees them.
QRect figureInk(const QImage &image, const QRect &part, const QColor &ink);

QString describe(const QRect &r);

} // namespace DialPixels
