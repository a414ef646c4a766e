#pragma once
// A text cut to the room it is drawn in, and said to be cut: it ends in
// "…" where the room ends, so that no cut name reads as another. The
// gauges' titles, a text line's labels and a dial's unit alike.
#include <QFont>
#include <QRect>
#include <QString>

class FittedText
{
public:
    // The text as it is drawn in a room of that size with that font: whole
    // where it fits, else cut with an ellipsis where the room ends (for a
    // text that wraps at words, on its last line that fits, after the
    // lines before it). Empty where not even the ellipsis fits.
    static QString within(const QString &text, const QFont &font, const QRect &room, Qt::Alignment alignment,
                          bool wordWrap);
};
