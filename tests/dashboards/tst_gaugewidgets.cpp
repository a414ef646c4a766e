// The dial, the dial with its title, the text line and their label: value
// texts, needle angles, the square dial, auto-scale and its redraws, label
// fonts, the 7-segment digits and what a painted dial shows.
#include "basicgauge.h"
#include "dialpixels.h"
#include "gaugewidget.h"
#include "mylabel.h"
#include "textvaluewidget.h"

#include <QFontInfo>
#include <QImage>
#include <QResizeEvent>
#include <QtTest>

#include <cmath>
#include <limits>

// Tests of BasicGauge (the dial), GaugeWidget (dial with title), TextValueWidget (one text line)
// and MyLabel; tests that look at pixels show a real window and wait for layout first.
class TestGaugeWidgets : public QObject
{
    Q_OBJECT
private slots:
    void valueTexts_data();
    void valueTexts();
    void anglesFollowTheScale_data();
    void anglesFollowTheScale();
    void degenerateRangesDrawOneUnit_data();
    void degenerateRangesDrawOneUnit();
    void dialBecomesSquare();
    void autoScaleMovesOnlyPassedLimits();
    void autoScaleComparesConvertedValues();
    void autoScaleOffKeepsTheScale();
    void labelFontsFollowHeight_data();
    void labelFontsFollowHeight();
    void textLineShowsTitleValueAndUnit();
    void textLineValueShowsWhole_data();
    void textLineValueShowsWhole();
    void oddRangesAndValuesPaintWithoutWarnings_data();
    void oddRangesAndValuesPaintWithoutWarnings();
    void valueDigitsUseTheSevenSegmentFont();
    void valueTextShowsWhole_data();
    void valueTextShowsWhole();
    void decimalPointStandsApart_data();
    void decimalPointStandsApart();
    void fewerDigitsWhereTheyDoNotFit_data();
    void fewerDigitsWhereTheyDoNotFit();
    void cutLabelShowsItIsCut_data();
    void cutLabelShowsItIsCut();
    void needlePointsUpAtHalfScale();
    void fillColourShowsInsideTheArc();
    void pressIsAnnouncedAndPassedOn();
};

namespace {
// NaN and infinity feed the rows where a value or a limit is no number.
const double notNumber = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Sets every colour but fillColor; decimals -1 asks for the general number format, and factor
// multiplies each incoming value before it is shown or scaled.
GaugeDef makeDef(double min, double max, int decimals = -1, double factor = 1.0)
{
    GaugeDef def;
    def.name = "OIL";
    def.jobName = "MW_SELECT_LESEN_NORM";
    def.resultName = "STAT_OILTEMP_WERT";
    def.min = min;
    def.max = max;
    def.title = "Oil";
    def.unit = "degC";
    def.decimals = decimals;
    def.conversionFactor = factor;
    def.needleColor = QColor("#ff0000");
    def.color = QColor("#00ff00");
    def.textColor = QColor("#ffffff");
    def.titleColor = QColor("#ffffff");
    return def;
}

// Shows the widget and waits until the dial has laid out its background.
bool settle(QWidget *top, BasicGauge *gauge)
{
    top->show();
    if (!QTest::qWaitForWindowExposed(top))
        return false;
    // The background pixmap is built after layout; while the dial still resizes or has none, pixel
    // checks would read a half-made picture. Gives up after 2 seconds.
    return QTest::qWaitFor([&]() { return !gauge->isResizing() && !gauge->background().isNull(); }, 2000);
}

bool near(const QColor &a, const QColor &b)
{
    // Each channel within 59 either way, so anti-aliased needle and fill pixels still count as the
    // colour.
    return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60
        && std::abs(a.blue() - b.blue()) < 60;
}

// Filled only while collectWarnings is the message handler; warnings, criticals and fatals are
// kept, debug and info are not. Cleared before each use.
QStringList warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings << text;
}
} // namespace

