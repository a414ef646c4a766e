#include "basicgauge.h"

#include "fittedtext.h"
#include "gaugelist.h"
#include "kelvofonts.h"
#include "svgpixmapcache.h"

#include <qwt_scale_engine.h>

#include <QLineF>
#include <QtMath>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>

#include <cmath>

namespace {
// What a definition that leaves a colour unset is drawn with: the colours
// of a gauge made for a result without a definition.
const GaugeDef &fallbacks()
{
    static const GaugeDef def = GaugeListBuilder::plotWindowDefaults();
    return def;
}

QColor shown(const QColor &colour, const QColor &fallback)
{
    return colour.isValid() ? colour : fallback;
}

int atLeastOne(double size)
{
    return size < 1 ? 1 : int(size);
}

// Every digit drawn as an 8, the widest of the seven-segment digits.
QString withEights(QString text)
{
    for (QChar &c : text)
        if (c.isDigit())
            c = QLatin1Char('8');
    return text;
}

// The largest point size, at most `largest`, at which `width` (measured at
// `measuredAt` points) fits into `room`: widths grow with the point size.
int fittingPointSize(qreal width, int measuredAt, qreal room, int largest)
{
    if (room <= 0)
        return 1;
    if (width <= room)
        return largest;
    return qBound(1, int(measuredAt * room / width), largest);
}

// Digits shorter than this many pixels no longer read as digits: a
// 7-segment digit is three bars over each other with a gap between each
// two, and a bar thinner than two pixels is a grey smear that runs into
// the next (3 x 2 + 2 x 2). About the digits of a 9-point text.
const qreal legibleDigitHeight = 10;

// A dial never asks for more room than this for its figure, whatever a
// value beyond its scale spells out.
const int largestMinimumSide = 480;
} // namespace

BasicGauge::DrawnValue BasicGauge::arrange(const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    DrawnValue drawn;
    const int at = text.indexOf(QLatin1Char('.'));
    drawn.before = at < 0 ? text : text.left(at);
    drawn.ink = drawn.before.isEmpty() ? QRectF() : metrics.tightBoundingRect(drawn.before);
    drawn.advance = metrics.horizontalAdvance(drawn.before);
    if (at < 0)
        return drawn;
    drawn.after = text.mid(at + 1);
    // As large as the font's own point, an eighth of the digits' height,
    // standing on the baseline right after the digit it belongs to.
    const qreal digitHeight = metrics.tightBoundingRect(QStringLiteral("8")).height();
    const qreal side = qMax<qreal>(2, std::round(digitHeight / 8));
    // Black between the point and the digits. The glyphs' antialiased
    // edges reach a pixel past their measured outline.
    const qreal clearance = qMax<qreal>(1, std::round(side / 2)) + 1;
    const qreal beforeRight = drawn.before.isEmpty() ? 0 : std::ceil(drawn.ink.right());
    drawn.point = QRectF(beforeRight + clearance, -side, side, side);
    const QRectF afterInk = drawn.after.isEmpty() ? QRectF() : metrics.tightBoundingRect(drawn.after);
    const qreal afterLeft = drawn.after.isEmpty() ? 0 : std::floor(afterInk.left());
    drawn.afterX = qMax(drawn.advance, drawn.point.right() + clearance - afterLeft);
    drawn.ink = drawn.ink.isEmpty() ? drawn.point : drawn.ink.united(drawn.point);
    if (!afterInk.isEmpty())
        drawn.ink = drawn.ink.united(afterInk.translated(drawn.afterX, 0));
    drawn.advance = drawn.afterX + metrics.horizontalAdvance(drawn.after);
    return drawn;
}

BasicGauge::BasicGauge(QWidget *parent)
    : QWidget(parent)
    , m_scaleFont(QStringLiteral("Arial Narrow"))
    , m_valueFont(QStringLiteral("digital counter 7"))
{
    KelvoFonts::install();
    m_def.min = 0;
    m_def.max = 100;
    // No reading yet: a 0 here would look like one.
    m_valueText = noValueText();
    m_shownText = m_valueText;
    m_face = new SvgPixmapCache(this);
    m_needle = new SvgPixmapCache(this);
    m_resizeTimer.setSingleShot(true);
    m_resizeTimer.setInterval(50);
    connect(&m_resizeTimer, &QTimer::timeout, this, &BasicGauge::resizeDone);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setStyleSheet(QStringLiteral("background-color:black"));
    setContentsMargins(0, 0, 0, 0);
    computeScale();
}

