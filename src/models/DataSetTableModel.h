#pragma once
// The table model of every grid over a client data set: one row per row the data set's navigation sees,
// in the order of its index and filter, one column per field shown. A QTableView shows it.
//
// - Columns: the visible fields in their order, titled by their display names; or the columns a window
//   sets (a field name, a title, read-only), as a grid's own column list.
// - Display: the field's display text (its OnGetText when set); edit: its editing text. Boolean fields
//   are check boxes: checked, unchecked, and partially checked for a null (the undetermined state);
//   they show no text.
// - Editing: a cell is editable while the data set is open and neither the field nor the column is
//   read-only (calculated fields never are). An edit does what a grid does: it moves the data set to the
//   row, edits it (AfterEdit runs), sets the field and posts. A value the field refuses is told to the
//   user (UserInteraction) and leaves the row as it was.
// - Following the data set: the model listens to it. After a change it removes the rows that are gone,
//   moves the rows whose place in the order changed (persistent indexes follow their rows), inserts the
//   new ones where the data set put them, and tells the views that values may have changed. A change of
//   the fields shown, or the data set's destruction, resets the model.
//
// The model reads rows without moving the data set's cursor. It holds no rule of its own: what an edit
// means is the data set's handlers' and the window's.

#include "database/ClientDataSet.h"

#include <QAbstractTableModel>

#include <vector>

class TDataSetTableModel : public QAbstractTableModel, private TDataSetListener {
    Q_OBJECT
public:
    struct TColumn {
        QString FieldName;
        QString Title;         // empty: the field's display name
        bool ReadOnly = false; // the column is not edited even when the field may be
    };

    explicit TDataSetTableModel(TClientDataSet& dataSet, QObject* parent = nullptr);
    ~TDataSetTableModel() override;

    // The data set shown; nullptr once it was destroyed.
    TClientDataSet* DataSet() const { return dataSet_; }

    // The columns shown (none: every visible field).
    void SetColumns(std::vector<TColumn> columns);
    // The field a column shows; nullptr when the data set has no such field now.
    TField* FieldOf(int column) const;
    // The column showing the field (by name, case aside), or -1.
    int ColumnOf(const QString& fieldName) const;
    // The row of a data set row (see TClientDataSet bookmarks), or -1; the data set row of a model row.
    int RowOf(TBookmark bookmark) const;
    TBookmark BookmarkOf(int row) const;

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    struct TShownColumn {
        QString fieldName;
        QString title;
        bool readOnly = false;
        bool operator==(const TShownColumn&) const = default;
    };

    // TDataSetListener
    void DataSetChanged() override;
    void RecordChanged(int index) override;
    void DataSetDestroyed() override;

    std::vector<TShownColumn> currentColumns() const;
    std::vector<TBookmark> currentRows() const;
    void reset();
    // Brings rows_ to the data set's rows through removals, a move and insertions.
    void followRows();
    bool isCell(const QModelIndex& index) const; // a valid index of this model
    bool editable(const QModelIndex& index, const TField* field) const;

    TClientDataSet* dataSet_;
    std::vector<TColumn> definedColumns_;
    std::vector<TShownColumn> columns_;
    std::vector<TBookmark> rows_;
};