void TestGaugeWidgets::valueTexts_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("shown");
    // Decimals fix the digits after the point; -1 gives six significant digits with an exponent
    // where needed, 1234567 becoming 1.23457e+06; 0 rounds 99.6 to 100.
    QTest::newRow("one decimal") << 1 << 1.0 << 12.345 << "12.3" << 12.345;
    QTest::newRow("general") << -1 << 1.0 << 12.345 << "12.345" << 12.345;
    QTest::newRow("general, large") << -1 << 1.0 << 1234567.0 << "1.23457e+06" << 1234567.0;
    QTest::newRow("general, small") << -1 << 1.0 << 0.00001234 << "1.234e-05" << 0.00001234;
    QTest::newRow("no decimals") << 0 << 1.0 << 99.6 << "100" << 99.6;
    // The factor changes the value itself: value() gives 25 for 250 times 0.1, not only the text.
    QTest::newRow("factor") << -1 << 0.1 << 250.0 << "25" << 25.0;
    // Not-a-number and the infinities print as nan, inf and -inf whatever the decimals.
    QTest::newRow("not a number") << -1 << 1.0 << notNumber << "nan" << notNumber;
    QTest::newRow("infinite") << 2 << 1.0 << inf << "inf" << inf;
    QTest::newRow("minus infinite") << -1 << 1.0 << -inf << "-inf" << -inf;
}

void TestGaugeWidgets::valueTexts()
{
    QFETCH(int, decimals);
    QFETCH(double, factor);
    QFETCH(double, input);
    QFETCH(QString, text);
    QFETCH(double, shown);
    const GaugeDef def = makeDef(0, 100, decimals, factor);

    BasicGauge gauge;
    gauge.setGaugeDef(def);
    gauge.setValue(input);
    // The dial's text follows setValue at once.
    QCOMPARE(gauge.valueText(), text);

    TextValueWidget line;
    line.setGaugeDef(def);
    line.setValue(input);
    // The line's label takes the new text only on refresh().
    line.refresh();
    QCOMPARE(line.valueText(), text);
    QCOMPARE(line.valueLabel()->text(), text);
    // NaN equals nothing, not even itself, so it is checked with isnan.
    if (std::isnan(shown)) {
        QVERIFY(std::isnan(gauge.value()) && std::isnan(line.value()));
    } else {
        QCOMPARE(gauge.value(), shown);
        QCOMPARE(line.value(), shown);
    }
}

void TestGaugeWidgets::anglesFollowTheScale_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("angle");
    // The scale sweeps 270 degrees, from 225 at min to -45 at max: angle = 225 - 270 * (v - min) /
    // (max - min), so 50 of 0..100 gives 90, straight up.
    QTest::newRow("start") << 0.0 << 100.0 << 0.0 << 225.0;
    QTest::newRow("half") << 0.0 << 100.0 << 50.0 << 90.0;
    QTest::newRow("end") << 0.0 << 100.0 << 100.0 << -45.0;
    // Values outside the scale are not clamped: 150 gives 225 - 405 = -180, and -50 gives 225 +
    // 135 = 360.
    QTest::newRow("past the end") << 0.0 << 100.0 << 150.0 << -180.0;
    QTest::newRow("below the start") << 0.0 << 100.0 << -50.0 << 360.0;
    QTest::newRow("negative scale") << -10.0 << 10.0 << 0.0 << 90.0;
}

void TestGaugeWidgets::anglesFollowTheScale()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, value);
    QFETCH(double, angle);
    BasicGauge gauge;
    gauge.setGaugeDef(makeDef(min, max));
    QCOMPARE(gauge.angleOf(value), angle);
}

void TestGaugeWidgets::degenerateRangesDrawOneUnit_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("drawnMin");
    QTest::addColumn<double>("drawnMax");
    // A span that is zero, infinite or not a number is drawn as min..min+1, or as 0..1 when min
    // itself is no number.
    QTest::newRow("both 0") << 0.0 << 0.0 << 0.0 << 1.0;
    QTest::newRow("equal") << 5.0 << 5.0 << 5.0 << 6.0;
    QTest::newRow("max infinite") << 5.0 << inf << 5.0 << 6.0;
    QTest::newRow("min not a number") << notNumber << 10.0 << 0.0 << 1.0;
    // Min + 1 is Min again that far out: the unit range at 0 instead.
    QTest::newRow("span overflows") << -1e308 << 1e308 << 0.0 << 1.0;
}

