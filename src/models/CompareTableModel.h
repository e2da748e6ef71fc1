#pragma once
// The table model of the comparison window's grid: one row per row of the comparison table, in its
// order, four columns:
//   "ТИП" (the kind, Type), "XML" (the item, Name), "БД" (the status, Sync), "Действие" (the action, Sync2).
// Nothing can be edited through the model's data: the only change a person can make is choosing the
// action of a row whose status is "существует" (ChooseAction, which applies ChooseSyncAction).
//
// The model works on the table it is given, in place; the table must outlive it and keep its rows.

#include "exchange/ReferenceSync.h"

#include <QAbstractTableModel>

class TCompareTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColType = 0, ColName, ColSync, ColAction, ColumnCount };
    // Data role of any cell: true when the row's action may be chosen (its status is "существует").
    static constexpr int ActionChoosableRole = Qt::UserRole + 1;

    explicit TCompareTableModel(TCompareTable& table, QObject* parent = nullptr);

    TCompareTable& Table() const { return table_; }
    // Whether the action menu applies to the row: its status is "существует".
    bool CanChooseAction(int row) const;
    // The action menu's item for the row; false (and the row unchanged) for a row whose status is not
    // "существует" or a row that does not exist.
    bool ChooseAction(int row, TSyncAction action);

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool IsCell(const QModelIndex& index) const; // a valid index of this model

    TCompareTable& table_;
};
