/*
 * Mirrors a client data set in a Qt table model. columns_ holds each shown field's name, title and
 * read-only flag; rows_ holds one bookmark per data set row, and each cell read turns its bookmark
 * back into a row index. The data set's listener calls drive the updates: a change in the shown
 * columns resets the model, and any other change goes through followRows. followRows turns the
 * difference between rows_ and the data set's current bookmarks into remove, move and insert
 * signals, so selections stay on their rows. setData is the only write: it goes to the row, edits,
 * sets the field and posts, and on an exception it cancels and tells the user.
 */
#include "models/DataSetTableModel.h"

#include "common/UserInteraction.h"
#include "database/DbError.h"
#include "database/DbMessage.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

bool IsNumeric(TFieldType type)
{
    switch (type) {
    case TFieldType::Integer:
    case TFieldType::SmallInt:
    case TFieldType::Float:
    case TFieldType::Decimal:
        return true;
    default:
        return false;
    }
}

// What an error says, in the user's words (a database error told as DbMessage tells it).
QString MessageOf(const std::exception& error) { return ReadableMessage(error); }

} // namespace

TDataSetTableModel::TDataSetTableModel(TClientDataSet& dataSet, QObject* parent)
    : QAbstractTableModel(parent), dataSet_(&dataSet)
{
    // The model registers as a listener before its first read. DataSetDestroyed clears dataSet_,
    // so the destructor then leaves the data set alone.
    dataSet_->AddListener(this);
    columns_ = currentColumns();
    rows_ = currentRows();
}

TDataSetTableModel::~TDataSetTableModel()
{
    if (dataSet_)
        dataSet_->RemoveListener(this);
}

void TDataSetTableModel::SetColumns(std::vector<TColumn> columns)
{
    // A reset wraps the rebuild because the number of columns, their titles and the rows may all
    // change at once.
    beginResetModel();
    definedColumns_ = std::move(columns);
    columns_ = currentColumns();
    rows_ = currentRows();
    endResetModel();
}

TField* TDataSetTableModel::FieldOf(int column) const
{
    if (!dataSet_ || column < 0 || size_t(column) >= columns_.size())
        return nullptr;
    return dataSet_->FindField(columns_[size_t(column)].fieldName);
}

int TDataSetTableModel::ColumnOf(const QString& fieldName) const
{
    for (size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(c);
    return -1;
}

int TDataSetTableModel::RowOf(TBookmark bookmark) const
{
    const auto at = std::find(rows_.begin(), rows_.end(), bookmark);
    // Bookmark 0 is what BookmarkOf returns for no row, so it always maps to -1.
    return bookmark == 0 || at == rows_.end() ? -1 : int(at - rows_.begin());
}

TBookmark TDataSetTableModel::BookmarkOf(int row) const
{
    return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)] : 0;
}

std::vector<TDataSetTableModel::TShownColumn> TDataSetTableModel::currentColumns() const
{
    std::vector<TShownColumn> columns;
    if (!dataSet_)
        return columns;
    if (!definedColumns_.empty()) {
        for (const TColumn& defined : definedColumns_) {
            QString title = defined.Title;
            // An empty title becomes the field's display name when the data set has that field
            // now, and otherwise the raw field name.
            if (title.isEmpty()) {
                const TField* field = dataSet_->FindField(defined.FieldName);
                title = field ? field->DisplayName() : defined.FieldName;
            }
            columns.push_back({defined.FieldName, title, defined.ReadOnly});
        }
        return columns;
    }
    // Without defined columns, the visible fields are shown in the data set's order, and no column
    // is read-only on its own.
    for (int i = 0; i < dataSet_->FieldCount(); ++i) {
        const TField& field = dataSet_->Fields(i);
        if (field.Visible)
            columns.push_back({field.FieldName, field.DisplayName(), false});
    }
    return columns;
}

std::vector<TBookmark> TDataSetTableModel::currentRows() const
{
    std::vector<TBookmark> rows;
    // A closed data set gives no rows, so the grid keeps its columns and shows no rows.
    if (!dataSet_ || !dataSet_->Active())
        return rows;
    rows.reserve(size_t(dataSet_->RecordCount()));
    for (int i = 0; i < dataSet_->RecordCount(); ++i)
        rows.push_back(dataSet_->BookmarkAt(i));
    return rows;
}

void TDataSetTableModel::reset()
{
    beginResetModel();
    columns_ = currentColumns();
    rows_ = currentRows();
    endResetModel();
}

void TDataSetTableModel::DataSetChanged()
{
    // The defaulted == compares names, titles and read-only flags, so a change in a field's
    // display name also resets the model.
    if (currentColumns() != columns_) {
        reset();
        return;
    }
    followRows();
}

void TDataSetTableModel::RecordChanged(int index)
{
    const TBookmark bookmark = dataSet_ ? dataSet_->BookmarkAt(index) : 0;
    // index is a data set row. When the model's row at that position holds another bookmark (rows
    // were inserted, deleted or reordered) or lies out of range, a full follow is needed;
    // otherwise only that row is repainted.
    if (index < 0 || size_t(index) >= rows_.size() || rows_[size_t(index)] != bookmark) {
        followRows();
        return;
    }
    if (!columns_.empty())
        emit dataChanged(this->index(index, 0), this->index(index, int(columns_.size()) - 1));
}

void TDataSetTableModel::DataSetDestroyed()
{
    beginResetModel();
    dataSet_ = nullptr;
    columns_.clear();
    rows_.clear();
    endResetModel();
}