void TestGaugeWidgets::degenerateRangesDrawOneUnit()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, drawnMin);
    QFETCH(double, drawnMax);
    BasicGauge gauge;
    const GaugeDef def = makeDef(min, max);
    gauge.setGaugeDef(def);
    QCOMPARE(gauge.scaleMin(), drawnMin);
    QCOMPARE(gauge.scaleMax(), drawnMax);
    // The drawn minimum has a finite angle and the scale has major ticks, so the dial can still be
    // painted.
    QVERIFY(std::isfinite(gauge.angleOf(drawnMin)));
    QVERIFY(!gauge.scaleDiv().ticks(QwtScaleDiv::MajorTick).isEmpty());
    // The definition stays as it was given.
    QCOMPARE(gauge.gaugeDef().min == min || (std::isnan(min) && std::isnan(gauge.gaugeDef().min)), true);
    QCOMPARE(gauge.gaugeDef().max, max);
}

void TestGaugeWidgets::dialBecomesSquare()
{
    BasicGauge gauge;
    gauge.setGaugeDef(makeDef(0, 100));
    // Taller than wide: the dial shrinks to its width, 208, and draws inside a 4 pixel margin.
    gauge.resize(208, 300);
    QVERIFY(settle(&gauge, &gauge));
    QCOMPARE(gauge.size(), QSize(208, 208));
    QCOMPARE(gauge.background().size(), QSize(208, 208));
    QCOMPARE(gauge.dialRect(), QRectF(4, 4, 200, 200));
    // A sixth of the dial at most: less where the digits need the room.
    QVERIFY(gauge.valueFont().pointSize() <= 200 / 6);
}

void TestGaugeWidgets::autoScaleMovesOnlyPassedLimits()
{
    GaugeWidget widget;
    widget.setGaugeDef(makeDef(0, 100));
    widget.setAutoScale(true);
    widget.resize(220, 260);
    QVERIFY(settle(&widget, widget.gauge()));
    // backgroundDraws counts rebuilds of the background pixmap; every later check is relative to
    // this count.
    const int draws = widget.gauge()->backgroundDraws();

    // In range, and at either limit: the scale stays and so does the picture.
    for (double v : {50.0, 0.0, 100.0, 100.0})
        widget.setValue(v);
    QCOMPARE(widget.gauge()->backgroundDraws(), draws);

    // Past the maximum the limit moves to the value itself, in the widget's definition and the
    // dial's alike, and the background is drawn once more.
    widget.setValue(130);
    QCOMPARE(widget.gaugeDef().max, 130.0);
    QCOMPARE(widget.gauge()->gaugeDef().max, 130.0);
    QCOMPARE(widget.gauge()->scaleMax(), 130.0);
    QCOMPARE(widget.gauge()->backgroundDraws(), draws + 1);
    // The same value again now lies at the limit, so nothing is redrawn.
    widget.setValue(130);
    QCOMPARE(widget.gauge()->backgroundDraws(), draws + 1);

    // Below the minimum only min moves; max keeps 130.
    widget.setValue(-5);
    QCOMPARE(widget.gaugeDef().min, -5.0);
    QCOMPARE(widget.gauge()->scaleMin(), -5.0);
    QCOMPARE(widget.gaugeDef().max, 130.0);
    QCOMPARE(widget.gauge()->backgroundDraws(), draws + 2);
    widget.setValue(-5);
    QCOMPARE(widget.gauge()->backgroundDraws(), draws + 2);

    // A value that is no number moves no limit and draws no needle.
    widget.setValue(notNumber);
    widget.setValue(inf);
    QCOMPARE(widget.gaugeDef().max, 130.0);
    QCOMPARE(widget.gaugeDef().min, -5.0);
    QCOMPARE(widget.gauge()->backgroundDraws(), draws + 2);
    // The value is still shown as text though the limits ignore it.
    QCOMPARE(widget.gauge()->valueText(), QString("inf"));
}

void TestGaugeWidgets::autoScaleComparesConvertedValues()
{
    // A generated definition (0..1) sitting at 0 before any data arrives.
    GaugeWidget fresh;
    fresh.setGaugeDef(makeDef(0, 1));
    fresh.setAutoScale(true);
    const int before = fresh.gauge()->backgroundDraws();
    // Five frames of 0 on a 0..1 scale: at the limit each time, so not one redraw.
    for (int frame = 0; frame < 5; ++frame)
        fresh.setValue(0);
    QCOMPARE(fresh.gauge()->backgroundDraws(), before);

    GaugeWidget scaled;
    scaled.setGaugeDef(makeDef(0, 100, -1, 0.1));
    scaled.setAutoScale(true);
    scaled.setValue(500); // shows 50: inside the scale
    QCOMPARE(scaled.gaugeDef().max, 100.0);
    // The comparison uses the converted 150, not the raw 1500, so max becomes 150 and the needle
    // sits at the scale's end, -45 degrees.
    scaled.setValue(1500); // shows 150
    QCOMPARE(scaled.gaugeDef().max, 150.0);
    QCOMPARE(scaled.gauge()->value(), 150.0);
    QCOMPARE(scaled.gauge()->angleOf(scaled.gauge()->value()), -45.0);
}

