// Gauge screens of the demo as a user meets them on a real X server: what
// their dials' digits and titles read as at the sizes the program opens them
// (PlayBack in main windows of 1600 x 1000 and 1024 x 768, the screen "all"
// and a plot window's Gauges in one of 1024 x 768), how tall their figures
// are drawn, and what a dial shows in the first frame, before any value.
// With KELVO_GAUGE_SHOTS naming a directory the test leaves screenshots
// there.
#include "basicgauge.h"
#include "csvlogwriter.h"
#include "ddecustomview.h"
#include "demosession.h"
#include "dialpixels.h"
#include "gaugecontainer.h"
#include "gaugelist.h"
#include "gaugesetupwindow.h"
#include "gaugewidget.h"
#include "mainwindow.h"
#include "mdiarea.h"
#include "mylabel.h"
#include "playbacktester.h"
#include "plotwindow.h"
#include "textvaluewidget.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>

#include <cmath>
#include <memory>

class TestGaugesXvfb : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void playBackDialsReadAsTheirValues_data();
    void playBackDialsReadAsTheirValues();
    void smallestDialsRead_data();
    void smallestDialsRead();
    void screenAllReadsInASmallWindow();
    void screenBeforeAnyValueShowsFaces();
    void gaugesForResultsWithoutNumberShowFaces();
    void textLinesKeepTitlesOffTheirNumbers_data();
    void textLinesKeepTitlesOffTheirNumbers();
    void dialUnitsKeepOffTheScaleNumbers_data();
    void dialUnitsKeepOffTheScaleNumbers();
    void dieselDashboardKeepsNamesOffTheirNumbers();

private:
    std::unique_ptr<DemoSession> demo;
};

