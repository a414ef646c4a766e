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

protected:
    // A new width of the value's label may take another number of digits.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The value as the label can show it at its smallest font or larger.
    QString readableText();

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
    // The whole digits the label last asked room for.
    QString m_roomFor;
    // What readableText() last gave, for which text at which width.
    QString m_readable;
    QString m_readableFor;
    int m_readableWidth = -1;
};
