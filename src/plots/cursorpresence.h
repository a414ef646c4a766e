#pragma once
// Ends a picker's cursor once the mouse is no longer on the picker's widget,
// however it left. Qt tells a widget that the mouse left only when the mouse
// goes from it to another widget; a popup menu that takes the mouse (a
// right click's context menu, a menu opened from the keyboard), a window
// raised over the widget beneath a still mouse, another widget grabbing
// the mouse leave the widget believing the mouse is still there, and a
// cursor line and read-out would stay on it, following the plot as it
// moves on. So while the picker is active its widget is checked: at once
// when a context menu is asked for on it, when it is hidden or its window
// deactivated, and a few times a second otherwise. The picker's cursor then
// ends just as it would on the widget's leave; the next move on the widget
// starts it again (the widget tracks the mouse for that). GUI thread only.
#include <QObject>
#include <QPointer>
#include <QTimer>

class QEvent;
class QWidget;
class QwtPicker;

class CursorPresence : public QObject
{
    Q_OBJECT
public:
    enum { CheckInterval = 100 };

    // A child of picker, watching the picker's widget.
    explicit CursorPresence(QwtPicker *picker);

    // Whether the mouse is on widget (or one of its children) with nothing
    // between: no popup or modal dialog of another window holding the
    // mouse, no other widget grabbing it, the widget shown and no other
    // window over it where the mouse is. A drag keeps the mouse with the
    // widget it began on.
    static bool mouseIsOn(const QWidget *widget);

public slots:
    // Ends the picker's cursor if the mouse is not on its widget.
    void check();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void checkSoon();

    QwtPicker *m_picker;
    QPointer<QWidget> m_widget;
    QTimer m_timer;
};
