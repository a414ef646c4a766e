#pragma once
// The newest of the main window's MDI windows that holds a widget of the
// given type (a device's plot window, the chart it opened), or null.
#include "mainwindow.h"
#include "mdiarea.h"

#include <QMdiSubWindow>

template <typename T> T *lastSubWindowOf(MainWindow &w)
{
    T *found = nullptr;
    for (QMdiSubWindow *sub : w.mdi()->subWindowList(QMdiArea::CreationOrder))
        if (auto *t = qobject_cast<T *>(sub->widget()))
            found = t;
    return found;
}
