#include "curvetracker.h"
#include "cursorpresence.h"
#include "customqwtcurve.h"
#include "kelvolog.h"
#include "readablecolour.h"

#include <qwt_picker_machine.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_map.h>
#include <qwt_widget_overlay.h>

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

// The read-out box over the canvas: only the box's pixels belong to it, the
// canvas below keeps its own picture.
class ReadOutOverlay : public QwtWidgetOverlay
{
public:
    ReadOutOverlay(CurveTracker *tracker, QWidget *canvas)
        : QwtWidgetOverlay(canvas)
        , m_tracker(tracker)
    {
        setObjectName(QStringLiteral("readOut"));
    }

protected:
    void drawOverlay(QPainter *painter) const override { m_tracker->drawReadOut(painter); }
    QRegion maskHint() const override { return m_tracker->readOutRect(); }
    void resizeEvent(QResizeEvent *event) override
    {
        QwtWidgetOverlay::resizeEvent(event);
        // It takes the canvas's size: the box's room and the time under the
        // cursor change with it.
        m_tracker->refresh();
    }

private:
    CurveTracker *m_tracker;
};

CurveTracker::CurveTracker(QWidget *canvas)
    : QwtPlotPicker(canvas)
{
    setStateMachine(new QwtPickerTrackerMachine);
    // The box is this tracker's own, not the picker's text at the cursor.
    setTrackerMode(QwtPicker::AlwaysOff);
    setRubberBand(QwtPicker::VLineRubberBand);
    // The tracker machine begins a selection when the mouse comes onto the
    // canvas and ends it when the mouse leaves.
    connect(this, qOverload<const QPointF &>(&QwtPlotPicker::appended), this, &CurveTracker::onMoved);
    connect(this, qOverload<const QPointF &>(&QwtPlotPicker::moved), this, &CurveTracker::onMoved);
    connect(this, &QwtPicker::activated, this, [this](bool on) {
        if (!on)
            hideReadOut();
    });
    // Also when the mouse left without the canvas hearing of it.
    new CursorPresence(this);
    m_font = QFont(QStringLiteral("Courier New"));
    m_font.setBold(true);
    m_font.setPixelSize(FontPixels);
    m_overlay = new ReadOutOverlay(this, canvas);
    m_overlay->hide();
}

// The overlay is a child of the canvas and goes with it.
CurveTracker::~CurveTracker() = default;

void CurveTracker::onMoved(const QPointF &pos)
{
    onSelected(pos);
}

void CurveTracker::onSelected(const QPointF &pos)
{
    const QwtPlot *thePlot = plot();
    if (!thePlot)
        return;
    LOG4CPLUS_TRACE_FMT(KelvoLog::get("plotwidget"), " *********onSelected %f,%f", pos.x(), pos.y());
    m_cursor = QPointF(thePlot->canvasMap(xAxis()).transform(pos.x()), thePlot->canvasMap(yAxis()).transform(pos.y()));
    m_cursorOn = true;
    refresh();
}

QStringList CurveTracker::readOutTexts() const
{
    QStringList texts;
    for (const Value &v : m_values)
        texts << v.text;
    return texts;
}

QVariantList CurveTracker::readOutPlaces() const
{
    QVariantList places;
    for (const Value &v : m_values)
        places << v.rect;
    return places;
}

void CurveTracker::hideReadOut()
{
    m_cursorOn = false;
    refresh();
}

