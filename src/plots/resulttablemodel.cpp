/*
 * Holds the table as parallel lists: a text and a user value for each cell, one check state per
 * row, and the row and column counts. setDimensions rebuilds everything inside a model reset.
 * setText and setUserData then fill cells without telling the views, and refresh, refreshCell or
 * updateText notify them afterwards. Ticking column 0 through setData emits itemChecked, while
 * restoreCheckState sets a box silently.
 */
#include "resulttablemodel.h"

#include <QDebug>

ResultTableModel::ResultTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // itemChecked may be connected queued or spied on.
    qRegisterMetaType<Qt::CheckState>("Qt::CheckState");
}

ResultTableModel::~ResultTableModel() = default;

int ResultTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : rows;
}

int ResultTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns;
}

bool ResultTableModel::inside(int row, int column) const
{
    // Checks the real list sizes as well as the counts, so every accessor rejects a cell the lists
    // do not hold.
    return row >= 0 && row < rows && column >= 0 && column < columns && row < texts.size()
        && column < texts.at(row).size();
}

QVariant ResultTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !inside(index.row(), index.column()))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return texts.at(index.row()).at(index.column());
    case Qt::CheckStateRole:
        // Only column 0 has a check box, and its state is stored as an int.
        if (index.column() == 0)
            return checkStates.at(index.row());
        return QVariant();
    case Qt::UserRole:
        return userValues.at(index.row()).at(index.column());
    default:
        return QVariant();
    }
}

bool ResultTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only a check box change is handled here; any other role or column goes to the base class,
    // which stores nothing.
    if (index.isValid() && index.column() == 0 && role == Qt::CheckStateRole
        && inside(index.row(), 0)) {
        const int state = value.toInt();
        // Stored and signalled even when the state is unchanged, so setting the same state twice
        // emits itemChecked twice.
        checkStates[index.row()] = state;
        // Views repaint the box also when the change came from code (Mark all).
        emit dataChanged(index, index, {Qt::CheckStateRole});
        emit itemChecked(index.row(), index.column(), Qt::CheckState(state));
        qDebug() << "setData return checked:" << true;
        return true;
    }
    return QAbstractTableModel::setData(index, value, role);
}

Qt::ItemFlags ResultTableModel::flags(const QModelIndex &index) const
{
    // Column 0 is checkable and enabled; the other columns are only enabled, so they cannot be
    // selected or edited.
    if (index.column() == 0)
        return QAbstractTableModel::flags(index) | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled;
}

void ResultTableModel::clearRows()
{
    texts.clear();
    userValues.clear();
    checkStates.clear();
    rows = 0;
    columns = 0;
}

void ResultTableModel::clear()
{
    beginResetModel();
    clearRows();
    endResetModel();
}

void ResultTableModel::setDimensions(int rowCount, int columnCount)
{
    // Negative sizes become 0, so an empty model is built instead.
    rowCount = qMax(0, rowCount);
    columnCount = qMax(0, columnCount);
    beginResetModel();
    clearRows();
    rows = rowCount;
    columns = columnCount;
    texts.reserve(rows);
    userValues.reserve(rows);
    checkStates.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        checkStates.append(Qt::Unchecked);
        QList<QString> textRow;
        QList<QVariant> dataRow;
        for (int c = 0; c < columns; ++c) {
            textRow.append(QString());
            // A fresh cell's user value is a QVariant holding a QString, not an invalid QVariant.
            dataRow.append(QVariant(QString()));
        }
        texts.append(textRow);
        userValues.append(dataRow);
    }
    endResetModel();
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
}

bool ResultTableModel::setText(int row, int column, const QString &text)
{
    // Returns false for an unchanged text, so updateText repaints nothing when a value repeats.
    if (!inside(row, column) || texts.at(row).at(column) == text)
        return false;
    texts[row][column] = text;
    return true;
}

void ResultTableModel::setUserData(int row, int column, const QVariant &value)
{
    // Views are not told; user data is read on demand.
    if (inside(row, column))
        userValues[row][column] = value;
}

QVariant ResultTableModel::userData(int row, int column) const
{
    if (!inside(row, column))
        return QVariant();
    return userValues.at(row).at(column);
}

bool ResultTableModel::setCellData(int row, int column, const QVariant &value, int role)
{
    return setData(index(row, column), value, role);
}

void ResultTableModel::restoreCheckState(int row, Qt::CheckState state)
{
    if (!inside(row, 0))
        return;
    checkStates[row] = state;
    emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
}

void ResultTableModel::refresh(bool valuesOnly)
{
    // Column 2 is the value column. With valuesOnly and only 2 columns, first is 2 and columns is
    // 2, so nothing is emitted.
    const int first = valuesOnly ? 2 : 0;
    if (rows <= 0 || columns <= first)
        return;
    emit dataChanged(index(0, first), index(rows - 1, columns - 1), {Qt::DisplayRole});
}

void ResultTableModel::refreshCell(int row, int column)
{
    if (inside(row, column))
        emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole});
}

void ResultTableModel::updateText(int row, int column, const QString &text)
{
    if (setText(row, column, text))
        refreshCell(row, column);
}