void TestGaugeWidgets::autoScaleOffKeepsTheScale()
{
    GaugeWidget widget;
    widget.setGaugeDef(makeDef(0, 100));
    // Without setAutoScale the limits stay 0..100 and the value is kept as given, even below the
    // scale.
    widget.setValue(130);
    widget.setValue(-5);
    QCOMPARE(widget.gaugeDef().max, 100.0);
    QCOMPARE(widget.gaugeDef().min, 0.0);
    QCOMPARE(widget.gauge()->value(), -5.0);
}

void TestGaugeWidgets::labelFontsFollowHeight_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("points");
    // Title and value grow with the label's height, 20 points at 60 and 32 at 120, while the unit
    // stays at 16; a 9 pixel value label gets 9 points.
    QTest::newRow("title 60") << "title" << 60 << 20;
    QTest::newRow("value 60") << "value" << 60 << 20;
    QTest::newRow("unit 60") << "unit" << 60 << 16;
    QTest::newRow("title 120") << "title" << 120 << 32;
    QTest::newRow("value 120") << "value" << 120 << 32;
    QTest::newRow("unit 120") << "unit" << 120 << 16;
    QTest::newRow("value 9") << "value" << 9 << 9;
}

void TestGaugeWidgets::labelFontsFollowHeight()
{
    QFETCH(QString, label);
    QFETCH(int, height);
    QFETCH(int, points);
    TextValueWidget line;
    MyLabel *l = label == "title" ? line.titleLabel() : label == "value" ? line.valueLabel() : line.unitLabel();
    // A resize event sent straight to the label refits its font; no window is shown.
    QResizeEvent event(QSize(150, height), l->size());
    QCoreApplication::sendEvent(l, &event);
    QCOMPARE(l->font().pointSize(), points);
    // underline() reports true for each of the three labels.
    QVERIFY(l->underline());

    // A dial's title: at least 12 points.
    GaugeWidget gauge;
    QResizeEvent small(QSize(150, 18), gauge.titleLabel()->size());
    QCoreApplication::sendEvent(gauge.titleLabel(), &small);
    QCOMPARE(gauge.titleLabel()->font().pointSize(), 12);
}

void TestGaugeWidgets::textLineShowsTitleValueAndUnit()
{
    TextValueWidget line;
    line.setGaugeDef(makeDef(0, 100, 0));
    line.setValue(1172);
    line.refresh();
    // Sized after the value is set; QTRY waits until the layout gives the unit label the full 60
    // pixels before any geometry is read.
    line.resize(900, 60);
    line.show();
    QVERIFY(QTest::qWaitForWindowExposed(&line));
    QTRY_COMPARE(line.unitLabel()->height(), 60);
    QCOMPARE(line.titleLabel()->text(), QString("Oil"));
    QCOMPARE(line.valueLabel()->text(), QString("1172"));
    QCOMPARE(line.unitLabel()->text(), QString("degC"));
    // Side by side, the unit inside the line at its right end.
    QVERIFY(line.rect().contains(line.unitLabel()->geometry()));
    QCOMPARE(line.unitLabel()->geometry().right(), line.rect().right());
    // The value ends left of where the unit starts, so the two never overlap.
    QVERIFY(line.valueLabel()->geometry().right() < line.unitLabel()->geometry().left());
    // At 60 pixels the same sizes as in the label table: unit 16, value 20.
    QCOMPARE(line.unitLabel()->font().pointSize(), 16);
    QCOMPARE(line.valueLabel()->font().pointSize(), 20);
}

