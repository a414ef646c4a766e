#include "fittedtext.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>

QString FittedText::within(const QString &full, const QFont &font, const QRect &room, Qt::Alignment alignment,
                           bool wordWrap)
{
    if (full.isEmpty() || room.isEmpty())
        return full;
    const QFontMetrics metrics(font);
    const int wrap = wordWrap ? int(Qt::TextWordWrap) : 0;
    const QRect needed = metrics.boundingRect(room, int(alignment) | wrap, full);
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return full;
    // Cut where the room ends, and say so: a name cut at a word's end would
    // read as another name.
    const int lines = qMax(1, (room.height() + metrics.leading()) / qMax(1, metrics.lineSpacing()));
    QStringList shown;
    int from = 0;
    if (wordWrap && lines > 1) {
        QTextLayout layout(full, font);
        layout.beginLayout();
        while (shown.size() < lines - 1) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(room.width());
            // A word wider than the room goes to the cut line.
            const int end = line.textStart() + line.textLength();
            if (line.naturalTextWidth() > room.width() || end >= full.size())
                break;
            shown << full.mid(line.textStart(), line.textLength()).trimmed();
            from = end;
        }
        layout.endLayout();
    }
    const QString last = full.mid(from).simplified();
    QString cut = metrics.elidedText(last, Qt::ElideRight, room.width());
    // A text of a character or two comes back whole however narrow the
    // room: it does not fit, and shows nothing.
    if (metrics.horizontalAdvance(cut) > room.width())
        cut.clear();
    shown << cut;
    return shown.join(QLatin1Char('\n'));
}
