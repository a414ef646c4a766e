#pragma once
// One text line of a gauge screen: title, value and unit side by side,
// bound to one job result.
#include "cjobresultpair.h"
#include "gaugedef.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

class MyLabel;

class TextValueWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TextValueWidget(QWidget *parent = nullptr);

    void setResultPair(const CJobResultPair &pair) { m_pair = pair; }
    CJobResultPair resultPair() const { return m_pair; }
    void setGaugeDef(const GaugeDef &def);
    GaugeDef gaugeDef() const { return m_def; }

    // Converts and formats as the dial does; refresh() shows it, with
    // fewer digits after the point where all of them would be smaller than
    // the line's smallest font. The value's label asks for the room its
    // whole digits need at that font.
    void setValue(double value);
    void refresh();

    double value() const { return m_value; }
    QString valueText() const { return m_valueText; }
    MyLabel *titleLabel() const { return m_title; }
    MyLabel *valueLabel() const { return m_valueLabel; }
    MyLabel *unitLabel() const { return m_unit; }

    // Characters a cut title keeps before its ellipsis however little room
    // the number leaves it.
    enum { TitleLeast = 3 };

protected:
    // A new width of the value's label may take another number of digits;
    // a new font of the title or the number another share of the line.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The value as the label can show it at its smallest font or larger.
    QString readableText();
    // Shares the line out: the number asks for the room of the widest
    // figure it has shown at the font the line's height gives, and has it
    // before the title, which takes what is left (at least its first
    // characters and the ellipsis) and ends in "…" where it is cut; a space
    // of their fonts stands between title, number and unit.
    void arrange();
    // A figure shown: the number asks for more room where it needs it.
    void noteWidth(const QString &text);
    // The value label's font at the size its height gives, and its metrics.
    const QFontMetrics &fullMetrics();

    MyLabel *m_title = nullptr;
    MyLabel *m_valueLabel = nullptr;
    MyLabel *m_unit = nullptr;
    CJobResultPair m_pair;
    QString m_valueText;
    double m_value = 0;
    bool m_useDecimals = false;
    GaugeDef m_def;
    // The label's font at its smallest size, and its metrics, kept while
    // the font stays (its size follows the label's width, not this one).
    const QFontMetrics &smallestMetrics();
    QFont m_smallestFont;
    QFontMetrics m_smallestMetrics{QFont()};
    // Its widest character, which the metrics work out anew when asked.
    int m_smallestMaxWidth = 0;
    QFont m_fullFont;
    QFontMetrics m_fullMetrics{QFont()};
    int m_fullMaxWidth = 0;
    // The widest figure shown since the definition was set, and its width
    // at the full font.
    QString m_widest;
    int m_widestWidth = 0;
    // The whole digits the label last asked room for.
    QString m_roomFor;
    // What readableText() last gave, for which text at which width.
    QString m_readable;
    QString m_readableFor;
    int m_readableWidth = -1;
};