void TestGaugeWidgets::textLineValueShowsWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("value");
    // A text line of the demo's screen "all" in a narrow window, with a
    // long title beside the value.
    QTest::newRow("wide, general") << 900 << 2247.61234;
    // At 340 and 260 pixels the height-fitted font would be too wide for the value, so it must
    // shrink to fit.
    QTest::newRow("narrow, general") << 340 << 2247.61234;
    QTest::newRow("narrow, exponent") << 420 << -1234567.8;
    QTest::newRow("very narrow, exponent") << 260 << -1234567.8;
}

void TestGaugeWidgets::textLineValueShowsWhole()
{
    QFETCH(int, width);
    QFETCH(double, value);
    GaugeDef def = makeDef(0, 5000);
    def.title = "Air per cylinder";
    def.unit = "mg/stroke";
    TextValueWidget line;
    line.setGaugeDef(def);
    line.resize(width, 60);
    line.show();
    QVERIFY(QTest::qWaitForWindowExposed(&line));
    // A short value first: the font it gets must not cut the longer one.
    line.setValue(7);
    line.refresh();
    QTRY_COMPARE(line.unitLabel()->height(), 60);
    line.setValue(value);
    line.refresh();
    MyLabel *shown = line.valueLabel();
    // The text's width in the label's font must fit the label's contents, or the text was cut.
    const int textWidth = QFontMetrics(shown->font()).horizontalAdvance(shown->text());
    QVERIFY2(textWidth <= shown->contentsRect().width(),
             qPrintable(QString("%1: %2 in %3").arg(shown->text()).arg(textWidth).arg(shown->contentsRect().width())));
    // Fitted to the height as before where the width allows it.
    if (width >= 900)
        QCOMPARE(shown->font().pointSize(), 20);
}

void TestGaugeWidgets::oddRangesAndValuesPaintWithoutWarnings_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("value");
    // Rows that put NaN or infinities into the range or the value, and one value far beyond the
    // scale with auto-scale on.
    QTest::newRow("min = max") << 0.0 << 0.0 << 0.0;
    QTest::newRow("not a number") << 0.0 << 100.0 << notNumber;
    QTest::newRow("infinite") << 0.0 << 100.0 << -inf;
    QTest::newRow("far outside") << 0.0 << 100.0 << 1e307;
    QTest::newRow("min not a number") << notNumber << notNumber << 3.0;
}

void TestGaugeWidgets::oddRangesAndValuesPaintWithoutWarnings()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, value);
    GaugeWidget widget;
    widget.setGaugeDef(makeDef(min, max));
    widget.setAutoScale(true);
    widget.resize(200, 240);
    QVERIFY(settle(&widget, widget.gauge()));
    warnings.clear();
    // Installed only after settle, so only what the new value and the paint that grab forces raise
    // is caught; the previous handler is back before any check.
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    widget.setValue(value);
    const QImage image = widget.grab().toImage();
    qInstallMessageHandler(previous);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    QVERIFY(!image.isNull());
}

void TestGaugeWidgets::valueDigitsUseTheSevenSegmentFont()
{
    BasicGauge gauge;
    // Both the requested family and the family QFontInfo resolves it to are checked.
    QCOMPARE(gauge.valueFont().family(), QString("digital counter 7"));
    QCOMPARE(QFontInfo(gauge.valueFont()).family(), QString("DSEG7 Classic"));
}

void TestGaugeWidgets::valueTextShowsWhole_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("value");
    // The demo's screen "all" at 960 x 750 gives dials of about 200 pixels,
    // its screen "dash" about 330, and on a wide screen 480.
    QTest::newRow("coolant, general") << 200 << 0.0 << 100.0 << -1 << "°C" << 54.2031;
    QTest::newRow("engine speed, general") << 200 << 0.0 << 5000.0 << -1 << "1/min" << 2247.6;
    QTest::newRow("engine speed, dash") << 330 << 0.0 << 5000.0 << 0 << "1/min" << 2487.0;
    QTest::newRow("engine speed, wide") << 480 << 0.0 << 5000.0 << 0 << "1/min" << 1530.0;
    QTest::newRow("small dial") << 90 << 0.0 << 5000.0 << 0 << "1/min" << 4999.0;
    QTest::newRow("negative, decimals") << 200 << -10.0 << 10.0 << 2 << "°C" << -9.87;
    QTest::newRow("beyond the scale") << 200 << 0.0 << 100.0 << -1 << "°C" << 1234567.0;
    QTest::newRow("small value, general") << 200 << 0.0 << 2.0 << -1 << "-" << 0.0123457;
}

