/*
 * Keeps one list of the open plot windows, in the order they entered, and derives every window's
 * title from it by passing each window's job title and job to JobIdentity::distinctTexts. Adding
 * or removing a window retitles all open windows, because one window's arrival or departure can
 * change how the others must read.
 */
#include "plotwindowtitles.h"

#include "jobidentity.h"
#include "plotwindow.h"

#include <QPair>

QList<PlotWindow *> &PlotWindowTitles::windows()
{
    // Windows live and die in the GUI thread only.
    static QList<PlotWindow *> open;
    return open;
}

QStringList PlotWindowTitles::titles()
{
    QList<QPair<QString, CJob>> entries;
    for (PlotWindow *w : qAsConst(windows()))
        entries << qMakePair(w->jobTitleText(), w->job());
    return JobIdentity::distinctTexts(entries);
}

void PlotWindowTitles::add(PlotWindow *window)
{
    if (!windows().contains(window))
        windows() << window;
    retitle();
}

void PlotWindowTitles::remove(PlotWindow *window)
{
    // Retitles only when the window was in the list, so removing an unknown or already removed
    // window changes no title.
    if (windows().removeAll(window) > 0)
        retitle();
}

QString PlotWindowTitles::of(const PlotWindow *window)
{
    const QList<PlotWindow *> &open = windows();
    for (int i = 0; i < open.size(); ++i)
        if (open.at(i) == window)
            return titles().value(i);
    return window->jobTitleText();
}

void PlotWindowTitles::retitle()
{
    const QStringList texts = titles();
    const QList<PlotWindow *> &open = windows();
    for (int i = 0; i < open.size(); ++i)
        open.at(i)->setWindowTitle(texts.at(i));
}