BasicGauge::~BasicGauge() = default;

void BasicGauge::setGaugeDef(const GaugeDef &def)
{
    const QStringList before = m_wholeTexts;
    m_def = def;
    m_useDecimals = def.decimals != -1;
    computeScale();
    // Another range may need another room for its digits.
    if (m_wholeTexts != before)
        updateGeometry();
}

void BasicGauge::computeScale()
{
    // The angle divides by Max - Min: a range of no width, or one that is
    // not a number, is drawn as one unit from Min instead.
    double lo = m_def.min;
    double hi = m_def.max;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(hi - lo) || hi == lo) {
        lo = std::isfinite(lo) ? lo : 0.0;
        hi = lo + 1;
        if (hi == lo) {
            lo = 0;
            hi = 1;
        }
    }
    m_scaleMin = lo;
    m_scaleMax = hi;
    QwtLinearScaleEngine engine(10);
    m_scaleDiv = engine.divideScale(lo, hi, 8, 8);
    updateWholeTexts();
}

double BasicGauge::angleOf(double v) const
{
    return 225.0 - 270.0 * (v - m_scaleMin) / (m_scaleMax - m_scaleMin);
}

QString BasicGauge::formatValue(double value, bool useDecimals, int decimals)
{
    if (useDecimals)
        return QString::number(value, 'f', qBound(0, decimals, 30));
    return QString::number(value, 'g', 6);
}

// What of a figure cannot go where it is too small: the digits before the
// point (and its sign), or the first digit and the exponent of the
// exponent form.
QString BasicGauge::wholeDigits(const QString &text)
{
    const int exponent = text.indexOf(QLatin1Char('e'));
    const int point = text.indexOf(QLatin1Char('.'));
    if (exponent >= 0)
        return point >= 0 && point < exponent ? text.left(point) + text.mid(exponent) : text;
    return point >= 0 ? text.left(point) : text;
}

// The value with fewer digits after the point, one less each, as far as
// none: the same value, rounded, for a dial too small for all of them.
QStringList BasicGauge::fewerDigitTexts(const QString &text, double value, bool useDecimals, int decimals)
{
    QStringList fewer;
    const int point = text.indexOf(QLatin1Char('.'));
    if (point < 0 || !std::isfinite(value))
        return fewer;
    const int exponent = text.indexOf(QLatin1Char('e'));
    if (exponent >= 0) {
        // 1.23457e+06: fewer significant digits keep the exponent form.
        for (int precision = exponent - point - 1; precision >= 1; --precision)
            fewer << QString::number(value, 'g', precision);
    } else if (useDecimals) {
        for (int digits = qBound(0, decimals, 30) - 1; digits >= 0; --digits)
            fewer << QString::number(value, 'f', digits);
    } else {
        for (int digits = text.size() - point - 2; digits >= 0; --digits) {
            QString shorter = QString::number(value, 'f', digits);
            // As the general format writes it: no trailing zeros.
            if (shorter.contains(QLatin1Char('.'))) {
                while (shorter.endsWith(QLatin1Char('0')))
                    shorter.chop(1);
                if (shorter.endsWith(QLatin1Char('.')))
                    shorter.chop(1);
            }
            fewer << shorter;
        }
    }
    // -0.3 with no digit after the point is 0, not "-0".
    fewer.replaceInStrings(QRegularExpression(QStringLiteral("^-0$")), QStringLiteral("0"));
    fewer.removeDuplicates();
    fewer.removeAll(text);
    return fewer;
}

void BasicGauge::setValue(qreal input)
{
    m_value = m_def.conversionFactor * input;
    m_hasValue = true;
    m_valueText = formatValue(m_value, m_useDecimals, m_def.decimals);
    fitValueText();
}

void BasicGauge::resizeEvent(QResizeEvent *event)
{
    m_resizeTimer.start();
    m_resizing = true;
    m_lastWidth = event->size().width();
    m_lastHeight = event->size().height();
    const int side = qMin(m_lastWidth, m_lastHeight);
    resize(side, side);
    event->ignore();
}

