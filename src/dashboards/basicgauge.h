#pragma once
// One round dial: a 270-degree scale with ticks, numbers and the unit, a
// needle and the value as 7-segment digits. Everything but needle and value
// is drawn once into a background picture, redrawn only when the size
// changes or a redraw is forced, so a new value costs one blit and two
// strokes.
#include "gaugedef.h"

#include <qwt_scale_div.h>

#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QTimer>
#include <QWidget>

class SvgPixmapCache;

class BasicGauge : public QWidget
{
    Q_OBJECT
public:
    explicit BasicGauge(QWidget *parent = nullptr);
    ~BasicGauge() override;

    void setGaugeDef(const GaugeDef &def);
    GaugeDef gaugeDef() const { return m_def; }
    void setForceRedraw(bool force) { m_forceRedraw = force; }
    // Major, medium and minor ticks of the drawn range.
    void computeScale();

    // The size at which the whole digits of the widest figure its scale
    // gives, and of any wider value shown, are drawn tall enough to read;
    // 30 x 30 at least.
    QSize minimumSizeHint() const override;

    // The last value after conversion, and its text. Until a value is set
    // the dial shows no needle and no figure (value() is then 0).
    double value() const { return m_value; }
    QString valueText() const { return m_valueText; }
    // What the readout draws: the value's text, or the same value with
    // fewer digits after the point where all of them would be too small to
    // read.
    QString shownText() const { return m_shownText; }
    bool hasValue() const { return m_hasValue; }
    // What the readout shows before a value has come.
    static QString noValueText() { return QStringLiteral("--"); }
    // The range the scale shows: the definition's, or Min..Min+1 while Min
    // and Max are equal or not finite (0..1 when Min itself is not finite).
    double scaleMin() const { return m_scaleMin; }
    double scaleMax() const { return m_scaleMax; }
    // Degrees counter-clockwise from 3 o'clock; not clamped to the scale.
    double angleOf(double v) const;
    const QwtScaleDiv &scaleDiv() const { return m_scaleDiv; }
    QRectF dialRect() const { return m_dial; }
    // The font the value text is drawn with: its size fits the widest text
    // the scale's range gives, and any wider text seen since the last
    // layout, into the room below the scale's end labels; where that size
    // would not read, the size that fits their whole digits (those after
    // the point then left out), up to the smallest size that reads.
    QFont valueFont() const { return m_valueFont; }
    // Where the value digits may go: between the ends of the arc, below the
    // end labels and the unit, above the dial's bottom edge.
    QRectF valueRoom() const { return m_valueRoom; }
    const QPixmap &background() const { return m_background; }
    // The unit as the background shows it: whole, or cut with "…" where
    // the scale's numbers beside it leave it less room.
    QString shownUnit() const { return m_shownUnit; }
    int backgroundDraws() const { return m_backgroundDraws; }
    bool isResizing() const { return m_resizing; }

    // The value as the dial and the text line show it: fixed with
    // `decimals` digits, else general with 6 significant digits; a value
    // that is not a number reads "nan", "inf" or "-inf".
    static QString formatValue(double value, bool useDecimals, int decimals);
    // The same value with fewer digits after the point, one less each, as
    // far as none (for text as formatValue gave it); empty for a text
    // without a point.
    static QStringList fewerDigitTexts(const QString &text, double value, bool useDecimals, int decimals);
    // What of a figure must be drawn whatever the room: its digits before
    // the point and its sign, or its first digit and the exponent.
    static QString wholeDigits(const QString &text);

public slots:
    // Converts and formats; the caller schedules the repaint.
    void setValue(qreal input);
    // Lays out the dial for the current size, redraws the background when
    // the size changed or a redraw is forced, and repaints.
    void resizeDone();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // A value's text as the dial draws it, placed from the origin of its
    // baseline. The 7-segment font's decimal point takes no room of its own
    // and is an eighth of the digits' height: on a small dial it is a grey
    // pixel in the gap between two digits, and 1068.25 reads as 106825. The
    // point is drawn as a square of its own instead, at least two pixels
    // wide, with black on each side, the digits after it moved on where the
    // gap is too narrow for that.
    struct DrawnValue
    {
        QString before;
        QString after;
        qreal afterX = 0;
        QRectF point; // empty without a decimal point
        QRectF ink;
        qreal advance = 0;
    };
    static DrawnValue arrange(const QFont &font, const QString &text);