void TDataSetTableModel::followRows()
{
    // Example: rows_ [A,B,C,D] and fresh [D,B,E]. C and then A are removed (rows_ [B,D]); the kept
    // rows in fresh order are [D,B], so a layout change reorders them; E does not match at
    // position 2, so it is inserted there, giving [D,B,E].
    const std::vector<TBookmark> fresh = currentRows();
    const std::unordered_set<TBookmark> freshSet(fresh.begin(), fresh.end());

    // Rows that are gone, in runs from the bottom up.
    for (int i = int(rows_.size()) - 1; i >= 0;) {
        if (freshSet.count(rows_[size_t(i)])) {
            --i;
            continue;
        }
        const int last = i;
        // A run of adjacent gone rows is removed with one pair of signals.
        while (i >= 0 && !freshSet.count(rows_[size_t(i)]))
            --i;
        const int first = i + 1;
        beginRemoveRows({}, first, last);
        rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
        endRemoveRows();
    }

    // The rows that stay, in their new order.
    const std::unordered_set<TBookmark> kept(rows_.begin(), rows_.end());
    std::vector<TBookmark> order;
    order.reserve(rows_.size());
    for (TBookmark bookmark : fresh)
        if (kept.count(bookmark))
            order.push_back(bookmark);
    if (order != rows_) {
        // The layout signal comes before rows_ changes, so persistent indexes can be mapped from
        // old rows to new ones.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::unordered_map<TBookmark, int> newRow;
        for (size_t r = 0; r < order.size(); ++r)
            newRow[order[r]] = int(r);
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        for (const QModelIndex& index : from)
            to << createIndex(newRow.at(rows_[size_t(index.row())]), index.column());
        rows_ = std::move(order);
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // New rows where the data set put them: the rows that stay are in its order now.
    for (size_t j = 0; j < fresh.size();) {
        // After the move, rows_ is fresh without the new bookmarks, in the same order, so a
        // mismatch at j starts a run of new rows.
        if (j < rows_.size() && rows_[j] == fresh[j]) {
            ++j;
            continue;
        }
        size_t end = j;
        while (end < fresh.size() && !kept.count(fresh[end]))
            ++end;
        beginInsertRows({}, int(j), int(end) - 1);
        rows_.insert(rows_.begin() + qsizetype(j), fresh.begin() + qsizetype(j), fresh.begin() + qsizetype(end));
        endInsertRows();
        j = end;
    }

    // Any value may have changed.
    if (!rows_.empty() && !columns_.empty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, int(columns_.size()) - 1));
}

bool TDataSetTableModel::isCell(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.row() < int(rows_.size()) &&
           index.column() < int(columns_.size());
}

int TDataSetTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int TDataSetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TDataSetTableModel::data(const QModelIndex& index, int role) const
{
    if (!isCell(index) || !dataSet_)
        return {};
    const TField* field = FieldOf(index.column());
    // The bookmark is looked up in the data set's current rows; -1 means the data set no longer
    // has that row.
    const int row = dataSet_->IndexOfBookmark(rows_[size_t(index.row())]);
    if (!field || row < 0)
        return {};
    const bool boolean = field->DataType == TFieldType::Boolean;
    // The scope is held across the whole switch, so every role reads the row of this bookmark.
    TClientDataSet::RowScope shown(*dataSet_, row);
    switch (role) {
    case Qt::DisplayRole:
        // Boolean cells show a check box and no text.
        return boolean ? QVariant() : QVariant(field->DisplayText());
    case Qt::ToolTipRole: {
        // A text cut off by its column is read in full from the tip.
        const QString text = boolean ? QString() : field->DisplayText();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::EditRole:
        if (boolean)
            return field->IsNull() ? QVariant() : QVariant(field->AsBoolean());
        return field->Text();
    case Qt::CheckStateRole:
        if (!boolean)
            return {};
        if (field->IsNull())
            return Qt::PartiallyChecked;
        return field->AsBoolean() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (boolean)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        if (IsNumeric(field->DataType))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    default:
        return {};
    }
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && size_t(section) < columns_.size())
        return columns_[size_t(section)].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool TDataSetTableModel::editable(const QModelIndex& index, const TField* field) const
{
    // The column's own read-only flag applies on top of the field's flags, and a closed data set
    // leaves nothing editable.
    return field && dataSet_ && dataSet_->Active() && !field->ReadOnly && !field->Calculated &&
           !columns_[size_t(index.column())].readOnly;
}

Qt::ItemFlags TDataSetTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!isCell(index))
        return flags;
    const TField* field = FieldOf(index.column());
    if (editable(index, field))
        flags |= field->DataType == TFieldType::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

bool TDataSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!isCell(index))
        return false;
    TField* field = FieldOf(index.column());
    if (!editable(index, field))
        return false;
    QVariant newValue = value;
    if (field->DataType == TFieldType::Boolean && role == Qt::CheckStateRole) {
        const auto state = Qt::CheckState(value.toInt());
        // Partially checked stands for null, so choosing it stores null in the field.
        newValue = state == Qt::PartiallyChecked ? QVariant() : QVariant(state == Qt::Checked);
    } else if (role != Qt::EditRole) {
        // Any other role is refused, including CheckStateRole on a field that is not boolean.
        return false;
    } else if (field->DataType != TFieldType::String && value.typeId() == QMetaType::QString &&
               value.toString().trimmed().isEmpty()) {
        newValue = QVariant(); // an emptied cell of a number, date or flag holds nothing
    }
    try {
        // GotoBookmark moves the data set's cursor; false means the row has gone, so nothing is
        // edited.
        if (!dataSet_->GotoBookmark(rows_[size_t(index.row())]))
            return false;
        dataSet_->Edit();
        field->SetValue(newValue);
        dataSet_->Post();
    } catch (const std::exception& error) {
        // Cancel drops the edit so the row keeps its old values; returning false makes the view
        // keep its old value.
        dataSet_->Cancel();
        Interaction().showMessage(MessageKind::Error, MessageOf(error));
        return false;
    }
    return true;
}