void BasicGauge::resizeDone()
{
    layOut();
    // Nothing else repaints a dial whose value has not come: without this
    // its title would stand over black until the window is moved.
    update();
}

void BasicGauge::layOut()
{
    m_resizeTimer.stop();
    m_resizing = false;
    m_margin = 4;
    m_dial = dialRectFor(rect());
    m_scaleFont = scaleFontFor(m_dial);
    layoutValueText();
    if (m_background.size() == size() && !m_background.isNull() && !m_forceRedraw)
        return;
    m_forceRedraw = false;
    drawBackground();
}

QRectF BasicGauge::dialRectFor(const QRect &r) const
{
    return QRectF(r.left() + m_margin, r.top() + m_margin, r.width() - 2.0 * m_margin, r.height() - 2.0 * m_margin);
}

QFont BasicGauge::scaleFontFor(const QRectF &dial) const
{
    QFont font = m_scaleFont;
    font.setPointSize(atLeastOne(dial.height() / 15));
    return font;
}

double BasicGauge::scaleLabelHalfWidth(const QString &label) const
{
    return scaleLabelHalfWidth(m_scaleFont, label);
}

double BasicGauge::scaleLabelHalfWidth(const QFont &scaleFont, const QString &label)
{
    // Labels sit left of their point by two thirds of their width.
    return int(QFontMetrics(scaleFont).horizontalAdvance(label) / 1.5);
}

double BasicGauge::scaleLabelRadius() const
{
    return scaleLabelRadius(m_scaleFont, m_dial);
}

double BasicGauge::scaleLabelRadius(const QFont &scaleFont, const QRectF &dial) const
{
    return (dial.width() - m_margin / 2) / 2 - QFontMetrics(scaleFont).height() - 15;
}

BasicGauge::ValueRooms BasicGauge::valueRoomsFor(const QSize &size) const
{
    ValueRooms rooms;
    const QRectF dial = dialRectFor(QRect(QPoint(0, 0), size));
    const QFont scaleFont = scaleFontFor(dial);
    const QFontMetricsF scale(scaleFont);
    const QPointF c = dial.center();
    const double diagonal = std::cos(qDegreesToRadians(45.0));
    const double arcWidth = size.width() / 40 + 1;
    const double tickWidth = arcWidth / 2;
    // The ticks at the ends of the scale reach in to five sixths of their
    // outer radius; the arc's round caps stick out below its ends.
    const double tickInner = ((dial.width() - m_margin / 2) / 2 - tickWidth) * 5 / 6;
    const double arcBottom = c.y() + dial.height() / 2 * diagonal + arcWidth / 2;

    // Two places for the digits: between the end ticks, below the labels
    // and the unit; or under the whole dial, below the ends of the arc.
    const double reach = tickInner * diagonal - tickWidth - 1;
    double top = c.y() * 1.4 + scale.descent();
    const double labelRadius = scaleLabelRadius(scaleFont, dial);
    const QList<double> ticks = m_scaleDiv.ticks(QwtScaleDiv::MajorTick);
    for (double t : ticks) {
        const QString label = QString::number(t, 'g', 6);
        const QPointF at = pointAt(c, angleOf(t), labelRadius);
        const double left = at.x() - scaleLabelHalfWidth(scaleFont, label);
        const double right = left + scale.horizontalAdvance(label);
        if (right > c.x() - reach && left < c.x() + reach)
            top = qMax(top, at.y() + scale.descent());
    }
    const double bottom = dial.bottom();
    rooms.largest = atLeastOne(dial.height() / 6);
    rooms.between = QRectF(QPointF(c.x() - reach, qMin(top, bottom)), QPointF(c.x() + reach, bottom));
    rooms.below = QRectF(QPointF(dial.left(), qMin(arcBottom + 1, bottom)), QPointF(dial.right(), bottom));
    return rooms;
}