    // Where the value's digits may go on a dial of some size, and the
    // largest value font it has.
    struct ValueRooms
    {
        QRectF between;
        QRectF below;
        int largest = 1;
    };

    void layOut();
    QRectF dialRectFor(const QRect &widget) const;
    QFont scaleFontFor(const QRectF &dial) const;
    ValueRooms valueRoomsFor(const QSize &size) const;
    // The widest texts the scale's range gives, every digit an 8.
    QStringList rangeTexts() const;
    // The value font's size for the texts in the larger of the rooms (that
    // room and the texts' ink at the largest size go to the pointers).
    int valuePointsIn(const ValueRooms &rooms, const QStringList &texts, QRectF *room, QRectF *ink) const;
    // The smallest size of the value font whose digits still read.
    int legiblePointSize() const;
    // Works out m_wholeTexts anew: the scale or the widest shown changed.
    void updateWholeTexts();
    int minimumSide(const QStringList &texts) const;
    // A figure shown: the dial asks for the room its whole digits need.
    void needRoomFor(const QString &text);
    void drawBackground();
    // The room for the digits and the largest value font that fits the
    // widest text the range gives in it.
    void layoutValueText();
    // Makes the value font small enough for the current text, never larger:
    // a size that went up and down with each value would make the digits
    // jump.
    void fitValueText();
    // The largest size, at most `largest`, at which every text fits a room
    // that wide (with `advances`, their advances too).
    int fittingValueSize(const QStringList &texts, int largest, qreal roomWidth, bool advances) const;
    // Where the unit may be drawn: its line, between the scale's numbers
    // at its height.
    QRectF unitRoom() const;
    double scaleLabelHalfWidth(const QString &label) const;
    static double scaleLabelHalfWidth(const QFont &scaleFont, const QString &label);
    double scaleLabelRadius() const;
    double scaleLabelRadius(const QFont &scaleFont, const QRectF &dial) const;
    void drawTicks(QPainter &painter, QwtScaleDiv::TickType type, qreal penWidth, bool labels);
    QPointF pointAt(double angle, double radius) const;
    static QPointF pointAt(const QPointF &center, double angle, double radius);

    GaugeDef m_def;
    QTimer m_resizeTimer;
    int m_lastWidth = -1;
    int m_lastHeight = -1;
    double m_value = 0;
    bool m_hasValue = false;
    QString m_valueText;
    QString m_shownText;
    QString m_shownUnit;
    DrawnValue m_drawn;
    int m_legiblePoints = 1;
    // Wider whole digits than the scale's that values have shown.
    QStringList m_widestShown;
    // The whole digits of the widest figures, of the scale's range and of
    // the values shown (every digit an 8).
    QStringList m_wholeTexts;
    mutable int m_minimumSide = -1;
    mutable QStringList m_minimumTexts;
    QFont m_scaleFont;
    QRectF m_dial;
    QFont m_valueFont;
    QRectF m_valueRoom;
    // Where the value text starts and how far its ink reaches below the
    // baseline, for the text they were measured for.
    QString m_measuredText;
    qreal m_valueTextLeft = 0;
    qreal m_valueTextBottom = 0;
    int m_margin = 4;
    QPixmap m_background;
    bool m_useDecimals = false;
    bool m_resizing = false;
    bool m_forceRedraw = false;
    QwtScaleDiv m_scaleDiv;
    SvgPixmapCache *m_face = nullptr;
    SvgPixmapCache *m_needle = nullptr;
    double m_scaleMin = 0;
    double m_scaleMax = 100;
    int m_backgroundDraws = 0;
};
