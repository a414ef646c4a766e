#include "cursorpresence.h"

#include <qwt_picker.h>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

CursorPresence::CursorPresence(QwtPicker *picker)
    : QObject(picker)
    , m_picker(picker)
    , m_widget(picker->parentWidget())
{
    m_timer.setInterval(CheckInterval);
    connect(&m_timer, &QTimer::timeout, this, &CursorPresence::check);
    // Only a cursor that is shown is checked: the picker activates when the
    // mouse comes onto its widget and deactivates when it leaves.
    connect(picker, &QwtPicker::activated, this, [this](bool on) {
        if (on)
            m_timer.start();
        else
            m_timer.stop();
    });
    if (m_widget) {
        m_widget->installEventFilter(this);
        // Qt may still take the mouse for being on the widget when the
        // cursor ended here: then no enter comes when it moves there again,
        // only moves, and those only to a widget that tracks the mouse. The
        // picker itself tracks it only while active.
        m_widget->setMouseTracking(true);
    }
}

bool CursorPresence::mouseIsOn(const QWidget *widget)
{
    if (!widget || !widget->isVisible())
        return false;
    const QWidget *window = widget->window();
    // A popup takes every mouse event while it is open, wherever the mouse
    // is; a modal dialog those of every other window.
    const QWidget *popup = QApplication::activePopupWidget();
    if (popup && popup != window)
        return false;
    const QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != window)
        return false;
    const QWidget *grabber = QWidget::mouseGrabber();
    if (grabber && grabber != widget && !widget->isAncestorOf(grabber))
        return false;
    // A button held: the widget the press began on gets the moves, also off
    // its rectangle, and the leave with the release.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return true;
    const QPoint global = QCursor::pos();
    if (!widget->rect().contains(widget->mapFromGlobal(global)))
        return false;
    // Another of the program's windows, or a widget over this one, where
    // the mouse is. Where the window system cannot say which window lies
    // under the mouse, the widget's place decides.
    const QWidget *at = QApplication::widgetAt(global);
    return !at || at == widget || widget->isAncestorOf(at);
}

void CursorPresence::check()
{
    if (!m_picker->isActive()) {
        m_timer.stop();
        return;
    }
    if (mouseIsOn(m_widget))
        return;
    // As the widget's own leave would: the picker ends its selection, hides
    // its line and tells its listeners.
    QEvent leave(QEvent::Leave);
    m_picker->eventFilter(m_widget, &leave);
}

void CursorPresence::checkSoon()
{
    if (m_picker->isActive())
        QTimer::singleShot(0, this, &CursorPresence::check);
}

bool CursorPresence::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::ContextMenu:
            // A window above may answer it with a menu that takes the mouse;
            // it is open by the time the check runs, inside the menu's loop.
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
            checkSoon();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