QStringList BasicGauge::rangeTexts() const
{
    // The widest text of the range: its ends, and for the general format a
    // value with all six digits at the magnitude of the larger end.
    QStringList widest = {formatValue(m_scaleMin, m_useDecimals, m_def.decimals),
                          formatValue(m_scaleMax, m_useDecimals, m_def.decimals)};
    const double magnitude = qMax(std::abs(m_scaleMin), std::abs(m_scaleMax));
    if (!m_useDecimals && magnitude > 0) {
        const double sixDigits = 8.88888 * std::pow(10.0, std::floor(std::log10(magnitude)));
        widest << formatValue(m_scaleMin < 0 ? -sixDigits : sixDigits, false, -1);
    }
    for (QString &text : widest)
        text = withEights(text);
    return widest;
}

int BasicGauge::valuePointsIn(const ValueRooms &rooms, const QStringList &texts, QRectF *room, QRectF *ink) const
{
    QFont font = m_valueFont;
    font.setPointSize(rooms.largest);
    QRectF united;
    for (const QString &text : texts)
        united = united.united(arrange(font, text).ink);
    // The place that shows the digits larger.
    int points = 0;
    for (const QRectF &place : {rooms.between, rooms.below}) {
        const int fits = qMin(fittingValueSize(texts, rooms.largest, place.width(), true),
                              fittingPointSize(united.height(), rooms.largest, place.height(), rooms.largest));
        if (fits > points) {
            points = fits;
            if (room)
                *room = place;
        }
    }
    if (ink)
        *ink = united;
    return points;
}

int BasicGauge::legiblePointSize() const
{
    // The font is the same for every dial: measured once.
    static int legible = 0;
    if (legible == 0) {
        QFont probe = m_valueFont;
        int size = 1;
        for (; size < 200; ++size) {
            probe.setPointSize(size);
            if (QFontMetricsF(probe).tightBoundingRect(QStringLiteral("8")).height() >= legibleDigitHeight)
                break;
        }
        legible = size;
    }
    return legible;
}

void BasicGauge::layoutValueText()
{
    m_measuredText.clear();
    const ValueRooms rooms = valueRoomsFor(size());
    QRectF ink;
    int points = valuePointsIn(rooms, rangeTexts(), &m_valueRoom, &ink);
    m_legiblePoints = legiblePointSize();
    if (points < m_legiblePoints) {
        // Too small for all the digits the range gives at a size that
        // reads: the size the whole digits read at, those after the point
        // left out as the values come; on a dial smaller than even they
        // need, as large as they fit.
        QRectF room;
        QRectF wholeInk;
        const int whole = valuePointsIn(rooms, m_wholeTexts, &room, &wholeInk);
        if (whole > points) {
            points = qMin(whole, m_legiblePoints);
            m_valueRoom = room;
            ink = wholeInk;
        }
    }
    m_valueFont.setPointSize(points);
    m_valueTextBottom = ink.bottom() * points / rooms.largest;
    fitValueText();
}

void BasicGauge::updateWholeTexts()
{
    // The whole digits of the widest figure the scale gives, and of any
    // wider one shown since: the digits after the point can go where the
    // dial is small, these cannot.
    m_wholeTexts.clear();
    for (const QString &text : rangeTexts() + m_widestShown)
        m_wholeTexts << wholeDigits(text);
    m_wholeTexts.removeDuplicates();
}

QSize BasicGauge::minimumSizeHint() const
{
    if (m_minimumSide < 0 || m_wholeTexts != m_minimumTexts) {
        m_minimumTexts = m_wholeTexts;
        m_minimumSide = minimumSide(m_wholeTexts);
    }
    return QSize(m_minimumSide, m_minimumSide);
}

int BasicGauge::minimumSide(const QStringList &texts) const
{
    const int legible = legiblePointSize();
    auto reads = [&](int side) { return valuePointsIn(valueRoomsFor(QSize(side, side)), texts, nullptr, nullptr) >= legible; };
    int small = 30;
    if (reads(small))
        return small;
    int large = largestMinimumSide;
    if (!reads(large))
        return large;
    // The digits grow with the dial: the smallest side at which they read.
    while (large - small > 1) {
        const int side = (small + large) / 2;
        if (reads(side))
            large = side;
        else
            small = side;
    }
    return large;
}

