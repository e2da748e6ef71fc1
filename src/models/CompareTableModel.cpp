/*
 * Serves the rows of a comparison table as a flat, read-only grid of four columns. Each data
 * request reads the row's fields straight from the table, so the model holds no copy. ChooseAction
 * is the only way in: it hands the change to ChooseSyncAction and then signals the one cell that
 * shows the action.
 */
#include "models/CompareTableModel.h"

TCompareTableModel::TCompareTableModel(TCompareTable& table, QObject* parent) : QAbstractTableModel(parent), table_(table)
{
}

bool TCompareTableModel::CanChooseAction(int row) const
{
    // The range check comes first, so a row outside the table gives false instead of indexing past
    // its end.
    return row >= 0 && row < rowCount() && table_[size_t(row)].Sync == kSyncExists;
}

bool TCompareTableModel::ChooseAction(int row, TSyncAction action)
{
    // ChooseSyncAction runs only for a row that exists; when it refuses, no signal is sent.
    if (row < 0 || row >= rowCount() || !ChooseSyncAction(table_[size_t(row)], action))
        return false;
    const QModelIndex cell = index(row, ColAction);
    // Only the action column shows Sync2, so only that cell is refreshed.
    emit dataChanged(cell, cell, {Qt::DisplayRole});
    return true;
}

bool TCompareTableModel::IsCell(const QModelIndex& index) const
{
    // This rejects an index from another model, or an index left over after the table shrank.
    return index.isValid() && index.model() == this && index.row() < rowCount() && index.column() < ColumnCount;
}

int TCompareTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(table_.size());
}

int TCompareTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TCompareTableModel::data(const QModelIndex& index, int role) const
{
    if (!IsCell(index))
        return {};
    const TCompareRow& row = table_[size_t(index.row())];
    if (role == ActionChoosableRole)
        return row.Sync == kSyncExists;
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case ColType:
        return row.Type;
    case ColName:
        return row.Name;
    case ColSync:
        return row.Sync;
    case ColAction:
        return row.Sync2;
    default:
        return {};
    }
}

QVariant TCompareTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColType:
        return QStringLiteral("ТИП");
    case ColName:
        return QStringLiteral("XML");
    case ColSync:
        return QStringLiteral("БД");
    case ColAction:
        return QStringLiteral("Действие");
    default:
        return {};
    }
}

Qt::ItemFlags TCompareTableModel::flags(const QModelIndex& index) const
{
    if (!IsCell(index))
        return Qt::NoItemFlags;
    // No ItemIsEditable flag is set, so views never open an editor on a cell.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
