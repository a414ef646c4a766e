/*
 * Answers popup menus from a timer callback that runs inside the menu's own event loop, because
 * open() does not return while the menu is open. answerMenu() schedules that callback before
 * calling open(). The callback polls every 10 ms, for up to 5 s, for a visible active popup. It
 * releases a held right button over the menu, finds the item, moves onto it, waits for whileOpen,
 * then clicks the item or presses Escape. rightClick() supplies an open() that presses the right
 * button on the widget's window, and releases the button afterwards if no menu did.
 */
#include "contextmenudriver.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace ContextMenuDriver {

Answer answerMenu(const std::function<void()> &open, const QString &item, bool pick,
                  const std::function<bool()> &whileOpen)
{
    Answer answer;
    bool done = false;
    QElapsedTimer waited;
    waited.start();
    // The menu runs its own loop inside open(): it is answered from there.
    std::function<void()> answerOpenMenu;
    // Captures everything by reference, itself included, so it can re-schedule itself while no
    // menu is up yet.
    answerOpenMenu = [&]() {
        // A QPointer, because clicking or waiting can close and delete the menu; the check before
        // answering tests it again.
        QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) {
            if (waited.elapsed() < 5000)
                QTimer::singleShot(10, answerOpenMenu);
            else
                done = true;
            return;
        }
        answer.opened = true;
        if (QGuiApplication::mouseButtons() & Qt::RightButton)
            QTest::mouseRelease(menu->windowHandle(), Qt::RightButton, Qt::NoModifier,
                                menu->mapFromGlobal(QCursor::pos()));
        QAction *chosen = nullptr;
        for (QAction *a : menu->actions()) {
            // Compared without mnemonic marks, so "&Save" matches "Save"; with several matches the
            // last one wins.
            if (QString(a->text()).remove(QLatin1Char('&')) == item)
                chosen = a;
        }
        if (chosen) {
            answer.found = true;
            const QRect r = menu->actionGeometry(chosen);
            answer.itemRect = QRect(menu->mapToGlobal(r.topLeft()), r.size());
            QTest::mouseMove(menu, r.center());
        }
        // heldOpen stays false if whileOpen is not true within 5 s; the menu may close meanwhile,
        // which the next check covers.
        answer.heldOpen = QTest::qWaitFor(whileOpen, 5000);
        if (menu && menu->isVisible()) {
            if (pick && chosen)
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
            else
                QTest::keyClick(menu, Qt::Key_Escape);
        }
        done = true;
    };
    QTimer::singleShot(0, answerOpenMenu);
    open();
    // The wait's result is ignored; the Answer fields report how far the menu got.
    const bool answered = QTest::qWaitFor([&] { return done; }, 10000);
    Q_UNUSED(answered)
    return answer;
}

Answer rightClick(QWidget *widget, const QPoint &pos, const QString &item, bool pick,
                  const std::function<bool()> &whileOpen)
{
    QWindow *window = widget->window()->windowHandle();
    // The press goes to the top-level QWindow, so pos is mapped from widget to global to window
    // coordinates.
    const QPoint at = window->mapFromGlobal(widget->mapToGlobal(pos));
    const Answer answer = answerMenu(
        [&] { QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, at); }, item, pick, whileOpen);
    // A press that no menu took still wants its release.
    if (QGuiApplication::mouseButtons() & Qt::RightButton)
        QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, at);
    return answer;
}

} // namespace ContextMenuDriver