void BasicGauge::needRoomFor(const QString &text)
{
    // Only a figure whose whole digits are wider than any so far asks for
    // a larger dial.
    const QString whole = withEights(wholeDigits(text));
    for (const QString &other : qAsConst(m_wholeTexts))
        if (other.size() >= whole.size())
            return;
    m_widestShown << whole;
    updateWholeTexts();
    updateGeometry();
}

int BasicGauge::fittingValueSize(const QStringList &texts, int largest, qreal roomWidth, bool advances) const
{
    QFont font = m_valueFont;
    int points = largest;
    for (;;) {
        font.setPointSize(points);
        qreal width = 0;
        for (const QString &text : texts) {
            const DrawnValue drawn = arrange(font, text);
            // The ink, not the advance: glyphs from a fallback font ("e",
            // "+") stick out of their advance. A pixel each side for the
            // antialiased edges.
            width = qMax(width, drawn.ink.width() + 2);
            if (advances)
                width = qMax(width, drawn.advance);
        }
        if (width <= roomWidth || points <= 1)
            return points;
        // Widths grow with the size: one step to about the right size, then
        // down a point at a time for what rounding and the point's whole
        // pixels left.
        points = qMax(1, qMin(points - 1, fittingPointSize(width, points, roomWidth, points)));
    }
}

void BasicGauge::fitValueText()
{
    if (m_valueText == m_measuredText)
        return;
    const int points = m_valueFont.pointSize();
    // Shrunk to fit, but not below the size the digits read at: fewer
    // digits after the point instead, as far as none where the dial is too
    // small for more (a layout gives it the room for its whole digits).
    const int legible = m_legiblePoints;
    m_shownText = m_valueText;
    if (m_hasValue)
        needRoomFor(m_valueText);
    int fitted = fittingValueSize({m_shownText}, points, m_valueRoom.width(), false);
    if (fitted < legible) {
        const QStringList fewer = fewerDigitTexts(m_valueText, m_value, m_useDecimals, m_def.decimals);
        for (const QString &text : fewer) {
            m_shownText = text;
            fitted = fittingValueSize({text}, points, m_valueRoom.width(), false);
            if (fitted >= legible)
                break;
        }
    }
    if (fitted != points) {
        m_valueFont.setPointSize(fitted);
        m_valueTextBottom = m_valueTextBottom * fitted / points;
    }
    m_drawn = arrange(m_valueFont, m_shownText);
    m_valueTextLeft = m_valueRoom.center().x() - m_drawn.ink.center().x();
    m_measuredText = m_valueText;
}

QPointF BasicGauge::pointAt(double angle, double radius) const
{
    return pointAt(m_dial.center(), angle, radius);
}

QPointF BasicGauge::pointAt(const QPointF &center, double angle, double radius)
{
    const double a = qDegreesToRadians(angle);
    return QPointF(center.x() + radius * std::cos(a), center.y() - radius * std::sin(a));
}

void BasicGauge::drawBackground()
{
    ++m_backgroundDraws;
    if (size().isEmpty()) {
        m_background = QPixmap();
        return;
    }
    m_background = QPixmap(size());
    m_background.fill(Qt::black);
    QPainter painter(&m_background);
    painter.setRenderHint(QPainter::Antialiasing, true);

    const qreal arcWidth = width() / 40 + 1;
    // The definition's fill colour shows on the face inside the arc.
    if (m_def.fillColor.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_def.fillColor);
        painter.drawEllipse(m_dial);
    }
    QPen arcPen(shown(m_def.color, fallbacks().color), arcWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(arcPen);
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(m_dial, -45 * 16, 270 * 16);

    painter.setFont(m_scaleFont);
    qreal tickWidth = arcWidth / 2;
    drawTicks(painter, QwtScaleDiv::MajorTick, tickWidth, true);
    tickWidth /= 2;
    drawTicks(painter, QwtScaleDiv::MediumTick, tickWidth, false);
    tickWidth /= 2;
    drawTicks(painter, QwtScaleDiv::MinorTick, tickWidth, false);

    painter.setPen(shown(m_def.textColor, fallbacks().textColor));
    // Centred below the needle's hub where it fits there, else in the
    // middle of the room between the scale's numbers, cut to it.
    const QPointF c = m_dial.center();
    const QRectF room = unitRoom();
    const double half = qMin(c.x() - room.left(), room.right() - c.x());
    const int width = painter.fontMetrics().boundingRect(m_def.unit).width();
    const double middle = width <= 2 * half ? c.x() : room.center().x();
    m_shownUnit = FittedText::within(m_def.unit, m_scaleFont, room.toAlignedRect(), Qt::AlignHCenter, false);
    const int halfWidth = painter.fontMetrics().boundingRect(m_shownUnit).width() / 2;
    painter.drawText(QPointF(middle - halfWidth, c.y() * 1.4), m_shownUnit);
}

