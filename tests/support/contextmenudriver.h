#pragma once
// Popup menus answered as a user answers them, while the code that opened
// one runs the menu's own loop: a right click on a widget as the window
// system gives it (through the widget's window, which answers with its
// context menu), or any other menu that is opened and run. The menu is a
// real popup that takes the mouse while it is open; the right button (if
// held) comes up over it, the mouse goes onto an item and clicks it, or
// Escape closes the menu with the mouse there.
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

class QWidget;

namespace ContextMenuDriver {
struct Answer
{
    bool opened = false;   // a menu opened
    bool found = false;    // it holds the item
    QRect itemRect;        // the item, in global coordinates
    bool heldOpen = false; // `whileOpen` held while the menu was open
};
// Runs open, which opens a menu and returns once it has closed; the item
// named item (without its "&") is picked, or the menu closed with Escape
// when pick is false. whileOpen is waited for (a few seconds at most) with
// the menu open and the mouse on the item.
Answer answerMenu(const std::function<void()> &open, const QString &item, bool pick,
                  const std::function<bool()> &whileOpen);
// A right click at pos of widget, its menu answered as above.
Answer rightClick(QWidget *widget, const QPoint &pos, const QString &item, bool pick,
                  const std::function<bool()> &whileOpen);
} // namespace ContextMenuDriver
