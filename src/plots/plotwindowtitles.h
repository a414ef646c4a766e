#pragma once
// The titles of the open plot windows. A window is titled by its job; where
// two windows' jobs read alike (one job title on two ECUs), each title names
// its ECU, as the data logger's lists do, and so do the names of the files
// the window saves. Once no other open window reads alike, a title is its
// job's alone again, as a single window's always is.
#include <QList>
#include <QString>
#include <QStringList>

class PlotWindow;

class PlotWindowTitles
{
public:
    // A window enters when it is made and leaves when it closes; the title
    // of every open window follows.
    static void add(PlotWindow *window);
    static void remove(PlotWindow *window);
    // The window's title among the open ones; its job's title when it is
    // not (or no longer) among them.
    static QString of(const PlotWindow *window);

private:
    static QList<PlotWindow *> &windows();
    // The titles of the open windows, in the order they entered.
    static QStringList titles();
    static void retitle();
};
