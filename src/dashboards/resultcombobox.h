#pragma once
// A box of result entries that read "title - source": closed, it shows the
// chosen entry whole where it fits; where it does not, the title stays whole
// and the rest is elided in its middle, so that an ECU named at its end
// stays in sight; too narrow for the title, the entry is elided at its end.
// Its tool tip is the whole entry.
#include <QComboBox>
#include <QString>

class QFontMetrics;

class ResultComboBox : public QComboBox
{
    Q_OBJECT
public:
    // Item role: how many characters at the start of the entry are its
    // title (none: the entry is elided at its end).
    enum { TitleLengthRole = Qt::UserRole + 1 };

    explicit ResultComboBox(QWidget *parent = nullptr);

    // The chosen entry as the closed box shows it.
    QString shownText() const;
    // Makes the open list as wide as its longest entry as its items draw
    // it, past its frame and a scroll bar: no entry is cut there.
    void fitListToEntries();
    // The width an entry's item needs in the open list to show it whole.
    int itemWidth(int index) const;
    // The entry as shown in that many pixels.
    static QString elided(const QString &text, int titleLength, const QFontMetrics &metrics, int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The pixels the closed box has for its text.
    int textWidth() const;
    void followEntry();
};
