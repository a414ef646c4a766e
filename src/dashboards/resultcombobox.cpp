#include "resultcombobox.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {
// The rest of an entry ("- " and its source) shown beside its title only
// with this many characters, the ellipsis among them.
const int minimumRest = 12;
} // namespace

ResultComboBox::ResultComboBox(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ResultComboBox::followEntry);
    // An entry renamed where it is shown (another now reads alike).
    connect(model(), &QAbstractItemModel::dataChanged, this, &ResultComboBox::followEntry);
}

void ResultComboBox::followEntry()
{
    setToolTip(currentText());
    update();
}

int ResultComboBox::textWidth() const
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    // The label is drawn a pixel in from each side of the field.
    return field.width() - 2;
}

QString ResultComboBox::shownText() const
{
    const int index = currentIndex();
    if (index < 0)
        return QString();
    return elided(itemText(index), itemData(index, TitleLengthRole).toInt(), fontMetrics(), textWidth());
}

int ResultComboBox::itemWidth(int index) const
{
    QAbstractItemView *list = view();
    const QModelIndex at = model()->index(index, modelColumn(), rootModelIndex());
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.font = list->font();
    // Menu-like items (the popup of some styles) take the text's room from
    // the rectangle they are given; others measure their text themselves.
    const QFontMetrics metrics(option.font);
    option.rect = QRect(0, 0, metrics.horizontalAdvance(itemText(index)), metrics.height());
    return list->itemDelegate(at)->sizeHint(option, at).width();
}

void ResultComboBox::fitListToEntries()
{
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = qMax(widest, itemWidth(i));
    QAbstractItemView *list = view();
    const int wide = widest + 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    if (wide > list->minimumWidth())
        list->setMinimumWidth(wide);
}

QString ResultComboBox::elided(const QString &text, int titleLength, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    if (titleLength > 0 && titleLength < text.size()) {
        const QString title = text.left(titleLength);
        const int left = width - metrics.horizontalAdvance(title);
        // The rest only where enough of it shows beside the ellipsis to
        // read: a few letters of the source say nothing of it.
        const QString rest = metrics.elidedText(text.mid(titleLength), Qt::ElideMiddle, left);
        if (rest.size() >= minimumRest)
            return title + rest;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

void ResultComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    opt.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}
