#pragma once
// The result table of a plot window; it owns its model. Its value column is
// drawn by a ValueCellDelegate.
#include "resulttablemodel.h"

#include <QTableView>

class ValueCellDelegate;

class ResultTableView : public QTableView
{
    Q_OBJECT
public:
    explicit ResultTableView(QWidget *parent = nullptr);
    ~ResultTableView() override;

    ResultTableModel *tableModel() { return &m_model; }
    void clearModel() { m_model.clear(); }
    int rowCount() const { return m_model.rowCount(); }
    ValueCellDelegate *valueDelegate() const { return m_values; }

private:
    ResultTableModel m_model;
    ValueCellDelegate *m_values = nullptr;
};