void TestGaugeWidgets::valueTextShowsWhole()
{
    QFETCH(int, side);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(int, decimals);
    QFETCH(QString, unit);
    QFETCH(double, value);
    GaugeDef def = makeDef(min, max, decimals);
    def.unit = unit;
    // No needle: what the paint adds to the background is then the value.
    def.needleColor = QColor(0, 0, 0, 0);
    // Green digits on the dark background, so the changed pixels show where the readout was drawn.
    def.textColor = QColor("#00ff00");
    BasicGauge gauge;
    gauge.setGaugeDef(def);
    gauge.resize(side, side);
    QVERIFY(settle(&gauge, &gauge));
    gauge.setValue(value);
    const QImage background = gauge.background().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), background.size());

    // The bounding box of every pixel that differs between the painted dial and its bare
    // background; at 200 pixels the digits must stand at least 200 / 12 = 16 high.
    QRect digits;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != background.pixel(x, y))
                digits |= QRect(x, y, 1, 1);
    QVERIFY2(!digits.isEmpty(), qPrintable(gauge.valueText()));
    // Clear of every edge: a text cut by the widget reaches one.
    QVERIFY2(gauge.rect().adjusted(1, 1, -1, -1).contains(digits),
             qPrintable(QString("%1 at %2,%3 %4x%5 in %6").arg(gauge.valueText()).arg(digits.x()).arg(digits.y())
                            .arg(digits.width()).arg(digits.height()).arg(side)));
    // Over nothing of the scale: no label, tick, arc or unit under it.
    for (int y = digits.top(); y <= digits.bottom(); ++y)
        for (int x = digits.left(); x <= digits.right(); ++x)
            QVERIFY2(qGray(background.pixel(x, y)) < 40,
                     qPrintable(QString("%1 covers the scale at %2,%3").arg(gauge.valueText()).arg(x).arg(y)));
    // And not shrunk to nothing: the digits stay readable.
    QVERIFY2(digits.height() >= side / 12, qPrintable(QString::number(digits.height())));
}

void TestGaugeWidgets::decimalPointStandsApart_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    // PlayBack's self-scaling dials: the smallest that show the digits
    // after the point at all (smaller ones show fewer, see
    // fewerDigitsWhereTheyDoNotFit); the screen "all" in 1024 x 768 gives
    // about 117, a wide screen 480.
    QTest::newRow("self-scaling, 100") << 100 << 1068.248691 << -1 << 1068.248691;
    QTest::newRow("self-scaling, 75, small") << 75 << 58.599529 << -1 << 58.599529;
    QTest::newRow("boost, 117") << 117 << 3.0 << 2 << 1.75;
    QTest::newRow("injection time, 117") << 117 << 10.0 << 2 << 8.11;
    QTest::newRow("one decimal, 200") << 200 << 100.0 << 1 << 46.2;
    QTest::newRow("one decimal, 480") << 480 << 100.0 << 1 << 46.2;
}

void TestGaugeWidgets::decimalPointStandsApart()
{
    // The 7-segment font's own point is an eighth of the digits' height
    // and takes no room: on a small dial a grey pixel, and 1068.25 reads
    // as 106825.
    QFETCH(int, side);
    QFETCH(double, max);
    QFETCH(int, decimals);
    QFETCH(double, value);
    GaugeDef def = makeDef(0, max, decimals);
    def.needleColor = QColor(0, 0, 0, 0);
    BasicGauge gauge;
    gauge.setGaugeDef(def);
    gauge.resize(side, side);
    QVERIFY(settle(&gauge, &gauge));
    gauge.setValue(value);
    // shownText is what the readout draws, which may be shorter than valueText.
    QVERIFY(gauge.shownText().contains('.'));
    // readoutProblem returns an empty string when the readout in textColor passes its checks,
    // otherwise a message that the failure prints.
    const QString problem = DialPixels::readoutProblem(&gauge, def.textColor, def.title);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestGaugeWidgets::fewerDigitsWhereTheyDoNotFit_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Values far beyond a scale of 0..10: all their digits would be smaller
    // than digits read.
    QTest::newRow("eight decimals") << 110 << 10.0 << 8 << 12345678.12345678 << "12345678.12345678";
    QTest::newRow("negative, six decimals") << 90 << 10.0 << 6 << -1234567.654321 << "-1234567.654321";
    // PlayBack's self-scaling dials were 51 pixels in a main window of
    // 1024 x 768, the figure 5 pixels tall.
    QTest::newRow("self-scaling, 51") << 51 << 1068.248691 << -1 << 1068.248691 << "1068.25";
    QTest::newRow("self-scaling, 75") << 75 << 1068.248691 << -1 << 1068.248691 << "1068.25";
}