void CurveTracker::refresh()
{
    QVector<Value> values;
    QRect box;
    QFont font = m_font;
    const QwtPlot *thePlot = plot();
    if (m_cursorOn && thePlot) {
        const double x = thePlot->canvasMap(xAxis()).invTransform(m_cursor.x());
        const QVector<Reading> readings = readingsAt(x);
        if (!readings.isEmpty()) {
            QStringList texts;
            for (const Reading &r : readings)
                texts << r.text;
            const QRect area = canvas()->contentsRect().adjusted(Margin, Margin, -Margin, -Margin);
            const Layout layout = layOut(texts, area);
            box = layout.box;
            font = layout.font;
            for (int i = 0; i < readings.size(); ++i)
                values.append(Value{readings[i].text, readings[i].colour, layout.cells[i]});
        }
    }
    if (values == m_values && box == m_box && font == m_font)
        return;
    m_values = values;
    m_box = box;
    m_font = font;
    if (!m_overlay)
        return;
    // Without a box the overlay is hidden: an overlay with nothing to show
    // would still be painted with every new point the canvas draws.
    m_overlay->setVisible(!box.isEmpty());
    m_overlay->updateOverlay();
}

CurveTracker::Layout CurveTracker::layOut(const QStringList &texts, const QRect &area)
{
    Layout layout;
    const int n = texts.size();
    if (n == 0)
        return layout;
    QFont font(QStringLiteral("Courier New"));
    font.setBold(true);
    for (int pixels = FontPixels; pixels >= MinFontPixels; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics fm(font);
        const int lineHeight = fm.height();
        const int rowsFit = std::max(1, (area.height() - 2 * Padding) / std::max(1, lineHeight));
        // The columns that many rows take, each as full as the others.
        const int needed = (n + rowsFit - 1) / rowsFit;
        const int rows = (n + needed - 1) / needed;
        const int columns = (n + rows - 1) / rows;
        QVector<int> widths(columns, 0);
        for (int i = 0; i < n; ++i)
            widths[i / rows] = std::max(widths[i / rows], fm.horizontalAdvance(texts[i]));
        int width = 2 * Padding + ColumnGap * (columns - 1);
        for (int w : qAsConst(widths))
            width += w;
        const int height = 2 * Padding + rows * lineHeight;
        const bool fits = width <= area.width() && height <= area.height();
        if (!fits && pixels > MinFontPixels)
            continue;
        layout.font = font;
        layout.box = QRect(area.left(), area.top(), width, height);
        int x = area.left() + Padding;
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < rows && c * rows + r < n; ++r)
                layout.cells.append(QRect(x, area.top() + Padding + r * lineHeight, widths[c], lineHeight));
            x += widths[c] + ColumnGap;
        }
        break;
    }
    return layout;
}