QRectF BasicGauge::unitRoom() const
{
    const QFontMetricsF scale(m_scaleFont);
    const QPointF c = m_dial.center();
    const double baseline = c.y() * 1.4;
    const double top = baseline - scale.ascent();
    const double bottom = baseline + scale.descent();
    // Inside the dial, and clear of the scale's numbers beside the unit
    // (the ends of the scale) by a space.
    const double space = scale.horizontalAdvance(QLatin1Char(' '));
    double from = m_dial.left();
    double to = m_dial.right();
    const double labelRadius = scaleLabelRadius();
    for (double t : m_scaleDiv.ticks(QwtScaleDiv::MajorTick)) {
        const QString label = QString::number(t, 'g', 6);
        const QPointF at = pointAt(angleOf(t), labelRadius);
        if (at.y() - scale.ascent() > bottom || at.y() + scale.descent() < top)
            continue;
        const double left = at.x() - scaleLabelHalfWidth(label);
        const double right = left + scale.horizontalAdvance(label);
        if (left + right < 2 * c.x())
            from = qMax(from, right + space);
        else
            to = qMin(to, left - space);
    }
    if (to < from)
        to = from = (from + to) / 2;
    return QRectF(from, top, to - from, bottom - top);
}

void BasicGauge::drawTicks(QPainter &painter, QwtScaleDiv::TickType type, qreal penWidth, bool labels)
{
    QPen pen(Qt::white, penWidth, Qt::SolidLine, Qt::SquareCap);
    const double outer = (m_dial.width() - m_margin / 2) / 2 - penWidth;
    const double labelRadius = scaleLabelRadius();
    const QList<double> ticks = m_scaleDiv.ticks(type);
    for (double t : ticks) {
        const double a = angleOf(t);
        QLineF tick(pointAt(a, outer), m_dial.center());
        tick.setLength(tick.length() / 6);
        painter.setPen(pen);
        painter.drawLine(tick);
        if (!labels)
            continue;
        const QString label = QString::number(t, 'g', 6);
        painter.drawText(pointAt(a, labelRadius) - QPointF(scaleLabelHalfWidth(label), 0), label);
    }
}

void BasicGauge::paintEvent(QPaintEvent *)
{
    // A dial shown for the first time, or at a new size, lays itself out
    // now rather than after the resize pause: every frame shows its face.
    if (m_resizing || m_background.size() != size())
        layOut();
    if (m_background.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), m_background);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen;
    pen.setWidthF(width() / 80 + 1);
    // A value that is not a number has no place on the scale, nor has a
    // value not yet come: no needle.
    const double angle = angleOf(m_value);
    if (m_hasValue && std::isfinite(angle)) {
        pen.setColor(shown(m_def.needleColor, fallbacks().needleColor));
        painter.setPen(pen);
        const double length = (m_dial.width() - m_margin / 2) / 2;
        painter.drawLine(QLineF(m_dial.center(), pointAt(angle, length)));
    }
    pen.setColor(shown(m_def.textColor, fallbacks().textColor));
    painter.setPen(pen);
    painter.setFont(m_valueFont);
    // Centred in its room, the digits standing on the room's floor.
    // On whole pixels: the point is as sharp as the digits, and as far from
    // them as measured.
    const QPoint origin(qRound(m_valueTextLeft), qRound(m_valueRoom.bottom() - m_valueTextBottom));
    painter.drawText(origin, m_drawn.before);
    if (!m_drawn.point.isEmpty()) {
        painter.fillRect(m_drawn.point.translated(origin), pen.color());
        painter.drawText(origin + QPointF(m_drawn.afterX, 0), m_drawn.after);
    }
}