// A dial too small for all the digits of its value draws fewer after the
// point, at a size that reads, and asks for the room its whole digits
// need: given it, as a layout gives it, they read.
void TestGaugeWidgets::fewerDigitsWhereTheyDoNotFit()
{
    QFETCH(int, side);
    QFETCH(double, max);
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(QString, text);
    GaugeDef def = makeDef(0, max, decimals);
    def.needleColor = QColor(0, 0, 0, 0);
    BasicGauge gauge;
    gauge.setGaugeDef(def);
    gauge.resize(side, side);
    QVERIFY(settle(&gauge, &gauge));
    gauge.setValue(value);
    // minimumSizeHint asks for a square of at least 30 pixels; when that exceeds the side, the
    // dial is resized to it as a layout would, and repainted once the resize has settled.
    const QSize wanted = gauge.minimumSizeHint();
    QVERIFY(wanted.width() == wanted.height() && wanted.width() >= 30);
    if (wanted.width() > side) {
        gauge.resize(wanted);
        QTRY_VERIFY(gauge.size() == wanted && !gauge.isResizing());
        gauge.repaint();
    }
    const int before = gauge.valueFont().pointSize();
    // Set again so the readout is worked out for the new size.
    gauge.setValue(value);
    // The value stays what it is; the readout draws fewer digits after the
    // point, the same value rounded, no smaller than digits still read.
    QCOMPARE(gauge.valueText(), text);
    const QString shown = gauge.shownText();
    // Shorter than the full text, and never a bare -0 left by rounding a negative value.
    QVERIFY2(shown.size() < text.size() && shown != "-0", qPrintable(shown));
    const int point = shown.indexOf('.');
    const int digits = point < 0 ? 0 : shown.size() - point - 1;
    // Rounded to the shown digits: 1068.25 has 2, so it may differ from 1068.248691 by up to
    // 0.005; it differs by 0.001309.
    QVERIFY2(std::abs(shown.toDouble() - value) <= 0.5 * std::pow(10.0, -digits) + 1e-12, qPrintable(shown));
    // Fewer digits never come with a larger font than before the value was set again.
    QVERIFY(gauge.valueFont().pointSize() <= before);
    const QString problem = DialPixels::readoutProblem(&gauge, def.textColor, def.title);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QImage background = gauge.background().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage image = gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect drawn;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background.pixel(x, y))
                drawn |= QRect(x, y, 1, 1);
    // At least 10 pixels tall and clear of every edge.
    QVERIFY2(drawn.height() >= 10, qPrintable(QString("%1 drawn %2 high").arg(shown).arg(drawn.height())));
    QVERIFY(gauge.rect().adjusted(1, 1, -1, -1).contains(drawn));
}

void TestGaugeWidgets::cutLabelShowsItIsCut_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("lines");
    const QString name = "Vehicle acceleration (filtered) of the left front wheel";
    // The font follows the height up to 12 points: a label 45 pixels high
    // holds two lines.
    QTest::newRow("fits") << name << true << 600 << 20 << 1;
    QTest::newRow("a title, cut") << name << true << 160 << 20 << 1;
    QTest::newRow("one line, cut") << name << false << 160 << 20 << 1;
    QTest::newRow("two lines, cut") << name << true << 160 << 45 << 2;
    QTest::newRow("very narrow") << name << true << 20 << 20 << 1;
    // A first word wider than the label leaves one cut line, though 45 pixels would hold two.
    QTest::newRow("a word wider than the label")
        << "STAT_FAHRZEUGBESCHLEUNIGUNG_WERT of the car" << true << 160 << 45 << 1;
}

