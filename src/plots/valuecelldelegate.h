#pragma once
// The value column of a plot window's result table. A realtime window
// changes these cells with every display frame, and the item view's own
// drawing lays out a cell's text three times a paint (for its size, for
// eliding, for drawing). Here a text is laid out once and kept: a cell costs
// one layout for a value the table has not shown before and none for one it
// has (a reading that goes back and forth between a few values).
#include <QCache>
#include <QFont>
#include <QStaticText>
#include <QStyledItemDelegate>

class ValueCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ValueCellDelegate(QObject *parent = nullptr);

    // As the item view draws a cell without icon or check box: its panel
    // (selection), one line of text elided as the view elides, its focus.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // How many texts were laid out since the delegate was made.
    int layoutCount() const { return m_layouts; }

    // Texts kept at most.
    enum { KeptTexts = 512 };

private:
    const QStaticText *laidOut(const QString &text, const QStyleOptionViewItem &option, int width) const;

    mutable QCache<QString, QStaticText> m_texts;
    mutable QFont m_font;
    mutable int m_layouts = 0;
};
