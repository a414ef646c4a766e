/*
 * Starts the program as a demo run does and drives it through its widgets. The constructor copies
 * the demo tree into the WorkDir and builds MainWindow with "kelvo", plus "simulation" when asked.
 * It then shows and activates the window, and ready records whether both the copy and the
 * activation succeeded. chooseJob selects the ECU and clicks the job, and openPlotWindow builds on
 * it by watching plotWindows() grow. tickResults and shoot are static and work on any window,
 * apart from the session.
 */
#include "demosession.h"

#include "ecujoblistwindow.h"
#include "exactnumber.h"
#include "mainwindow.h"
#include "plotwindow.h"
#include "resulttablemodel.h"
#include "resulttableview.h"

#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTest>

DemoSession::DemoSession(const QString &demo, bool simulation)
{
    // Copied before the window is built, so the window starts with the demo files in place; a
    // failed copy still builds the window but leaves ready false.
    const bool copied = wd.copyTree(demo);
    QStringList words{"kelvo"};
    if (simulation)
        words << "simulation";
    mainWindow = std::make_unique<MainWindow>(words);
    mainWindow->resize(1280, 1000);
    mainWindow->show();
    mainWindow->activateWindow();
    // qWaitForWindowActive gives up after its default timeout, which also leaves ready false.
    ready = copied && QTest::qWaitForWindowActive(mainWindow.get());
}

DemoSession::~DemoSession()
{
    // The window goes while its working directory is still there.
    mainWindow.reset();
}

bool DemoSession::chooseJob(const QString &ecu, const QString &jobTitle)
{
    MainWindow &w = *mainWindow;
    auto *ecus = w.ecuList()->findChild<QListWidget *>("listEcus");
    auto *jobs = w.ecuList()->findChild<QListWidget *>("listJobs");
    // Each row whose UserRole data equals ecu becomes current in turn; with no match the current
    // ECU is left as it was, which the check below catches.
    for (int row = 0; row < ecus->count(); ++row)
        if (ecus->item(row)->data(Qt::UserRole).toString() == ecu)
            ecus->setCurrentRow(row);
    if (w.currentEcu() != ecu) {
        qWarning("ECU %s is not listed", qPrintable(ecu));
        return false;
    }
    const QList<QListWidgetItem *> found = jobs->findItems(jobTitle, Qt::MatchExactly);
    if (found.isEmpty()) {
        qWarning("job %s is not listed", qPrintable(jobTitle));
        return false;
    }
    // Scrolled into view first, so the item's rectangle lies inside the viewport where the clicks
    // land.
    jobs->scrollToItem(found.first());
    const QRect rect = jobs->visualItemRect(found.first());
    QTest::mouseClick(jobs->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(jobs->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    return true;
}

PlotWindow *DemoSession::openPlotWindow(const QString &ecu, const QString &jobTitle, int rows)
{
    // Counted before choosing, so a plot window that already existed is never taken for the new
    // one; the last in the list is taken as the new one.
    const int before = mainWindow->plotWindows().size();
    if (!chooseJob(ecu, jobTitle))
        return nullptr;
    PlotWindow *window = nullptr;
    const bool opened = QTest::qWaitFor(
        [&]() {
            const QList<PlotWindow *> windows = mainWindow->plotWindows();
            window = windows.size() > before ? windows.last() : nullptr;
            // Also waits for the table to fill, since the window can appear before its results do;
            // with rows 1, a single result is enough.
            return window && window->findChild<ResultTableView *>("tableView")->tableModel()->rowCount() >= rows;
        },
        10000);
    if (!opened) {
        qWarning("no plot window with %d results for %s", rows, qPrintable(jobTitle));
        return nullptr;
    }
    return window;
}

int DemoSession::tickResults(PlotWindow *window, bool numbers, int most)
{
    ResultTableModel *model = window->findChild<ResultTableView *>("tableView")->tableModel();
    int ticked = 0;
    for (int row = 0; row < model->rowCount() && ticked < most; ++row) {
        double value = 0;
        // resultValue's answer (whether the result carries a number) is compared with numbers:
        // with true, rows with a number are ticked, with false, those without; value itself is not
        // used.
        if (ExactNumber::resultValue(model->userData(row, 0).value<CJobResult>(), value) == numbers) {
            // Ticked through the model's check state on column 0, as a click on the box would; the
            // loop stops once most are ticked.
            model->setCellData(row, 0, Qt::Checked, Qt::CheckStateRole);
            ++ticked;
        }
    }
    return ticked;
}

void DemoSession::shoot(QWidget *widget, const char *directoryVariable, const QString &name, bool wholeScreen)
{
    const QString dir = qEnvironmentVariable(directoryVariable);
    // Without the variable nothing is saved, so screenshots are taken only when asked for.
    if (dir.isEmpty())
        return;
    // A short wait so that pending updates are painted before the grab.
    QTest::qWait(300);
    if (!widget->grab().save(dir + "/" + name + ".png"))
        qWarning("cannot save %s", qPrintable(name));
    if (QScreen *screen = QGuiApplication::primaryScreen(); wholeScreen && screen)
        screen->grabWindow(0).save(dir + "/" + name + "-screen.png");
}
