#pragma once
// The program as a new user of scripts/demo.sh meets it: the demo directory
// copied into a fresh working directory, "kelvo simulation" started there in
// a window of 1280 x 1000, and jobs chosen in the ECU list by clicking. With
// simulation false it starts as "scripts/demo.sh --no-simulation" does,
// running its jobs for real (the serial ECUs' telegrams on the port of
// "kelvo.ini").
#include "workdir.h"

#include <QString>
#include <memory>

class MainWindow;
class PlotWindow;
class QWidget;

class DemoSession
{
public:
    // demo: the source tree's demo/ directory.
    explicit DemoSession(const QString &demo, bool simulation = true);
    ~DemoSession();

    // The demo was copied and the main window is shown and active.
    bool isReady() const { return ready; }
    MainWindow &window() { return *mainWindow; }
    const WorkDir &workDir() const { return wd; }

    // Clicks the ECU, then double-clicks the job shown under that title;
    // false (with a warning) when either is not listed.
    bool chooseJob(const QString &ecu, const QString &jobTitle);
    // Chooses the job and waits for the plot window it opens to list at
    // least `rows` results; null (with a warning) when none comes.
    PlotWindow *openPlotWindow(const QString &ecu, const QString &jobTitle, int rows = 1);
    // Ticks the first `most` results of the window's table that carry a
    // number as it shows them, or with `numbers` false those that carry
    // none (byte data, texts); returns how many it ticked.
    static int tickResults(PlotWindow *window, bool numbers, int most = 1000);

    // With the environment variable naming a directory, saves the widget as
    // <name>.png there (and, with wholeScreen, the screen as
    // <name>-screen.png, which shows dialogs of their own too).
    static void shoot(QWidget *widget, const char *directoryVariable, const QString &name, bool wholeScreen = false);

private:
    WorkDir wd;
    std::unique_ptr<MainWindow> mainWindow;
    bool ready = false;
};