void TestGaugeWidgets::cutLabelShowsItIsCut()
{
    QFETCH(QString, title);
    QFETCH(bool, wrap);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, lines);
    MyLabel label;
    label.setWordWrap(wrap);
    label.setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    label.setText(title);
    // Caps the font at 12 points whatever the height.
    label.setMaxPointSize(12);
    label.resize(width, height);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    // Waits until the shown label has exactly this size before its shown text is read.
    QTRY_COMPARE(label.size(), QSize(width, height));
    const QString shown = label.shownText();
    const QStringList shownLines = shown.split('\n');
    QCOMPARE(shownLines.size(), lines);
    const QFontMetrics metrics(label.font());
    // Counts as fitting only when the whole title is narrower than the label in the label's font.
    if (metrics.horizontalAdvance(title) < width) {
        QCOMPARE(shown, title);
    } else {
        // Whole lines, the last one cut and marked so, every one inside.
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QString read = shownLines.join(' ');
        // Drops the ellipsis: with the line breaks read as spaces, the rest must be the title's
        // start.
        read.chop(1);
        QVERIFY2(title.startsWith(read), qPrintable(read));
        for (const QString &line : shownLines)
            QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
    }
    // The text stays what it is.
    QCOMPARE(label.text(), title);
    // labelProblem returns an empty string when the painted label passes its checks.
    const QString problem = DialPixels::labelProblem(&label);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestGaugeWidgets::needlePointsUpAtHalfScale()
{
    BasicGauge gauge;
    gauge.setGaugeDef(makeDef(0, 100));
    gauge.resize(200, 200);
    QVERIFY(settle(&gauge, &gauge));
    // 50 of 0..100 is angle 90, straight up from the centre.
    gauge.setValue(50);
    const QImage image = gauge.grab().toImage();
    const QPointF c = gauge.dialRect().center();
    // The needle's reach: half the dial's width less one pixel.
    const double length = (gauge.dialRect().width() - 2) / 2;
    const QColor red("#ff0000");
    // Along the needle above the centre, and nowhere the same distance below.
    for (double f : {0.2, 0.4, 0.6}) {
        QVERIFY2(near(image.pixelColor(int(c.x()), int(c.y() - f * length)), red), qPrintable(QString::number(f)));
        // At half those distances below the centre the red must be absent, so a needle pointing
        // down fails.
        QVERIFY(!near(image.pixelColor(int(c.x()), int(c.y() + f * length * 0.5)), red));
    }
    // A value that is no number takes the needle away.
    gauge.setValue(notNumber);
    const QImage without = gauge.grab().toImage();
    QVERIFY(!near(without.pixelColor(int(c.x()), int(c.y() - 0.4 * length)), red));
}

void TestGaugeWidgets::fillColourShowsInsideTheArc()
{
    GaugeDef def = makeDef(0, 100);
    def.fillColor = QColor("#2040a0");
    BasicGauge filled;
    filled.setGaugeDef(def);
    filled.resize(200, 200);
    QVERIFY(settle(&filled, &filled));
    // Value 0 puts the needle at 225 degrees, down and to the left, away from the sample point.
    filled.setValue(0);
    // Left of the centre, between the needle's rest and the digits.
    const QPoint inside(70, 100);
    QVERIFY(near(filled.grab().toImage().pixelColor(inside), def.fillColor));

    BasicGauge plain;
    plain.setGaugeDef(makeDef(0, 100));
    plain.resize(200, 200);
    QVERIFY(settle(&plain, &plain));
    // Without a fill colour the same point is black.
    QVERIFY(near(plain.grab().toImage().pixelColor(inside), Qt::black));
}

void TestGaugeWidgets::pressIsAnnouncedAndPassedOn()
{
    // Counts the presses that reach the parent.
    struct Parent : QWidget
    {
        int presses = 0;
        void mousePressEvent(QMouseEvent *) override { ++presses; }
    } parent;
    // Owned by parent and deleted with it.
    auto *widget = new GaugeWidget(&parent);
    widget->resize(200, 240);
    parent.resize(200, 240);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QSignalSpy clicked(widget, &GaugeWidget::clicked);
    // A left click on the dial inside the widget, near its top left corner.
    QTest::mouseClick(widget->gauge(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(clicked.count(), 1);
    // The signal carries the GaugeWidget itself, not the dial that was clicked.
    QCOMPARE(clicked.first().first().value<GaugeWidget *>(), widget);
    // The same press also reaches the parent, exactly once.
    QCOMPARE(parent.presses, 1);
}

// Runs every private slot; each _data slot feeds rows to the test of the same name.
QTEST_MAIN(TestGaugeWidgets)
#include "tst_gaugewidgets.moc"