namespace {
template <typename T> T *subWindowOf(MainWindow &w)
{
    for (QMdiSubWindow *sub : w.mdi()->subWindowList(QMdiArea::CreationOrder))
        if (T *found = qobject_cast<T *>(sub->widget()))
            return found;
    return nullptr;
}

bool resize(MainWindow &w, const QSize &size)
{
    w.resize(size);
    return QTest::qWaitFor([&]() { return w.size() == size; }, 5000);
}

// What the X server shows of a widget now.
QImage onScreen(QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The digits' colour: the definition's, else what a dial falls back to.
QColor textColourOf(const GaugeDef &def)
{
    return def.textColor.isValid() ? def.textColor : GaugeListBuilder::plotWindowDefaults().textColor;
}

// What is wrong with the dials' readouts and titles; `points` counts the
// values with a decimal point.
QString dialsProblem(const QList<GaugeWidget *> &dials, int *points)
{
    QStringList problems;
    for (GaugeWidget *dial : dials) {
        *points += dial->gauge()->valueText().contains('.') ? 1 : 0;
        problems << DialPixels::readoutProblem(dial->gauge(), textColourOf(dial->gaugeDef()), dial->gaugeDef().title)
                 << DialPixels::labelProblem(dial->titleLabel());
    }
    problems.removeAll(QString());
    return problems.join('\n');
}

// A dial that shows its face: the scale's pixels around it, and "--" (or a
// figure) in its readout.
QString faceProblem(GaugeWidget *dial, const QImage &shown)
{
    BasicGauge *gauge = dial->gauge();
    const QString name = dial->gaugeDef().title;
    if (shown.isNull() || gauge->width() < 30)
        return name + ": not laid out";
    int lit = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            lit += qGray(shown.pixel(x, y)) > 60 ? 1 : 0;
    // The arc alone is longer than the dial is wide.
    if (lit < gauge->width())
        return QString("%1: %2 pixels lit of a dial %3 wide").arg(name).arg(lit).arg(gauge->width());
    int ink = 0;
    DialPixels::inkBlobs(shown, gauge->valueRoom().toAlignedRect(), textColourOf(dial->gaugeDef()), &ink);
    if (ink < 2)
        return QString("%1: no \"%2\" in the readout %3")
            .arg(name, gauge->valueText(), DialPixels::describe(gauge->valueRoom().toAlignedRect()));
    return QString();
}

// Every dial's face as the X server shows it in the first frame the dial
// paints: the screen is read as soon as that frame has been put there,
// before anything else can repaint the dial.
class FirstFrames : public QObject
{
public:
    explicit FirstFrames(GaugeContainer *screen)
        : m_screen(screen)
    {
        for (GaugeWidget *dial : screen->gauges())
            dial->gauge()->installEventFilter(this);
    }

    bool allSeen() const { return m_seen.size() == m_screen->gauges().size(); }
    QString problems() const
    {
        QStringList found;
        for (GaugeWidget *dial : m_screen->gauges())
            if (!m_seen.value(dial).isEmpty())
                found << m_seen.value(dial);
        return found.join('\n');
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        for (GaugeWidget *dial : m_screen->gauges()) {
            if (watched != dial->gauge() || m_seen.contains(dial) || m_pending.contains(dial))
                continue;
            m_pending << dial;
            // Called once the paint round this paint belongs to has been
            // flushed to the window.
            QMetaObject::invokeMethod(
                this,
                [this, dial]() {
                    m_pending.removeAll(dial);
                    m_seen.insert(dial, faceProblem(dial, onScreen(dial->gauge())));
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    GaugeContainer *m_screen;
    QList<GaugeWidget *> m_pending;
    QHash<GaugeWidget *, QString> m_seen;
};

// F3, the ECU and the screen picked, Show.
GaugeContainer *showScreen(MainWindow &w, const QString &ecu, const QString &name)
{
    QTest::keyClick(&w, Qt::Key_F3);
    GaugeSetupWindow *setup = nullptr;
    if (!QTest::qWaitFor([&]() { return (setup = subWindowOf<GaugeSetupWindow>(w)) != nullptr; }, 5000))
        return nullptr;
    auto *ecus = setup->findChild<QComboBox *>("comboBox");
    ecus->setCurrentIndex(ecus->findText(ecu));
    auto *list = setup->findChild<QListWidget *>("listWidget");
    const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
    if (found.size() != 1)
        return nullptr;
    list->setCurrentItem(found.first());
    QTest::mouseClick(setup->findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    return subWindowOf<GaugeContainer>(w);
}

bool settled(GaugeContainer *screen)
{
    const QList<GaugeWidget *> dials = screen->gauges();
    return std::all_of(dials.begin(), dials.end(), [](GaugeWidget *g) {
        return !g->gauge()->isResizing() && g->gauge()->background().size() == g->gauge()->size();
    });
}

// PlayBack of the demo's log, stepped to its second row, which holds
// 1068.248691 and 58.599529: its gauge screen once both show.
GaugeContainer *playBackDemoLog(MainWindow &w)
{
    w.findChild<QAction *>("actionPlayBackTester")->trigger();
    auto *tester = subWindowOf<PlayBackTester>(w);
    if (!tester)
        return nullptr;
    auto *files = tester->findChild<QComboBox *>("cmbCsvFile");
    files->setCurrentIndex(files->findText("demo-drive.csv"));
    tester->findChild<QPushButton *>("pushButton_5")->click();
    if (!QTest::qWaitFor([&]() { return tester->gaugeScreen() != nullptr; }, 30000))
        return nullptr;
    GaugeContainer *screen = tester->gaugeScreen();
    const QList<GaugeWidget *> dials = screen->gauges();
    QTest::keyClick(tester, Qt::Key_Right);
    auto shows = [&](const QString &text) {
        return std::any_of(dials.begin(), dials.end(), [&](GaugeWidget *g) { return g->gauge()->valueText() == text; });
    };
    if (!QTest::qWaitFor([&]() { return shows("1068.25") && shows("58.5995"); }, 10000))
        return nullptr;
    return screen;
}

// Scrolls a dial or text line into sight where its screen scrolls.
void bringIntoSight(QWidget *widget)
{
    for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(p)) {
            area->ensureWidgetVisible(widget, 0, 0);
            break;
        }
    }
}
} // namespace

void TestGaugesXvfb::init()
{
    demo = std::make_unique<DemoSession>(QStringLiteral(KELVO_SOURCE_DIR) + "/demo");
    QVERIFY(demo->isReady());
}

void TestGaugesXvfb::cleanup()
{
    demo.reset();
}

void TestGaugesXvfb::playBackDialsReadAsTheirValues_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1600x1000") << QSize(1600, 1000);
    QTest::newRow("1024x768") << QSize(1024, 768);
}

// PlayBack opens its gauge screen at half of the main window: nineteen
// dials, the self-scaling ones with six-digit values, titled with the
// results' names ("Vehicle acceleration (filtered)" beside "Vehicle
// acceleration"). The second row of the demo's log holds 1068.248691 and
// 58.599529.
void TestGaugesXvfb::playBackDialsReadAsTheirValues()
{
    QFETCH(QSize, size);
    MainWindow &w = demo->window();
    QVERIFY(resize(w, size));
    GaugeContainer *screen = playBackDemoLog(w);
    QVERIFY(screen);
    const QList<GaugeWidget *> dials = screen->gauges();
    QVERIFY(dials.size() > 12);
    QTRY_VERIFY_WITH_TIMEOUT(settled(screen), 5000);
    DemoSession::shoot(&w, "KELVO_GAUGE_SHOTS", QString("playback-%1x%2").arg(size.width()).arg(size.height()));

    int points = 0;
    const QString problem = dialsProblem(dials, &points);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(points >= 8);

    // The same results as text lines: title, value and unit.
    QTest::mouseClick(screen, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QVERIFY(!screen->isShowingGauges());
    const QList<TextValueWidget *> lines = screen->textLines();
    QTRY_VERIFY(std::all_of(lines.begin(), lines.end(), [](TextValueWidget *l) { return l->titleLabel()->isVisible(); }));
    QCoreApplication::processEvents();
    DemoSession::shoot(&w, "KELVO_GAUGE_SHOTS", QString("playback-lines-%1x%2").arg(size.width()).arg(size.height()));
    for (TextValueWidget *line : lines) {
        for (MyLabel *label : {line->titleLabel(), line->unitLabel()}) {
            const QString problem = DialPixels::labelProblem(label);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
    }
}

void TestGaugesXvfb::smallestDialsRead_data()
{
    QTest::addColumn<bool>("playBack");
    QTest::newRow("PlayBack of demo-drive.csv") << true;
    QTest::newRow("a plot window's Gauges for 13 results") << false;
}

// The smallest dials the program opens: in a main window of 1024 x 768,
// PlayBack's nineteen and a plot window's Gauges for thirteen results, each
// screen in half of the main window. Every dial, brought into sight where
// the screen scrolls, is seen whole, and its figure is drawn at least 10
// pixels tall: a 7-segment digit is three bars over each other with a gap
// between each two, and below two pixels a bar is a grey smear that runs
// into its neighbours (3 x 2 + 2 x 2 = 10). That is about the digits of the
// program's own smallest text (9 points); the dials drew them 5 pixels
// tall, "1068.25" as one blot. The figures read as their values; so do
// the text lines of the same screen.
void TestGaugesXvfb::smallestDialsRead()
{
    QFETCH(bool, playBack);
    const int readableDigitHeight = 10;
    MainWindow &w = demo->window();
    QVERIFY(resize(w, QSize(1024, 768)));
    GaugeContainer *screen = nullptr;
    if (playBack) {
        screen = playBackDemoLog(w);
        QVERIFY(screen);
        QVERIFY(screen->gauges().size() > 12);
    } else {
        PlotWindow *window = demo->openPlotWindow("MSV70", "Measurement values");
        QVERIFY(window);
        QCOMPARE(DemoSession::tickResults(window, true, 13), 13);
        QTest::mouseClick(window->findChild<QPushButton *>("btnGauge"), Qt::LeftButton);
        screen = subWindowOf<GaugeContainer>(w);
        QVERIFY(screen);
        QCOMPARE(screen->gauges().size(), 13);
    }
    const QList<GaugeWidget *> dials = screen->gauges();
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(dials.begin(), dials.end(), [](GaugeWidget *g) { return g->gauge()->hasValue(); }),
                             10000);
    w.mdi()->setActiveSubWindow(screen->subWindow());
    screen->subWindow()->raise();
    QTRY_VERIFY_WITH_TIMEOUT(settled(screen), 5000);
    DemoSession::shoot(&w, "KELVO_GAUGE_SHOTS", playBack ? "smallest-playback" : "smallest-gauges");

    for (GaugeWidget *dial : dials) {
        bringIntoSight(dial);
        BasicGauge *gauge = dial->gauge();
        const QString name = dial->gaugeDef().title + " (" + gauge->valueText() + ")";
        // Laid out with the room it asks for, and in sight.
        QTRY_VERIFY2_WITH_TIMEOUT(gauge->width() >= gauge->minimumSizeHint().width()
                                      && gauge->visibleRegion() == QRegion(gauge->rect()),
                                  qPrintable(name + ": not seen whole"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(screen), 5000);
        QCoreApplication::processEvents();
        const QImage shown = onScreen(gauge);
        const QRect room = gauge->valueRoom().toAlignedRect().adjusted(-1, -1, 1, 1);
        const QRect figure = DialPixels::figureInk(shown, room, textColourOf(dial->gaugeDef()));
        QVERIFY2(figure.height() >= readableDigitHeight,
                 qPrintable(QString("%1: \"%2\" drawn %3 pixels tall on a dial %4 wide")
                                .arg(name, gauge->shownText())
                                .arg(figure.height())
                                .arg(gauge->width())));
    }
    int points = 0;
    const QString problem = dialsProblem(dials, &points);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // The same values as text lines.
    QTest::mouseClick(screen, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QVERIFY(!screen->isShowingGauges());
    const QList<TextValueWidget *> lines = screen->textLines();
    QTRY_VERIFY(std::all_of(lines.begin(), lines.end(), [](TextValueWidget *l) { return l->valueLabel()->isVisible(); }));
    QCoreApplication::processEvents();
    DemoSession::shoot(&w, "KELVO_GAUGE_SHOTS", playBack ? "smallest-playback-lines" : "smallest-gauges-lines");
    for (TextValueWidget *line : lines) {
        // At the lines' smallest font at least, the value whole (or with
        // fewer digits after the point, as the dial), in sight.
        MyLabel *value = line->valueLabel();
        const QString name = line->titleLabel()->text() + " (" + line->valueText() + ")";
        QVERIFY2(value->font().pointSize() >= value->minPointSize(),
                 qPrintable(QString("%1 at %2 points").arg(name).arg(value->font().pointSize())));
        QVERIFY2(value->text() == line->valueText()
                     || (line->valueText().startsWith(value->text().section('.', 0, 0))
                         && value->text().size() < line->valueText().size()),
                 qPrintable(name + ": " + value->text()));
        QVERIFY2(QFontMetrics(value->font()).horizontalAdvance(value->text()) <= value->contentsRect().width(),
                 qPrintable(name + ": cut"));
        bringIntoSight(line);
        QTRY_VERIFY2(value->visibleRegion() == QRegion(value->rect()), qPrintable(name + ": not seen whole"));
    }
}

// The demo's screen "all" (thirteen dials in four columns) in a main window
// of 1024 x 768, MSV70's measurement values running: the points of the
// values with decimals, and the long titles.
void TestGaugesXvfb::screenAllReadsInASmallWindow()
{
    MainWindow &w = demo->window();
    QVERIFY(resize(w, QSize(1024, 768)));
    QVERIFY(demo->openPlotWindow("MSV70", "Measurement values"));
    GaugeContainer *screen = showScreen(w, "MSV70", "all");
    QVERIFY(screen);
    screen->subWindow()->raise();
    const QList<GaugeWidget *> dials = screen->gauges();
    QCOMPARE(dials.size(), 13);
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(dials.begin(), dials.end(), [](GaugeWidget *g) { return g->gauge()->hasValue(); }),
                             10000);
    QTRY_VERIFY_WITH_TIMEOUT(settled(screen), 5000);
    DemoSession::shoot(&w, "KELVO_GAUGE_SHOTS", "all-1024x768");
    int points = 0;
    const QString problem = dialsProblem(dials, &points);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(points >= 5);
}

// The screen "all" opened with no job running: every dial's first frame
// shows its face and "--", without a move of the window and without a
// value.
void TestGaugesXvfb::screenBeforeAnyValueShowsFaces()
{
    MainWindow &w = demo->window();
    // The screen exists once Show has been pressed; its dials paint only
    // when the event loop runs again.
    GaugeContainer *screen = showScreen(w, "MSV70", "all");
    QVERIFY(screen);
    QCOMPARE(screen->gauges().size(), 13);
    auto frames = std::make_unique<FirstFrames>(screen);
    QTRY_VERIFY_WITH_TIMEOUT(frames->allSeen(), 5000);
    DemoSession::shoot(&w, "KELVO_GAUGE_SHOTS", "all-before-values");
    QVERIFY2(frames->problems().isEmpty(), qPrintable(frames->problems()));
    for (GaugeWidget *dial : screen->gauges())
        QVERIFY(!dial->gauge()->hasValue());
}

// A plot window's Gauges button for ticked results that carry no number
// (byte data, texts): their dials never get a value, and show their faces
// and "--" from the first frame.
void TestGaugesXvfb::gaugesForResultsWithoutNumberShowFaces()
{
    MainWindow &w = demo->window();
    PlotWindow *window = demo->openPlotWindow("MSV70", "Measurement values", 3);
    QVERIFY(window);
    const int ticked = DemoSession::tickResults(window, false);
    QVERIFY(ticked > 0);
    QTest::mouseClick(window->findChild<QPushButton *>("btnGauge"), Qt::LeftButton);
    GaugeContainer *screen = subWindowOf<GaugeContainer>(w);
    QVERIFY(screen);
    QCOMPARE(screen->gauges().size(), ticked);
    auto frames = std::make_unique<FirstFrames>(screen);
    QTRY_VERIFY_WITH_TIMEOUT(frames->allSeen(), 5000);
    DemoSession::shoot(&w, "KELVO_GAUGE_SHOTS", "gauges-without-numbers");
    QVERIFY2(frames->problems().isEmpty(), qPrintable(frames->problems()));
    // Jobs keep coming; none gives these dials a value.
    QTest::qWait(300);
    for (GaugeWidget *dial : screen->gauges())
        QVERIFY(!dial->gauge()->hasValue());
}

namespace {
// Where a label's text is drawn in a picture of the line: the columns of
// its pixels in the text's colour (grey edges included), above the line
// the label draws along its bottom.
QRect textInk(const QImage &line, MyLabel *label)
{
    const QRect area = label->geometry().adjusted(0, 0, 0, -3);
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (line.rect().contains(x, y) && qGray(line.pixel(x, y)) > 90)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// What is wrong with a text line as drawn, or nothing: its title is drawn
// apart from its number, at least a space of its font between them,
// and ends in "…" where it is cut; the number shows all its digits at the
// lines' smallest font or larger; the unit stands apart from the number.
QString textLineProblem(TextValueWidget *line)
{
    MyLabel *title = line->titleLabel();
    MyLabel *value = line->valueLabel();
    MyLabel *unit = line->unitLabel();
    const QString name = title->text() + " (" + line->valueText() + ")";
    if (value->font().pointSize() < value->minPointSize())
        return QString("%1 at %2 points").arg(name).arg(value->font().pointSize());
    if (value->text() != line->valueText())
        return name + ": shown as " + value->text();
    const QString shown = title->shownText();
    if (shown != title->text() && !shown.endsWith(QChar(0x2026)))
        return name + ": title cut to " + shown;
    const QImage picture = line->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect titleInk = textInk(picture, title);
    const QRect numberInk = textInk(picture, value);
    const QRect unitInk = textInk(picture, unit);
    if (!titleInk.isValid() || !numberInk.isValid())
        return name + ": nothing drawn";
    if (numberInk.left() - titleInk.right() <= QFontMetrics(title->font()).horizontalAdvance(QLatin1Char(' ')))
        return QString("%1: title drawn to x %2, number from x %3 in a line %4 wide")
            .arg(name).arg(titleInk.right()).arg(numberInk.left()).arg(line->width());
    if (unitInk.isValid()
        && unitInk.left() - numberInk.right() <= QFontMetrics(unit->font()).horizontalAdvance(QLatin1Char(' ')))
        return QString("%1: number drawn to x %2, unit from x %3").arg(name).arg(numberInk.right()).arg(unitInk.left());
    return QString();
}
} // namespace

void TestGaugesXvfb::textLinesKeepTitlesOffTheirNumbers_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("playBack");
    for (const QSize &size : {QSize(1600, 1000), QSize(1400, 1000), QSize(1280, 1000), QSize(1024, 768), QSize(800, 600)})
        QTest::addRow("PlayBack of a PLX log, %dx%d", size.width(), size.height()) << size << true;
    for (const QSize &size : {QSize(1280, 1000), QSize(1024, 768), QSize(800, 600)})
        QTest::addRow("screen \"all\" live, %dx%d", size.width(), size.height()) << size << false;
}

// Gauge screens switched to text lines at the sizes the program opens them
// (PlayBack's at half of the main window): a PLX hub's log in PlayBack,
// whose "Wideband air/fuel #0" beside 0.824 read "#00.824", and the demo's
// screen "all" with MSV70's measurement values running. No title runs into
// its number, at any of these sizes.
void TestGaugesXvfb::textLinesKeepTitlesOffTheirNumbers()
{
    QFETCH(QSize, size);
    QFETCH(bool, playBack);
    MainWindow &w = demo->window();
    QVERIFY(resize(w, size));
    GaugeContainer *screen = nullptr;
    if (playBack) {
        CsvLogOptions options;
        options.prefix = "plx_";
        const qint64 start = QDateTime::currentMSecsSinceEpoch() - 60000;
        QString file;
        {
            CsvLogWriter writer(options, start);
            writer.addColumn("", "PLX_SERIAL_REALTIME", "STAT_AFR_0", "Wideband air/fuel #0");
            writer.addColumn("", "PLX_SERIAL_REALTIME", "STAT_RPM_0", "Engine speed #0");
            writer.addColumn("", "PLX_SERIAL_REALTIME", "STAT_EGT_0", "Exhaust gas temperature #0");
            writer.start();
            for (int i = 0; i < 3; ++i)
                writer.write("", "PLX_SERIAL_REALTIME", start + 100 * i + 20,
                             {{"STAT_AFR_0", "0.824"}, {"STAT_RPM_0", "1955"}, {"STAT_EGT_0", "812.5"}});
            file = writer.stop();
        }
        w.findChild<QAction *>("actionPlayBackTester")->trigger();
        auto *tester = subWindowOf<PlayBackTester>(w);
        QVERIFY(tester);
        auto *files = tester->findChild<QComboBox *>("cmbCsvFile");
        files->setCurrentIndex(files->findText(QFileInfo(file).fileName()));
        QVERIFY(files->currentIndex() >= 0);
        tester->findChild<QPushButton *>("pushButton_5")->click();
        QTRY_VERIFY_WITH_TIMEOUT(tester->gaugeScreen() != nullptr, 30000);
        screen = tester->gaugeScreen();
        QTest::keyClick(tester, Qt::Key_Right);
        QCOMPARE(screen->textLines().size(), 3);
    } else {
        QVERIFY(demo->openPlotWindow("MSV70", "Measurement values"));
        screen = showScreen(w, "MSV70", "all");
        QVERIFY(screen);
        screen->subWindow()->raise();
        QCOMPARE(screen->textLines().size(), 13);
    }
    QTest::mouseClick(screen, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QVERIFY(!screen->isShowingGauges());
    const QList<TextValueWidget *> lines = screen->textLines();
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(lines.begin(), lines.end(),
                                         [](TextValueWidget *l) {
                                             return l->valueLabel()->isVisible()
                                                 && l->valueText() != BasicGauge::noValueText();
                                         }),
                             10000);
    if (playBack)
        QCOMPARE(lines.first()->valueText(), QString("0.824"));
    QCoreApplication::processEvents();
    DemoSession::shoot(&w, "KELVO_GAUGE_SHOTS",
                       QString("%1-lines-%2x%3").arg(playBack ? "plx" : "all").arg(size.width()).arg(size.height()));
    for (TextValueWidget *line : lines) {
        bringIntoSight(line);
        QTRY_VERIFY2(line->visibleRegion() == QRegion(line->rect()), qPrintable(line->titleLabel()->text() + ": not seen whole"));
        // Values keep coming in the live screen: a line is read as it is
        // drawn, once any new figure has been laid out.
        QCoreApplication::processEvents();
        const QString problem = textLineProblem(line);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

void TestGaugesXvfb::dialUnitsKeepOffTheScaleNumbers_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("unit");
    // The sizes of the smallest dials the screens show to large ones; the
    // units of the demo's dials and of PLX sensors.
    for (int side : {90, 120, 160, 240})
        for (const char *unit : {"mg/stroke", "AFR gasoline", "% positive", "Water degC", "1/min"})
            QTest::addRow("%d, %s", side, unit) << side << QString(unit);
}

// A dial's unit stands between the ends of its scale, at the height of
// their numbers: a unit wider than the room between them ends in "…" and
// keeps a space's width from each ("0mg/stroke1200" read as one).
void TestGaugesXvfb::dialUnitsKeepOffTheScaleNumbers()
{
    QFETCH(int, side);
    QFETCH(QString, unit);
    GaugeDef def = GaugeListBuilder::plotWindowDefaults();
    def.title = "Air per cylinder";
    def.min = 0;
    def.max = 1200;
    def.unit = unit;
    QWidget window;
    window.setStyleSheet("background-color:black");
    GaugeWidget with(&window);
    GaugeWidget without(&window);
    with.setGaugeDef(def);
    def.unit.clear();
    without.setGaugeDef(def);
    with.setGeometry(0, 0, side, side + 30);
    without.setGeometry(side + 10, 0, side, side + 30);
    window.resize(2 * side + 20, side + 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto drawn = [](GaugeWidget *g) {
        return !g->gauge()->isResizing() && g->gauge()->background().size() == g->gauge()->size();
    };
    QTRY_VERIFY(drawn(&with) && drawn(&without));
    QCOMPARE(with.gauge()->size(), without.gauge()->size());
    // The unit's pixels: where the two backgrounds differ. The scale's
    // numbers: the light pixels of the one without, in the unit's rows.
    const QImage a = with.gauge()->background().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage b = without.gauge()->background().toImage().convertToFormat(QImage::Format_RGB32);
    QRect unitInk;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                unitInk |= QRect(x, y, 1, 1);
    const QString shown = with.gauge()->shownUnit();
    QVERIFY2(shown == unit || shown.isEmpty() || shown.endsWith(QChar(0x2026)), qPrintable(shown));
    if (shown.isEmpty())
        return;
    QVERIFY2(unitInk.isValid(), "no unit drawn");
    int nearest = a.width();
    for (int y = unitInk.top(); y <= unitInk.bottom(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            if (qGray(b.pixel(x, y)) <= 90 || (x >= unitInk.left() && x <= unitInk.right()))
                continue;
            nearest = qMin(nearest, x < unitInk.left() ? unitInk.left() - x : x - unitInk.right());
        }
    }
    // The scale's font, as the dial sizes it.
    const QFont scaleFont(QStringLiteral("Arial Narrow"), qMax(1, (with.gauge()->height() - 8) / 15));
    QVERIFY2(nearest > QFontMetrics(scaleFont).horizontalAdvance(QLatin1Char(' ')) / 2,
             qPrintable(QString("\"%1\" drawn in %2, %3 pixels from a number of the scale")
                            .arg(shown, DialPixels::describe(unitInk)).arg(nearest)));
}

// The diesel dashboard's labels, a name and its number on one line: a
// space's width between them also where the number fills its place
// ("Water:88.50 °C", "Inj. duration:1905.0 µs" read as one).
void TestGaugesXvfb::dieselDashboardKeepsNamesOffTheirNumbers()
{
    MainWindow &w = demo->window();
    w.findChild<QAction *>("actionDDE6_M47")->trigger();
    auto *view = subWindowOf<DDECustomView>(w);
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    CJob job;
    job.ecuName = "D73N57C0";
    job.jobName = "MW_SELECT_LESEN_NORM";
    for (const auto &r : std::initializer_list<std::pair<const char *, double>>{
             {"STAT_ENG_NAVRG_WERT", 2450},         {"STAT_CTSCD_TCLNT_WERT", 88.5},
             {"STAT_AFSCD_MAIRPERCYL_WERT", 1610},  {"STAT_BPACD_ROUT_WERT", 100},
             {"STAT_BPSCD_pOutVal_WERT", 2210},     {"STAT_IATSCD_TAIRCATS_WERT", -41.2},
             {"STAT_LSU_RLMBD[0]_WERT", 1.35},      {"STAT_RAILCD_PPEAK_WERT", 1180},
             {"STAT_INJCRV_QMI1DES_WERT", 31.5},    {"STAT_INJCRV_TIMI1ET_WERT", 1905},
             {"STAT_INJCRV_PHIMI1DES_WERT", -12.5}, {"AFSCD_Afr", 19.8},
             {"InjCrv_eoiMI1", 14.2}}) {
        CJobResult result;
        result.name = r.first;
        result.format = 8;
        result.realValue = r.second;
        result.setTextValue(QByteArray::number(r.second).constData());
        job.addResult(result);
    }
    view->onJobFinished(job, 0);
    DemoSession::shoot(view, "KELVO_GAUGE_SHOTS", "diesel-dashboard");
    // The columns of a label's pixels in any colour but the panel's.
    auto inkColumns = [](QLabel *label) {
        const QImage image = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVector<bool> columns(image.width(), false);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qMax(qRed(image.pixel(x, y)), qMax(qGreen(image.pixel(x, y)), qBlue(image.pixel(x, y)))) > 90)
                    columns[x] = true;
        return columns;
    };
    int checked = 0;
    for (QLabel *label : view->findChildren<QLabel *>()) {
        const QString text = label->text();
        const int colon = text.indexOf(':');
        if (colon < 0 || text.contains("<BR>") || !label->isVisible())
            continue;
        // The name alone, drawn as the label draws it.
        label->setText(text.left(colon + 1));
        const QVector<bool> name = inkColumns(label);
        label->setText(text);
        const QVector<bool> whole = inkColumns(label);
        int nameEnd = -1;
        for (int x = 0; x < name.size(); ++x)
            if (name[x])
                nameEnd = x;
        int numberStart = -1;
        for (int x = nameEnd + 1; x < whole.size() && numberStart < 0; ++x)
            if (whole[x])
                numberStart = x;
        QVERIFY2(nameEnd >= 0 && numberStart > nameEnd, qPrintable(text));
        QVERIFY2(numberStart - nameEnd > QFontMetrics(label->font()).horizontalAdvance(QLatin1Char(' ')),
                 qPrintable(QString("\"%1\": name drawn to x %2, number from x %3").arg(text).arg(nameEnd).arg(numberStart)));
        ++checked;
    }
    QVERIFY(checked >= 10);
}

QTEST_MAIN(TestGaugesXvfb)
#include "tst_gaugesxvfb.moc"
