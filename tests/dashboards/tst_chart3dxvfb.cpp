// What a 3-D surface opened from the 2-D chart draws on a real X server
// (OpenGL through Mesa), read from its pixels: the cells the chart's page
// shows empty are no points of it, and a surface of heights from 0.1 to
// 4294967295 lies whole inside its window, at the size it opens with and
// maximised.
#include "basic2dchart.h"
#include "chart3d.h"
#include "fakemdihost.h"
#include "plotwindowfeed.h"
#include "workdir.h"

#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

#include <cmath>
#include <memory>

class TestChart3DXvfb : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void emptyCellsDrawNothing_data();
    void emptyCellsDrawNothing();
    void wideRangeLiesInItsWindow_data();
    void wideRangeLiesInItsWindow();

private:
    std::unique_ptr<WorkDir> wd;
};

namespace {
CJob sample(double x, double y, double z)
{
    const QByteArray xs = QByteArray::number(x, 'g', 17);
    const QByteArray ys = QByteArray::number(y, 'g', 17);
    const QByteArray zs = QByteArray::number(z, 'g', 17);
    return PlotWindowFeed::makeJob("ECU", "J",
                                   {{"X", 8, 0, "", xs.constData()},
                                    {"Y", 8, 0, "", ys.constData()},
                                    {"Z", 8, 0, "", zs.constData()}});
}

struct Cell
{
    int row;
    int col;
    double z;
};

// A chart with the form's grid (10 x 10 bins over X 0..10000 and
// Y 0..100), X, Y and Z chosen and applied, fed a sample in the middle of
// each cell; then the surface of its "Last" page, at the size it opens
// with or maximised, once it has drawn them.
Chart3D *surfaceOf(FakeMdiHost &host, const QList<Cell> &cells, bool maximised)
{
    auto *chart = new Basic2DChart;
    host.addSubWindow(chart)->show();
    chart->setMainWnd(&host);
    chart->onJobFinished(sample(0, 0, 0), 0);
    chart->findChild<QComboBox *>("cmbYResult")->setCurrentIndex(1);
    chart->findChild<QComboBox *>("cmbCell")->setCurrentIndex(2);
    QTest::mouseClick(chart->findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    for (const Cell &c : cells)
        chart->onJobFinished(sample(c.col * 1000 + 500, c.row * 10 + 5, c.z), 0);
    QTest::mouseClick(chart->findChild<QPushButton *>("btn3DLast"), Qt::LeftButton);
    const QList<Chart3D *> opened = host.windows<Chart3D>();
    if (opened.isEmpty())
        return nullptr;
    Chart3D *surface = opened.last();
    // It was built empty when it was made; it takes the page's cells with
    // its timer.
    const int built = surface->rebuildCount();
    QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(surface->parentWidget());
    if (maximised)
        sub->showMaximized();
    host.area.setActiveSubWindow(sub);
    if (!QTest::qWaitForWindowExposed(surface))
        return nullptr;
    const int least = maximised ? host.size.width() * 3 / 4 : 299;
    if (!QTest::qWaitFor([&]() { return surface->width() > least && surface->rebuildCount() > built; }, 5000))
        return nullptr;
    for (const Cell &c : cells)
        if (!surface->holdsValue(c.row, c.col))
            return nullptr;
    return surface;
}

// The surface's own colours: its heights run from blue to red; the box, its
// numbers and the mesh are black or grey on white.
bool surfaceColour(QRgb p)
{
    return qGreen(p) < 90 && std::max(qRed(p), qBlue(p)) > 150;
}

// The frame as drawn once the view has settled: a frame read right after
// the window appeared may still be one drawn before.
QImage drawn(Chart3D *surface)
{
    QTest::qWait(200);
    surface->updateGL();
    return surface->grabFrameBuffer().convertToFormat(QImage::Format_RGB32);
}

// Pixels of the surface's colours within `radius` of a point.
int surfacePixelsNear(const QImage &image, const QPointF &at, int radius)
{
    int n = 0;
    const QPoint centre = at.toPoint();
    for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
        for (int x = centre.x() - radius; x <= centre.x() + radius; ++x)
            if (image.rect().contains(x, y) && surfaceColour(image.pixel(x, y)))
                ++n;
    return n;
}

// Where the surface puts a cell at a height.
QPointF cellOnScreen(Chart3D *surface, int row, int col, double z)
{
    const ChartVariables &grid = surface->chartVariables();
    return surface->project(Qwt3D::Triple(grid.xMin + col * (grid.xMax - grid.xMin) / grid.cols,
                                          grid.yMin + row * (grid.yMax - grid.yMin) / grid.rows, z));
}

QString describe(const QPointF &p)
{
    return QString("%1,%2").arg(p.x(), 0, 'f', 0).arg(p.y(), 0, 'f', 0);
}
} // namespace

void TestChart3DXvfb::init()
{
    wd = std::make_unique<WorkDir>();
}

void TestChart3DXvfb::cleanup()
{
    wd.reset();
}

void TestChart3DXvfb::emptyCellsDrawNothing_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("at its opening size") << false;
    QTest::newRow("maximised") << true;
}