void CurveTracker::drawReadOut(QPainter *painter) const
{
    if (m_values.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->fillRect(m_box, readOutBackground());
    painter->setPen(QPen(QColor(QStringLiteral("#AAAAAA")), 0, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_box.adjusted(0, 0, -1, -1));
    painter->setFont(m_font);
    for (const Value &v : m_values) {
        painter->setPen(v.colour);
        painter->drawText(v.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, v.text);
    }
    painter->restore();
}

QColor CurveTracker::readOutBackground()
{
    return QColor(QStringLiteral("#EEEEEE"));
}

QString CurveTracker::valueText(double y)
{
    // Six significant digits, as a read-out usually shows; a large value
    // keeps every digit before its point and one after, so that 16777217
    // does not read as 1.67772e+07 nor 123456.7 as 123457. No double holds
    // more than 17 digits.
    int precision = 6;
    const double magnitude = std::fabs(y);
    if (std::isfinite(magnitude) && magnitude >= 1e5) {
        const int integerDigits = int(std::floor(std::log10(magnitude))) + 1;
        precision = qMin(17, integerDigits + 1);
    }
    return QString::number(y, 'g', precision);
}

QColor CurveTracker::valueColour(const QwtPlotCurve *curve)
{
    // In the curve's colour, in a shade that reads on the box: a yellow or
    // light green curve's value could not be read on its light grey.
    return ReadableColour::on(curve->pen().color(), readOutBackground());
}

QVector<CurveTracker::Reading> CurveTracker::readingsAt(double x) const
{
    QVector<Reading> readings;
    const QwtPlot *thePlot = plot();
    if (!thePlot)
        return readings;
    const QwtPlotItemList items = thePlot->itemList(QwtPlotItem::Rtti_PlotCurve);
    for (const QwtPlotItem *item : items) {
        if (!item->isVisible())
            continue;
        const auto *curve = static_cast<const QwtPlotCurve *>(item);
        double y = 0.0;
        if (valueAt(curve, x, &y))
            readings.append(Reading{valueText(y), valueColour(curve)});
    }
    return readings;
}

QwtText CurveTracker::trackerTextF(const QPointF &pos) const
{
    QwtText text;
    text.setColor(Qt::blue);
    QPen border(QColor(QStringLiteral("#AAAAAA")));
    border.setWidth(0);
    border.setStyle(Qt::SolidLine);
    text.setBorderPen(border);
    text.setBackgroundBrush(QBrush(readOutBackground(), Qt::SolidPattern));
    text.setBorderRadius(0);

    QString info;
    const QwtPlot *thePlot = plot();
    if (thePlot) {
        const QwtPlotItemList items = thePlot->itemList(QwtPlotItem::Rtti_PlotCurve);
        info.reserve(30 * items.size());
        for (const QwtPlotItem *item : items) {
            if (!item->isVisible())
                continue;
            const QString one = curveInfoAt(static_cast<const QwtPlotCurve *>(item), pos);
            if (one.isEmpty())
                continue;
            if (!info.isEmpty())
                info += QStringLiteral("<br>");
            info += one;
        }
    }
    text.setText(info, QwtText::AutoText);
    return text;
}

QString CurveTracker::curveInfoAt(const QwtPlotCurve *curve, const QPointF &pos) const
{
    double y = 0.0;
    if (!valueAt(curve, pos.x(), &y))
        return QString();
    return QStringLiteral("<span style=font-weight:bold;color:%1;font-size:16px;font-family:Courier New>%2")
        .arg(valueColour(curve).name(), valueText(y));
}

namespace {
// The recorded values of a curve, without the y factor of the plot.
class RawSeries : public QwtSeriesData<QPointF>
{
public:
    explicit RawSeries(const QwtPlotCurve *curve)
        : m_curve(curve)
        , m_custom(dynamic_cast<const CustomQwtCurve *>(curve))
    {
    }
    size_t size() const override { return m_curve->dataSize(); }
    QPointF sample(size_t i) const override
    {
        return m_custom ? m_custom->rawSample(qint64(i)) : m_curve->sample(int(i));
    }
    QRectF boundingRect() const override { return m_curve->data()->boundingRect(); }

private:
    const QwtPlotCurve *m_curve;
    const CustomQwtCurve *m_custom;
};
} // namespace

bool CurveTracker::valueAt(const QwtPlotCurve *curve, double x, double *y) const
{
    if (!curve || !curve->data())
        return false;
    const RawSeries series(curve);
    const int i = sampleInForce(series, x);
    if (i < 0)
        return false;
    *y = series.sample(size_t(i)).y();
    return true;
}

int CurveTracker::sampleInForce(const QwtSeriesData<QPointF> &series, double x)
{
    const int n = int(series.size());
    if (n <= 0 || !(x >= series.sample(0).x()) || !(x <= series.sample(size_t(n - 1)).x()))
        return -1;
    // The last of the samples at or before x: of two with one time stamp
    // the later, which replaced the earlier.
    const int upper = upperSampleIndex(series, x);
    return upper == -1 ? n - 1 : upper - 1;
}

int CurveTracker::upperSampleIndex(const QwtSeriesData<QPointF> &series, double x)
{
    const int n = int(series.size());
    if (n <= 0 || !(series.sample(size_t(n - 1)).x() > x))
        return -1;
    int lo = 0;
    int hi = n - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (series.sample(size_t(mid)).x() > x)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

QRect CurveTracker::trackerRect(const QFont &font) const
{
    Q_UNUSED(font)
    return m_box;
}
