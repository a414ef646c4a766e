/*
 * Reads a gauge's readout and a label from their drawn pixels. inkBlobs flood-fills 4-connected
 * areas of pixels close to an ink colour within a rectangle, and figureInk unites them into one
 * box. readoutProblem first compares the drawn text with the value, allowing only a rounded
 * shortening. It then looks for the decimal point: a small square blob at the digits' foot,
 * between digits. labelProblem redraws the label with each shorter beginning of its text and
 * reports one that draws the same. Both checks return an empty string when nothing is wrong.
 */
#include "dialpixels.h"

#include "basicgauge.h"
#include "mylabel.h"

#include <QPixmap>
#include <QStringList>
#include <QVector>

#include <cmath>

namespace {
// The summed channel distance must stay under 120: against ink (255,0,0), the pixel (200,30,20) is
// 55+30+20=105 and counts, while an edge blended half way to the background does not.
bool fullInk(QRgb pixel, const QColor &ink)
{
    return std::abs(qRed(pixel) - ink.red()) + std::abs(qGreen(pixel) - ink.green())
               + std::abs(qBlue(pixel) - ink.blue())
        < 120;
}
} // namespace

QString DialPixels::describe(const QRect &r)
{
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QList<QRect> DialPixels::inkBlobs(const QImage &image, const QRect &part, const QColor &ink, int *pixels)
{
    // Scanning is kept to the part that lies within the image, so image.pixel is never asked about
    // a point outside it; seen spans the whole image so a point indexes it directly.
    const QRect area = part.intersected(image.rect());
    QVector<bool> seen(image.width() * image.height(), false);
    auto at = [&](const QPoint &p) { return p.y() * image.width() + p.x(); };
    QList<QRect> blobs;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPoint start(x, y);
            if (seen[at(start)] || !fullInk(image.pixel(start), ink))
                continue;
            QRect blob(start, QSize(1, 1));
            // An explicit stack rather than recursion; each pixel is marked seen when it is
            // pushed, so no pixel is pushed or counted twice.
            QList<QPoint> todo{start};
            seen[at(start)] = true;
            while (!todo.isEmpty()) {
                const QPoint p = todo.takeLast();
                ++count;
                blob |= QRect(p, QSize(1, 1));
                for (const QPoint &step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint n = p + step;
                    if (!area.contains(n) || seen[at(n)] || !fullInk(image.pixel(n), ink))
                        continue;
                    seen[at(n)] = true;
                    todo << n;
                }
            }
            // One blob per ink pixel not yet reached, in scan order: rows from the top, each from
            // the left.
            blobs << blob;
        }
    }
    if (pixels)
        *pixels = count;
    return blobs;
}

QRect DialPixels::figureInk(const QImage &image, const QRect &part, const QColor &ink)
{
    // Starts from a null rectangle, which a union replaces; with no ink the result stays null.
    QRect figure;
    for (const QRect &blob : inkBlobs(image, part, ink))
        figure |= blob;
    return figure;
}

QString DialPixels::readoutProblem(BasicGauge *gauge, const QColor &ink, const QString &name)
{
    const QString value = gauge->valueText();
    const QString shown = gauge->shownText();
    const QString what = name + " (" + value + ")";
    if (shown != value) {
        // A shorter figure passes only if the value has a point and no exponent, and the figure is
        // within half a unit of its own last digit: value 13.256 drawn as 13.3 differs by 0.044,
        // under 0.05; the factor 1.0001 lets an exact half pass despite rounding error.
        const int point = value.indexOf('.');
        const int decimals = shown.contains('.') ? shown.size() - shown.indexOf('.') - 1 : 0;
        if (point < 0 || value.contains('e') || shown.size() >= value.size()
            || std::abs(shown.toDouble() - value.toDouble()) > 0.5 * std::pow(10.0, -decimals) * 1.0001)
            return what + ": drawn as " + shown;
    }
    // Without a point in the figure there is no point blob to look for.
    if (!shown.contains('.'))
        return QString();
    const QImage image = gauge->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect room = gauge->valueRoom().toAlignedRect().adjusted(-1, -1, 1, 1);
    // The digits: every pixel with some of their colour (thin segments are
    // antialiased all over).
    QRect digits;
    // The digits' box takes the looser test, any pixel whose grey is over a third of the ink's
    // (ink grey 240 takes pixels above 80), so antialiased thin segments count.
    for (int y = room.top(); y <= room.bottom(); ++y)
        for (int x = room.left(); x <= room.right(); ++x)
            if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) * 3 > qGray(ink.rgb()))
                digits |= QRect(x, y, 1, 1);
    const QList<QRect> blobs = inkBlobs(image, room, ink);
    for (const QRect &b : blobs) {
        // Square means at least 2 by 2, sides within 2:1 of each other, and at most half as tall
        // as the digits: with digits 20 high, a blob up to 10 high.
        const bool square = b.width() >= 2 && b.height() >= 2 && b.width() <= 2 * b.height()
            && b.height() <= 2 * b.width() && b.height() * 2 <= digits.height();
        // Its bottom within a pixel of the digits' bottom, and at least two pixels of digits on
        // each side.
        const bool atFoot = digits.bottom() - b.bottom() <= 1;
        const bool between = digits.left() < b.left() - 1 && digits.right() > b.right() + 1;
        if (square && atFoot && between)
            return QString();
    }
    // The failure lists every blob found, so the message shows what was drawn instead.
    QStringList seen;
    for (const QRect &b : blobs)
        seen << describe(b);
    return what + ": no point among the digits' blobs " + seen.join(" ") + " in " + describe(digits);
}

QString DialPixels::labelProblem(MyLabel *label)
{
    const QString text = label->text();
    const QImage drawn = label->grab().toImage();
    const QFontMetrics metrics(label->font());
    QString problem;
    // Tries each space in turn and stops at the first problem; a text that starts with a space
    // ends the loop at once, since that space is at 0.
    for (int space = text.indexOf(' '); space > 0 && problem.isEmpty(); space = text.indexOf(' ', space + 1)) {
        // A beginning that fits on one line, shown whole as a name of its own.
        const QString beginning = text.left(space);
        // A beginning too wide for one line stops the search, and longer beginnings are not tried.
        if (metrics.horizontalAdvance(beginning) >= label->contentsRect().width())
            break;
        label->setText(beginning);
        // An identical picture means the label never shows the words after this beginning.
        if (label->grab().toImage() == drawn)
            problem = QString("\"%1\" reads as \"%2\" in a label %3 wide").arg(text, beginning).arg(label->width());
    }
    // The label's own text is put back whatever was found.
    label->setText(text);
    return problem;
}
