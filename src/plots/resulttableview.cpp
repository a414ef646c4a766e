#include "resulttableview.h"
#include "valuecelldelegate.h"

#include <QHeaderView>

ResultTableView::ResultTableView(QWidget *parent)
    : QTableView(parent)
{
    setModel(&m_model);
    horizontalHeader()->setCascadingSectionResizes(true);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    // A realtime window repaints its values with every display frame.
    m_values = new ValueCellDelegate(this);
    setItemDelegateForColumn(2, m_values);
}

ResultTableView::~ResultTableView()
{
    // The model is a member and dies before the base class: let go of it
    // (and of any proxy over it) first.
    setModel(nullptr);
}
