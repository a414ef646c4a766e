/*
 * Paints a table cell's one line of text from QStaticText layouts kept in a QCache, so a value
 * drawn before is not laid out again. paint draws the item panel, gets a layout from laidOut sized
 * to the cell less its margins, then draws it aligned and clipped in the palette colour for the
 * cell's state, then the focus frame. laidOut keeps a fitting text under the text alone and an
 * elided one under the text plus the width. It counts each new layout in m_layouts.
 */
#include "valuecelldelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

ValueCellDelegate::ValueCellDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_texts(KeptTexts)
{
}

const QStaticText *ValueCellDelegate::laidOut(const QString &text, const QStyleOptionViewItem &option,
                                              int width) const
{
    // Every kept layout was prepared with the old font, so a font change drops them all.
    if (option.font != m_font) {
        m_texts.clear();
        m_font = option.font;
    }
    // A kept whole text is used only when it fits this width; otherwise the elided entry for this
    // width is tried.
    if (const QStaticText *kept = m_texts.object(text))
        if (kept->size().width() <= width)
            return kept;
    // A text wider than its cell is kept elided under its text and the
    // width: another width elides it again.
    const QString elidedKey = text + QChar(0) + QString::number(width);
    if (const QStaticText *kept = m_texts.object(elidedKey))
        return kept;
    auto *whole = new QStaticText(text);
    whole->setTextFormat(Qt::PlainText);
    whole->setPerformanceHint(QStaticText::AggressiveCaching);
    whole->prepare(QTransform(), option.font);
    ++m_layouts;
    const bool fits = whole->size().width() <= width;
    // The whole text is kept even when it is too wide, so a later, wider cell can use it without a
    // new layout.
    m_texts.insert(text, whole);
    if (fits)
        return m_texts.object(text);
    auto *elided = new QStaticText(QFontMetrics(option.font).elidedText(text, option.textElideMode, width));
    elided->setTextFormat(Qt::PlainText);
    elided->setPerformanceHint(QStaticText::AggressiveCaching);
    elided->prepare(QTransform(), option.font);
    ++m_layouts;
    m_texts.insert(elidedKey, elided);
    return m_texts.object(elidedKey);
}

void ValueCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);

    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        // The margins and colours of the view's own cells.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect room = option.rect.adjusted(margin, 0, -margin, 0);
        if (const QStaticText *laid = laidOut(text, option, room.width())) {
            // Disabled cells draw with the Disabled group, enabled ones in an inactive window with
            // Inactive, the rest with Normal.
            QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
            if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
                group = QPalette::Inactive;
            const QSize size = laid->size().toSize();
            const QRect at = QStyle::alignedRect(option.direction, option.displayAlignment, size, room);
            painter->save();
            painter->setFont(option.font);
            painter->setPen(option.palette.color(group, (option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                              : QPalette::Text));
            // The rounded layout size can be wider than the room, so the clip keeps the text out
            // of the neighbouring cells.
            painter->setClipRect(room, Qt::IntersectClip);
            painter->drawStaticText(at.topLeft(), *laid);
            painter->restore();
        }
    }

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Only the QStyleOption part is copied; the focus option then gets its own rect, extra
        // state flags and background.
        focus.QStyleOption::operator=(option);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor = option.palette.color(
            group, (option.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}
