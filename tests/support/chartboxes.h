#pragma once
// The 2-D chart's three boxes as the user reads them: their entries, the
// chosen ones, and whether the open list shows an entry whole.
#include "resultcombobox.h"

#include <QAbstractItemView>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace chartboxes {

inline QComboBox *box(QWidget *chart, const char *name)
{
    return chart->findChild<QComboBox *>(QLatin1String(name));
}

// The box as a box of result entries; null where it is none.
inline ResultComboBox *entryBox(QWidget *chart, const char *name)
{
    return qobject_cast<ResultComboBox *>(box(chart, name));
}

inline QStringList entries(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The X, Y and Z entries chosen.
inline QStringList chosen(QWidget *chart)
{
    QStringList texts;
    for (const char *name : {"cmbXResult", "cmbYResult", "cmbCell"})
        texts << box(chart, name)->currentText();
    return texts;
}

// The index of the entry the longest on screen.
inline int longestEntry(const QComboBox *box)
{
    int longest = -1;
    int widest = -1;
    for (int i = 0; i < box->count(); ++i) {
        const int width = box->fontMetrics().horizontalAdvance(box->itemText(i));
        if (width > widest) {
            widest = width;
            longest = i;
        }
    }
    return longest;
}

// Opens the box's list and tells whether its longest entry's item is as
// wide as the item needs to draw it whole; closes the list again.
inline bool listShowsLongestWhole(QComboBox *combo, QString *why)
{
    auto *box = qobject_cast<ResultComboBox *>(combo);
    if (!box) {
        *why = QStringLiteral("no box of result entries");
        return false;
    }
    const int longest = longestEntry(box);
    if (longest < 0) {
        *why = QStringLiteral("no entries");
        return false;
    }
    box->showPopup();
    QAbstractItemView *list = box->view();
    if (!QTest::qWaitFor([list] { return list->isVisible(); }, 10000)) {
        *why = QStringLiteral("the list did not open");
        return false;
    }
    const QModelIndex index = list->model()->index(longest, box->modelColumn(), box->rootModelIndex());
    const int has = qMin(list->visualRect(index).width(), list->viewport()->width());
    const int needs = box->itemWidth(longest);
    box->hidePopup();
    *why = QStringLiteral("\"%1\": %2 pixels for %3").arg(box->itemText(longest)).arg(has).arg(needs);
    return has >= needs;
}

} // namespace chartboxes
