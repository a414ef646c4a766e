#pragma once
// The read-out cursor of the time plots: while the mouse is on a plot's
// canvas a vertical line follows it, and a box at the top left of the
// canvas shows the reading of every visible curve at the cursor's time, in
// the curve's colour. The reading is the one in force then, the curve's
// last sample at or before that time, as a log's rows and its playback
// give it: never a point on the line between two samples, which no source
// gave. Before a curve's first sample and after its last the curve has
// none; a result that came without a number is no sample and leaves the
// one before it in force, as an empty cell of a log does. The box and the
// line leave with the cursor, however it left (CursorPresence).
//
// The cursor is kept as a place on the canvas, not as a time: when the plot
// moves beneath a still cursor (a page turn, a zoom, a scroll) or new points
// come, the box shows the values at the time now under it; the plot calls
// refresh() when it changed. The box is drawn on an overlay of the canvas,
// so that neither a mouse move nor a value replots the plot and new points,
// painted onto the canvas as they come, never paint over it. Where the
// values do not fit one below the other they go into columns, in a smaller
// font where needed, so that each of them lies inside the canvas. GUI
// thread only.
#include <qwt_plot_picker.h>
#include <qwt_series_data.h>

#include <QColor>
#include <QFont>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QRect>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class QPainter;
class QwtPlotCurve;
class QwtWidgetOverlay;

struct CurveInfo
{
};
Q_DECLARE_METATYPE(CurveInfo)

class CurveTracker : public QwtPlotPicker
{
    Q_OBJECT
    // What the box shows: the values' texts, and where each is drawn on the
    // canvas (QRect); empty while no box is shown.
    Q_PROPERTY(QStringList readOut READ readOutTexts)
    Q_PROPERTY(QVariantList readOutPlaces READ readOutPlaces)
public:
    // The largest and the smallest pixel size of the box's font.
    enum { FontPixels = 16, MinFontPixels = 8, Margin = 5, Padding = 3, ColumnGap = 10 };

    explicit CurveTracker(QWidget *canvas);
    ~CurveTracker() override;

    // The read-out box on the canvas; empty while none is shown.
    QRect trackerRect(const QFont &font) const override;
    // The read-out at pos as one text: each value in its colour, one per line.
    QwtText trackerTextF(const QPointF &pos) const override;

    // The reading in force at x, as the read-out shows it (empty: none).
    QString curveInfoAt(const QwtPlotCurve *curve, const QPointF &pos) const;
    // Smallest index whose x is greater than x; -1 for an empty series or
    // when no sample lies beyond x. The x values must be in order.
    static int upperSampleIndex(const QwtSeriesData<QPointF> &series, double x);
    // The index of the sample in force at x: the last at or before it; -1
    // before the first sample, after the last and for an empty series.
    static int sampleInForce(const QwtSeriesData<QPointF> &series, double x);
    // The read-out box's own background, whatever the theme.
    static QColor readOutBackground();

    // One value of the box: its text, its colour and where it is drawn.
    struct Value
    {
        QString text;
        QColor colour;
        QRect rect;
        bool operator==(const Value &o) const { return text == o.text && colour == o.colour && rect == o.rect; }
    };
    // The place of the box and of its values inside area.
    struct Layout
    {
        QRect box;
        QFont font;
        QVector<QRect> cells;
    };
    // The values one below the other in the largest font that lets the box
    // fit area, in as few columns as that takes (each filled from the top).
    // Where not even the smallest font fits, the box is laid out in it.
    static Layout layOut(const QStringList &texts, const QRect &area);

    // What the box shows now: nothing while the cursor is off the canvas
    // (or no curve has a value under it).
    bool isReadOutShown() const { return !m_values.isEmpty(); }
    QVector<Value> readOutValues() const { return m_values; }
    QStringList readOutTexts() const;
    QVariantList readOutPlaces() const;
    QRect readOutRect() const { return m_box; }
    QFont readOutFont() const { return m_font; }
    // The cursor's place on the canvas; meaningful while it is there.
    QPointF cursorPosition() const { return m_cursor; }

    // The plot changed beneath the cursor: the box shows what lies under it.
    void refresh();
    // The cursor left: the box goes.
    void hideReadOut();

signals:
    void curveInfos(QList<CurveInfo> infos);
    void allowUpdate(bool allow);

public slots:
    // The cursor is at pos (in plot coordinates): the box shows the values
    // at its time, and follows that place on the canvas from now on.
    void onSelected(const QPointF &pos);
    void onMoved(const QPointF &pos);

private:
    friend class ReadOutOverlay;
    struct Reading
    {
        QString text;
        QColor colour;
    };
    // The visible curves' readings in force at time x, in the plot's item order.
    QVector<Reading> readingsAt(double x) const;
    bool valueAt(const QwtPlotCurve *curve, double x, double *y) const;
    static QString valueText(double y);
    static QColor valueColour(const QwtPlotCurve *curve);
    void drawReadOut(QPainter *painter) const;

    QMutex m_mutex;
    QwtWidgetOverlay *m_overlay = nullptr;
    bool m_cursorOn = false;
    QPointF m_cursor;
    QVector<Value> m_values;
    QRect m_box;
    QFont m_font;
};