// Cells of a drive scattered over the grid, one of them a value of 0 (a
// reading, drawn as any other): the page shows the cells between them
// empty, and the surface draws nothing at any height there, least of all a
// floor at 0 that no source gave; every cell set shows.
void TestChart3DXvfb::emptyCellsDrawNothing()
{
    QFETCH(bool, maximised);
    FakeMdiHost host(QSize(1200, 900));
    const QList<Cell> cells = {{2, 3, 0}, {5, 6, 12.5}, {8, 2, 14.7}, {7, 8, 13.2}, {3, 8, 11.9}};
    Chart3D *surface = surfaceOf(host, cells, maximised);
    QVERIFY(surface);
    const QImage image = drawn(surface);
    QVERIFY(!image.isNull());

    QList<QPointF> set;
    for (const Cell &c : cells)
        set << cellOnScreen(surface, c.row, c.col, c.z);
    // The empty cells at 0, the lowest height, and halfway up: where a
    // cell set is drawn close by, its dot may cover them.
    const ChartVariables &grid = surface->chartVariables();
    QStringList drawnThere;
    int probed = 0;
    for (int row = 0; row <= grid.rows; ++row) {
        for (int col = 0; col <= grid.cols; ++col) {
            if (surface->holdsValue(row, col))
                continue;
            for (double z : {0.0, 7.0}) {
                const QPointF at = cellOnScreen(surface, row, col, z);
                if (std::any_of(set.begin(), set.end(), [&](const QPointF &p) { return QLineF(p, at).length() < 12; }))
                    continue;
                ++probed;
                if (surfacePixelsNear(image, at, 1) > 0)
                    drawnThere << QString("%1,%2 at %3").arg(row).arg(col).arg(z);
            }
        }
    }
    QVERIFY(probed > 150);
    QVERIFY2(drawnThere.isEmpty(), qPrintable("empty cells drawn: " + drawnThere.join("; ")));
    for (int i = 0; i < cells.size(); ++i) {
        const Cell &c = cells[i];
        QVERIFY2(surfacePixelsNear(image, set[i], 3) >= 4, qPrintable(QString("cell %1,%2 (%3) not drawn at %4")
                                                                      .arg(c.row).arg(c.col).arg(c.z).arg(describe(set[i]))));
    }
}

void TestChart3DXvfb::wideRangeLiesInItsWindow_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("at its opening size") << false;
    QTest::newRow("maximised") << true;
}

// Heights of 0.1, 12345.678 and 4294967295 side by side, and a patch of
// neighbouring cells with the largest in a corner of the grid: the whole
// surface is drawn inside the window, its top included, and fills most of
// the window's height.
void TestChart3DXvfb::wideRangeLiesInItsWindow()
{
    QFETCH(bool, maximised);
    FakeMdiHost host(QSize(1200, 900));
    const QList<Cell> cells = {{2, 3, 0.1},          {5, 6, 12345.678},   {8, 2, 4294967295.0},
                               {0, 9, 0.1},          {0, 10, 12345.678},  {1, 9, 4294967295.0},
                               {1, 10, 4294967295.0}, {10, 0, 0.1},        {10, 10, 12345.678}};
    Chart3D *surface = surfaceOf(host, cells, maximised);
    QVERIFY(surface);
    const QImage image = drawn(surface);
    QVERIFY(!image.isNull());
    const QRect inside = image.rect().adjusted(2, 2, -2, -2);
    for (const Cell &c : cells) {
        const QPointF at = cellOnScreen(surface, c.row, c.col, c.z);
        QVERIFY2(inside.contains(at.toPoint()) && surfacePixelsNear(image, at, 3) >= 4,
                 qPrintable(QString("cell %1,%2 (%3) not seen at %4 in %5 x %6")
                                .arg(c.row).arg(c.col).arg(c.z, 0, 'g', 10).arg(describe(at))
                                .arg(image.width()).arg(image.height())));
    }
    QRect colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (surfaceColour(image.pixel(x, y)))
                colours |= QRect(x, y, 1, 1);
    const QString where = QString("surface drawn in %1,%2 %3x%4 of %5x%6")
                              .arg(colours.x()).arg(colours.y()).arg(colours.width()).arg(colours.height())
                              .arg(image.width()).arg(image.height());
    QVERIFY2(inside.contains(colours), qPrintable(where));
    QVERIFY2(colours.height() > image.height() / 2, qPrintable(where));
}

QTEST_MAIN(TestChart3DXvfb)
#include "tst_chart3dxvfb.moc"
