/*
 * An in-memory data set over a query's rows. Open runs the statement, makes default fields when
 * none exist, and copies every row into a Record. rebuild then filters, sorts and indexes those
 * records into view_, the rows that navigation and field reads see. Edits go to buffer_; Post
 * writes them into the record, keeping the fetched values in original and a status that together
 * form the change log. ApplyUpdates turns that log into delete, update and insert statements
 * inside one transaction. Listeners hear of changes through changed and recordChanged, which
 * DisableControls can hold back.
 */
#include "database/ClientDataSet.h"

#include "common/DecimalSeparator.h"
#include "common/ExchangeDate.h"
#include "common/Readable.h"
#include "common/Value.h"
#include "database/DataSetFilter.h"
#include "database/DbConnection.h"
#include "database/DbError.h"
#include "database/DbMessage.h"

#include <algorithm>
#include <cmath>

namespace {

// A table or field name quoted for a statement (our own names: one holding a quote is refused).
QString QuotedName(const QString& name)
{
    // Names are put into the statement text, not bound as parameters, so an empty name or one
    // holding a quote is refused with a DbError rather than escaped.
    if (name.isEmpty() || name.contains(QLatin1Char('"')))
        throw DbError(QStringLiteral("Недопустимое имя %1").arg(Quoted(name)));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// What an error says, in the user's words (a database error told as DbMessage tells it).
QString MessageOf(const std::exception& error) { return ReadableMessage(error); }

// A field of the type that holds a column's values.
std::unique_ptr<TField> FieldForColumn(const SqlStatement::ColumnInfo& column, const QString& name)
{
    // Booleans are held as Integer, doubles with a scale as Decimal and other doubles as Float;
    // any type not listed becomes a string of the column's text length.
    switch (column.type) {
    case QMetaType::Int:
        return std::make_unique<TField>(name, column.smallInteger ? TFieldType::SmallInt : TFieldType::Integer);
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return std::make_unique<TField>(name, TFieldType::Integer);
    case QMetaType::Double:
        if (column.scale > 0)
            return std::make_unique<TField>(name, TFieldType::Decimal, column.scale, column.precision);
        return std::make_unique<TField>(name, TFieldType::Float);
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return std::make_unique<TField>(name, TFieldType::DateTime);
    default:
        return std::make_unique<TField>(name, TFieldType::String, column.textLength);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The data set

struct TClientDataSet::Record {
    // The status marks the record's place in the change log; original is filled when an Unchanged
    // record is first modified or deleted, and cleared when it is Unchanged again.
    enum Status { Unchanged, Modified, Inserted, Deleted } status = Unchanged;
    // Taken from ++lastBookmark_, so each bookmark is unique within the data set and 0 never names
    // a record.
    TBookmark bookmark = 0;
    std::vector<QVariant> values;   // one per field, calculated ones included
    std::vector<QVariant> original; // as fetched; kept from the first change on
};

TClientDataSet::TClientDataSet(DbConnection* connection) : connection_(connection) {}

TClientDataSet::~TClientDataSet()
{
    // The listeners are moved out before they are told, so a listener that removes itself
    // meanwhile works on an empty list. Fields that outlive the data set are unhooked so they no
    // longer point to it.
    const std::vector<TDataSetListener*> listeners = std::move(listeners_);
    listeners_.clear();
    for (TDataSetListener* listener : listeners)
        listener->DataSetDestroyed();
    state_ = State::Inactive;
    for (TField* field : fields_) {
        field->dataSet_ = nullptr;
        field->index_ = -1;
    }
    fields_.clear();
}

void TClientDataSet::attach(TField* field)
{
    fields_.push_back(field);
    field->dataSet_ = this;
    // index_ is a field's position in fields_, which is also its position in every record's
    // values, so each attach or detach renumbers all fields.
    renumberFields();
    changed();
}

void TClientDataSet::detach(TField* field)
{
    fields_.erase(std::remove(fields_.begin(), fields_.end(), field), fields_.end());
    field->dataSet_ = nullptr;
    field->index_ = -1;
    renumberFields();
    changed();
}

void TClientDataSet::renumberFields()
{
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->index_ = int(i);
}

void TClientDataSet::requireClosed(const char* what) const
{
    if (Active())
        throw DbError(QStringLiteral("%1: набор данных открыт").arg(QString::fromUtf8(what)));
}

void TClientDataSet::requireActive() const
{
    if (!Active())
        throw DbError(QStringLiteral("Набор данных закрыт"), commandText_);
}

DbConnection& TClientDataSet::Connection() const
{
    if (!connection_)
        throw DbError(QStringLiteral("Набор данных без соединения с базой данных"), commandText_);
    return *connection_;
}

void TClientDataSet::SetCommandText(const QString& text)
{
    commandText_ = text;
    prepared_ = false;
    // With ParamCheck set, the parameter list is parsed again from the new text.
    if (ParamCheck)
        params_.ParseSQL(text);
}

void TClientDataSet::Prepare()
{
    prepared_ = false;
    if (commandText_.trimmed().isEmpty())
        return;
    // Only asks the connection for the statement; nothing is bound or run.
    Connection().statement(commandText_);
    prepared_ = true;
}

void TClientDataSet::bindParams(const QString& sql, SqlStatement& statement) const
{
    // Binding takes one of two ways. When PositionalParameters finds names, each name is bound
    // once, ignoring case, so a name repeated in the text gets one value. Otherwise input
    // parameters are bound by position in list order, output ones are skipped, and any remaining
    // positions get null.
    QStringList names;
    PositionalParameters(sql, names);
    if (!names.isEmpty()) {
        QStringList bound;
        for (const QString& name : names) {
            if (bound.contains(name, Qt::CaseInsensitive))
                continue;
            bound << name;
            const TParam* param = params_.FindParam(name);
            // A name with no parameter, or with an output parameter, is bound as null.
            statement.bind(name, param && !param->Output ? param->Value : QVariant());
        }
        return;
    }
    int position = 0;
    for (const TParam& param : params_)
        if (!param.Output && position < statement.parameterCount())
            statement.bind(position++, param.Value);
    while (position < statement.parameterCount())
        statement.bind(position++, QVariant());
}

void TClientDataSet::Execute()
{
    ExecuteText(commandText_);
    prepared_ = true;
}

void TClientDataSet::ExecuteText(const QString& sql)
{
    if (sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("Не задан текст запроса"));
    SqlStatement& statement = Connection().statement(sql);
    bindParams(sql, statement);
    statement.exec();
    // Output parameters take their values from the first result row only, matched to columns by
    // name ignoring case; with no row they keep their old values.
    if (statement.next()) {
        for (TParam& param : params_) {
            if (!param.Output)
                continue;
            for (int c = 0; c < statement.columnCount(); ++c)
                if (statement.columnName(c).compare(param.Name, Qt::CaseInsensitive) == 0)
                    param.Value = statement.value(c);
        }
    }
    statement.finish();
}

void TClientDataSet::CreateFields()
{
    // Fields made here go to ownFields_ and stay attached through Close, unlike the default fields
    // Open makes; columns that already have a field are skipped.
    requireClosed("Создание полей");
    if (commandText_.trimmed().isEmpty())
        throw DbError(QStringLiteral("Не задан текст запроса"));
    SqlStatement& statement = Connection().statement(commandText_);
    prepared_ = true;
    for (int c = 0; c < statement.columnCount(); ++c) {
        const SqlStatement::ColumnInfo column = statement.columnInfo(c);
        if (FindField(column.name))
            continue;
        ownFields_.push_back(FieldForColumn(column, column.name));
        attach(ownFields_.back().get());
    }
}

void TClientDataSet::freeDefaultFields()
{
    for (auto& field : defaultFields_)
        detach(field.get());
    defaultFields_.clear();
}

void TClientDataSet::Open()
{
    if (Active())
        return;
    if (BeforeOpen)
        BeforeOpen(*this);
    if (commandText_.trimmed().isEmpty())
        throw DbError(QStringLiteral("Не задан текст запроса"));
    SqlStatement* statement = nullptr;
    try {
        statement = &Connection().statement(commandText_);
        prepared_ = true;
        bindParams(commandText_, *statement);
        statement->exec();

        // Default fields are made only when there are no fields at all. Repeated column names get
        // suffixes: two columns "ID" become fields "ID" and "ID_1".
        if (fields_.empty()) {
            for (int c = 0; c < statement->columnCount(); ++c) {
                const SqlStatement::ColumnInfo column = statement->columnInfo(c);
                QString name = column.name;
                for (int n = 1; FindField(name); ++n)
                    name = column.name + QLatin1Char('_') + QString::number(n);
                defaultFields_.push_back(FieldForColumn(column, name));
                attach(defaultFields_.back().get());
            }
        }
        // columnOf maps each field to its column, by exact name first and then ignoring case.
        // Calculated fields stay at -1 and get their values from OnCalcFields; any other field
        // without a column aborts the open.
        std::vector<int> columnOf(fields_.size(), -1);
        for (size_t i = 0; i < fields_.size(); ++i) {
            if (fields_[i]->Calculated)
                continue;
            const QString& name = fields_[i]->FieldName;
            for (int c = 0; c < statement->columnCount() && columnOf[i] < 0; ++c)
                if (statement->columnName(c) == name)
                    columnOf[i] = c;
            for (int c = 0; c < statement->columnCount() && columnOf[i] < 0; ++c)
                if (statement->columnName(c).compare(name, Qt::CaseInsensitive) == 0)
                    columnOf[i] = c;
            if (columnOf[i] < 0)
                throw DbError(QStringLiteral("Поле %1 не найдено среди столбцов запроса").arg(name), commandText_);
        }
        // Every row is fetched now; each gets the next bookmark and its values coerced to the
        // field types.
        while (statement->next()) {
            auto record = std::make_unique<Record>();
            record->bookmark = ++lastBookmark_;
            record->values.resize(fields_.size());
            for (size_t i = 0; i < fields_.size(); ++i)
                if (columnOf[i] >= 0)
                    record->values[i] = CoerceFieldValue(statement->value(columnOf[i]), *fields_[i]);
            records_.push_back(std::move(record));
        }
        statement->finish();

        // The state becomes Browse before rebuild, because calculate puts back whatever state it
        // found. The filter is compiled only now that the fields exist.
        state_ = State::Browse;
        if (filtered_)
            filterExpression_ = std::make_unique<TFilterExpression>(compileFilter(filter_));
        sortKeys_ = resolveIndex(indexName_);
        // rebuild clamps this to -1 when no row passes.
        pos_ = 0;
        rebuild(nullptr);
        First();
    } catch (...) {
        if (statement)
            statement->finish();
        // Close returns at once in the Inactive state, so the state is set first to make it free
        // the records, the view and the default fields.
        state_ = State::Browse; // so that Close clears everything
        Close();
        throw;
    }
    changed();
}

void TClientDataSet::CreateDataSet()
{
    requireClosed("Создание набора данных");
    if (fields_.empty())
        throw DbError(QStringLiteral("Набор данных без полей не создать"));
    try {
        state_ = State::Browse;
        if (filtered_)
            filterExpression_ = std::make_unique<TFilterExpression>(compileFilter(filter_));
        sortKeys_ = resolveIndex(indexName_);
        pos_ = -1;
        rebuild(nullptr);
        First();
    } catch (...) {
        Close();
        throw;
    }
    changed();
}

void TClientDataSet::EmptyDataSet()
{
    requireActive();
    // The pending edit is dropped first, because editing_ points into records_, which is cleared
    // next.
    Cancel();
    records_.clear();
    rebuild(nullptr);
    First();
    changed();
}

void TClientDataSet::Close()
{
    if (state_ == State::Inactive)
        return;
    state_ = State::Inactive;
    records_.clear();
    view_.clear();
    buffer_.clear();
    editing_ = nullptr;
    calculating_ = nullptr;
    pos_ = -1;
    eof_ = bof_ = true;
    filterExpression_.reset();
    sortKeys_.clear();
    viewIndex_.clear();
    // Default fields go on every close, so the next Open makes them again from its own columns;
    // fields from CreateFields or attached from outside stay.
    freeDefaultFields();
    changed();
}

TField* TClientDataSet::FindField(const QString& name) const
{
    // An exact-case match wins over one that ignores case: with fields "Name" and "NAME",
    // FindField("NAME") returns the second.
    for (TField* field : fields_)
        if (field->FieldName == name)
            return field;
    for (TField* field : fields_)
        if (field->FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return field;
    return nullptr;
}

TField& TClientDataSet::FieldByName(const QString& name) const
{
    if (TField* field = FindField(name))
        return *field;
    throw DbError(QStringLiteral("Поле %1 не найдено").arg(name), commandText_);
}

const QVariant* TClientDataSet::valueSlot(int index) const
{
    if (index < 0)
        return nullptr;
    switch (state_) {
    case State::Edit:
    case State::Insert:
        // While editing, a row shown through RowScope reads from its own record, except the row
        // under edit, which reads buffer_ so the edit shows; with no shown row, reads go to
        // buffer_.
        if (shown_ && !(state_ == State::Edit && shown_ == editing_))
            return &shown_->values.at(size_t(index));
        return &buffer_.at(size_t(index));
    case State::CalcFields:
        return &calculating_->values.at(size_t(index));
    case State::Browse:
        if (shown_)
            return &shown_->values.at(size_t(index));
        // In Browse with an empty view there is no slot, and reads see nothing.
        return current() ? &current()->values.at(size_t(index)) : nullptr;
    default:
        return nullptr;
    }
}

void TClientDataSet::setFieldValue(TField& field, const QVariant& value)
{
    switch (state_) {
    case State::CalcFields:
        if (!field.Calculated)
            throw DbError(QStringLiteral("Поле %1 не вычисляемое").arg(field.FieldName));
        // Only calculated fields may be set while OnCalcFields runs; the value goes into the
        // record being calculated, not into a buffer.
        calculating_->values.at(size_t(field.index_)) = CoerceFieldValue(value, field);
        return;
    case State::Edit:
    case State::Insert:
        buffer_.at(size_t(field.index_)) = CoerceFieldValue(value, field);
        // Only Edit tells listeners the row at pos_ changed; an inserted row is not in the view
        // until Post.
        if (state_ == State::Edit)
            recordChanged(pos_);
        return;
    default:
        throw DbError(QStringLiteral("Набор данных не редактируется: поле %1 не изменить").arg(field.FieldName));
    }
}

// ---------------------------------------------------------------------------------------------------
// Navigation, filter, order

int TClientDataSet::RecNo() const
{
    // During OnCalcFields the number is that of the row being calculated in the new view, which
    // may differ from pos_.
    if (state_ == State::CalcFields)
        return calcRecNo_;
    if (shown_)
        return shownIndex_ + 1;
    // One-based: 0 with no rows, and 1 for the first.
    return view_.empty() || pos_ < 0 ? 0 : pos_ + 1;
}

TClientDataSet::Record* TClientDataSet::current() const
{
    return pos_ >= 0 && size_t(pos_) < view_.size() ? view_[size_t(pos_)] : nullptr;
}

void TClientDataSet::First()
{
    requireActive();
    checkBrowseMode();
    // Bof is set even when rows exist; Eof only when there are none.
    pos_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
}

void TClientDataSet::Last()
{
    requireActive();
    checkBrowseMode();
    pos_ = int(view_.size()) - 1;
    eof_ = true;
    bof_ = view_.empty();
}

// Past the last row Eof, before the first Bof; both with no rows.
void TClientDataSet::Next()
{
    requireActive();
    checkBrowseMode();
    // Moving past the last row keeps pos_ on it and sets Eof, so the current row stays valid.
    if (pos_ + 1 < int(view_.size())) {
        ++pos_;
        bof_ = eof_ = false;
    } else {
        eof_ = true;
        bof_ = view_.empty();
    }
}

void TClientDataSet::SetRecNo(int recNo)
{
    requireActive();
    checkBrowseMode();
    if (recNo < 1 || recNo > int(view_.size()))
        throw DbError(QStringLiteral("Нет строки с номером %1").arg(recNo), commandText_);
    pos_ = recNo - 1;
    bof_ = eof_ = false;
}

bool TClientDataSet::Locate(const QString& fieldNames, const QVariantList& values)
{
    requireActive();
    checkBrowseMode();
    std::vector<std::pair<int, QVariant>> keys;
    // Names are separated by ';' and each takes one value in order. Values are coerced to the
    // field types before comparing, and the first match in view order becomes current; with no
    // match the position is unchanged.
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DbError(QStringLiteral("Поиск по полям %1: число значений не то").arg(fieldNames));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const TField& field = FieldByName(names[i].trimmed());
        keys.emplace_back(field.index_, CoerceFieldValue(values[i], field));
    }
    for (size_t row = 0; row < view_.size(); ++row) {
        const bool match = std::all_of(keys.begin(), keys.end(), [&](const auto& key) {
            return SameFieldValue(view_[row]->values.at(size_t(key.first)), key.second);
        });
        if (match) {
            pos_ = int(row);
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

TBookmark TClientDataSet::GetBookmark() const
{
    const Record* record = current();
    return record ? record->bookmark : 0;
}

TBookmark TClientDataSet::BookmarkAt(int index) const
{
    return index >= 0 && size_t(index) < view_.size() ? view_[size_t(index)]->bookmark : 0;
}

int TClientDataSet::IndexOfBookmark(TBookmark bookmark) const
{
    // viewIndex_ holds only rows of the current view, so a bookmark of a row that is filtered out
    // or deleted gives -1.
    const auto at = viewIndex_.find(bookmark);
    return at == viewIndex_.end() ? -1 : at->second;
}

bool TClientDataSet::GotoBookmark(TBookmark bookmark)
{
    requireActive();
    checkBrowseMode();
    const int index = IndexOfBookmark(bookmark);
    if (index < 0)
        return false;
    pos_ = index;
    bof_ = eof_ = false;
    return true;
}

// Lets field reads see one row of the view without moving pos_. The previously shown row is
// restored on exit, so scopes nest.
TClientDataSet::RowScope::RowScope(const TClientDataSet& dataSet, int index)
    : dataSet_(dataSet), previous_(dataSet.shown_), previousIndex_(dataSet.shownIndex_)
{
    if (index < 0 || size_t(index) >= dataSet.view_.size())
        throw DbError(QStringLiteral("Нет строки с номером %1").arg(index + 1), dataSet.commandText_);
    dataSet.shown_ = dataSet.view_[size_t(index)];
    dataSet.shownIndex_ = index;
}

TClientDataSet::RowScope::~RowScope()
{
    dataSet_.shown_ = previous_;
    dataSet_.shownIndex_ = previousIndex_;
}

void TClientDataSet::Prior()
{
    requireActive();
    checkBrowseMode();
    if (pos_ > 0) {
        --pos_;
        bof_ = eof_ = false;
    } else {
        bof_ = true;
        eof_ = view_.empty();
    }
}

TFilterExpression TClientDataSet::compileFilter(const QString& text) const
{
    return TFilterExpression::Parse(text, [this](const QString& name) {
        const TField* field = FindField(name);
        // Only data fields can appear in a filter; a calculated field resolves to -1, because its
        // values are computed after filtering.
        return field && !field->Calculated ? field->index_ : -1;
    });
}

void TClientDataSet::SetFilter(const QString& text)
{
    if (Active() && filtered_) {
        checkBrowseMode();
        // The new text is compiled before filter_ changes, so a filter that fails to parse throws
        // and leaves the old one in force.
        auto expression = std::make_unique<TFilterExpression>(compileFilter(text));
        filter_ = text;
        filterExpression_ = std::move(expression);
        rebuild(nullptr);
        First();
        changed();
        return;
    }
    filter_ = text;
}

void TClientDataSet::SetFiltered(bool filtered)
{
    if (filtered == filtered_)
        return;
    if (Active()) {
        checkBrowseMode();
        // As in SetFilter, the expression is compiled before the flag changes, so a failure leaves
        // the data set as it was.
        filterExpression_ = filtered ? std::make_unique<TFilterExpression>(compileFilter(filter_)) : nullptr;
        filtered_ = filtered;
        rebuild(nullptr);
        First();
        changed();
        return;
    }
    filtered_ = filtered;
}

std::vector<std::pair<int, bool>> TClientDataSet::resolveIndex(const QString& name) const
{
    std::vector<std::pair<int, bool>> keys;
    if (name.isEmpty())
        return keys;
    const auto def = std::find_if(IndexDefs.begin(), IndexDefs.end(), [&](const TIndexDef& d) {
        return d.Name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (def == IndexDefs.end())
        throw DbError(QStringLiteral("Индекс %1 не найден").arg(name));
    QStringList descending;
    // DescFields names the keys that sort descending; a name there that is not in Fields has no
    // effect.
    for (const QString& part : def->DescFields.split(QLatin1Char(';')))
        if (!part.trimmed().isEmpty())
            descending << part.trimmed();
    for (const QString& part : def->Fields.split(QLatin1Char(';'))) {
        const QString fieldName = part.trimmed();
        if (fieldName.isEmpty())
            continue;
        const TField* field = FindField(fieldName);
        if (!field || field->Calculated)
            throw DbError(QStringLiteral("Поле %1 индекса %2 не найдено").arg(fieldName, def->Name));
        // A calculated field cannot be a key, since its values are computed only after the view is
        // sorted.
        keys.emplace_back(field->index_, descending.contains(fieldName, Qt::CaseInsensitive));
    }
    return keys;
}

void TClientDataSet::SetIndexName(const QString& name)
{
    if (Active()) {
        checkBrowseMode();
        auto keys = resolveIndex(name);
        indexName_ = name;
        sortKeys_ = std::move(keys);
        // The current record is passed to rebuild so it stays current under the new order.
        rebuild(current());
        changed();
        return;
    }
    indexName_ = name;
}

void TClientDataSet::rebuild(const Record* current)
{
    view_.clear();
    for (const auto& record : records_) {
        // Deleted records stay in records_ for ApplyUpdates but never reach the view.
        if (record->status == Record::Deleted)
            continue;
        if (filterExpression_ &&
            !filterExpression_->Matches([&](int index) { return record->values.at(size_t(index)); }))
            continue;
        view_.push_back(record.get());
    }
    if (!sortKeys_.empty()) {
        // The sort is stable, so records equal on every key keep their order in records_, which is
        // fetch or insertion order.
        std::stable_sort(view_.begin(), view_.end(), [this](const Record* a, const Record* b) {
            for (const auto& [index, descending] : sortKeys_) {
                const int c = CompareFieldValues(a->values[size_t(index)], b->values[size_t(index)],
                                              fields_[size_t(index)]->DataType);
                if (c != 0)
                    return descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    viewIndex_.clear();
    for (size_t i = 0; i < view_.size(); ++i) {
        viewIndex_[view_[i]->bookmark] = int(i);
        // Calculated fields are worked out again for every visible row on each rebuild, each with
        // its new one-based number.
        calculate(*view_[i], int(i) + 1);
    }
    // The record passed in stays current if it is still visible. Otherwise the old pos_ is clamped
    // into range: deleting the last of 5 rows at pos_ 4 leaves pos_ 3.
    if (current) {
        const auto at = std::find(view_.begin(), view_.end(), current);
        if (at != view_.end())
            pos_ = int(at - view_.begin());
    }
    pos_ = view_.empty() ? -1 : std::clamp(pos_, 0, int(view_.size()) - 1);
    // Both flags are set only when the view is empty, and both are cleared otherwise.
    eof_ = bof_ = view_.empty();
}

void TClientDataSet::calculate(Record& record, int recNo)
{
    // Nothing happens unless a handler exists and at least one field is calculated; each
    // calculated value is cleared first, so a handler that skips a field leaves it null.
    if (!OnCalcFields || std::none_of(fields_.begin(), fields_.end(), [](const TField* f) { return f->Calculated; }))
        return;
    for (const TField* field : fields_)
        if (field->Calculated)
            record.values[size_t(field->index_)] = QVariant();
    // Restore puts the state back even when the handler throws.
    struct Restore {
        TClientDataSet& ds;
        State state;
        ~Restore()
        {
            ds.state_ = state;
            ds.calculating_ = nullptr;
        }
    } restore{*this, state_};
    state_ = State::CalcFields;
    calculating_ = &record;
    calcRecNo_ = recNo;
    OnCalcFields(*this);
}

// ---------------------------------------------------------------------------------------------------
// Editing and the change log

void TClientDataSet::checkBrowseMode()
{
    // Moving, filtering or reordering first posts a pending edit; a Post that fails, for instance
    // on a required field, stops the move.
    if (state_ == State::Edit || state_ == State::Insert)
        Post();
}

void TClientDataSet::Edit()
{
    requireActive();
    // Calling Edit while already editing keeps the buffer as it is.
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    if (!current())
        throw DbError(QStringLiteral("Нет строки для изменения"), commandText_);
    editing_ = current();
    buffer_ = editing_->values;
    state_ = State::Edit;
    if (AfterEdit)
        AfterEdit(*this);
}

void TClientDataSet::Insert() { startInsert(true); }

void TClientDataSet::Append() { startInsert(false); }

void TClientDataSet::startInsert(bool beforeCurrent)
{
    requireActive();
    checkBrowseMode();
    // Insert remembers the current record to go before it. Append passes nullptr, which Post's
    // search never finds, so the new record goes to the end of records_.
    editing_ = beforeCurrent ? current() : nullptr;
    buffer_.assign(fields_.size(), QVariant());
    state_ = State::Insert;
}

void TClientDataSet::Post()
{
    if (state_ != State::Edit && state_ != State::Insert)
        throw DbError(QStringLiteral("Нет изменений для сохранения: набор данных не редактируется"));
    // Required fields are checked before anything changes, so a refused Post leaves the set still
    // in Edit or Insert.
    for (const TField* field : fields_)
        if (field->Required && !field->Calculated && IsNullValue(buffer_[size_t(field->index_)]))
            throw DbError(QStringLiteral("Поле %1 должно иметь значение").arg(Quoted(field->DisplayName())));
    auto dataFields = [this](const std::function<void(size_t)>& each) {
        for (const TField* field : fields_)
            if (!field->Calculated)
                each(size_t(field->index_));
    };
    Record* target = nullptr;
    if (state_ == State::Edit) {
        target = editing_;
        bool changed = false;
        // Only a real difference in a data field counts as a change; posting an untouched buffer
        // leaves the status alone.
        dataFields([&](size_t i) { changed = changed || !SameFieldValue(buffer_[i], target->values[i]); });
        if (changed) {
            if (target->status == Record::Unchanged) {
                target->original = target->values;
                target->status = Record::Modified;
            }
            dataFields([&](size_t i) { target->values[i] = buffer_[i]; });
            // Editing a record back to its fetched values makes it Unchanged again and drops
            // original, so it leaves the change log.
            if (target->status == Record::Modified) {
                bool asFetched = true;
                dataFields([&](size_t i) { asFetched = asFetched && SameFieldValue(target->values[i], target->original[i]); });
                if (asFetched) {
                    target->status = Record::Unchanged;
                    target->original.clear();
                }
            }
        }
    } else {
        auto record = std::make_unique<Record>();
        record->bookmark = ++lastBookmark_;
        record->status = Record::Inserted;
        record->values = buffer_;
        target = record.get();
        // The insert position is in records_, that is fetch order, not the sorted view.
        const auto at = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.get() == editing_; });
        records_.insert(at, std::move(record));
    }
    state_ = State::Browse;
    buffer_.clear();
    editing_ = nullptr;
    // The posted record stays current wherever the sort places it.
    rebuild(target);
    changed();
}

void TClientDataSet::Cancel()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    const bool edited = state_ == State::Edit;
    state_ = State::Browse;
    buffer_.clear();
    editing_ = nullptr;
    if (edited)
        recordChanged(pos_); // the row shows what it held before
}

void TClientDataSet::Delete()
{
    requireActive();
    // Deleting in Insert state only discards the row that was never posted.
    if (state_ == State::Insert) {
        Cancel();
        return;
    }
    Cancel();
    Record* record = current();
    if (!record)
        throw DbError(QStringLiteral("Нет строки для удаления"), commandText_);
    // A record inserted but not yet applied is dropped outright; any other is marked Deleted, and
    // its original values are kept for the where clause.
    if (record->status == Record::Inserted) {
        records_.erase(std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.get() == record; }));
    } else {
        if (record->status == Record::Unchanged)
            record->original = record->values;
        record->status = Record::Deleted;
    }
    rebuild(nullptr);
    changed();
}

int TClientDataSet::ChangeCount() const
{
    return int(std::count_if(records_.begin(), records_.end(),
                             [](const auto& r) { return r->status != Record::Unchanged; }));
}

void TClientDataSet::CancelUpdates()
{
    requireActive();
    Cancel();
    // Inserted records are dropped, and modified or deleted ones get their fetched values back.
    records_.erase(std::remove_if(records_.begin(), records_.end(),
                                  [](const auto& r) { return r->status == Record::Inserted; }),
                   records_.end());
    for (auto& record : records_) {
        if (record->status == Record::Unchanged)
            continue;
        record->values = record->original;
        record->original.clear();
        record->status = Record::Unchanged;
    }
    rebuild(nullptr);
    First();
    changed();
}

void TClientDataSet::SetUpdateTable(const QString& table, const QStringList& keyFields)
{
    // Names are checked now, so a name holding a quote fails when set rather than while applying.
    QuotedName(table);
    for (const QString& key : keyFields)
        QuotedName(key);
    updateTable_ = table;
    keyFields_ = keyFields;
}

std::vector<QVariant> TClientDataSet::applyOne(Record& record)
{
    const QString table = QuotedName(updateTable_);
    // The where clause uses the values as fetched, so a key changed by the edit still finds the
    // stored row.
    const std::vector<QVariant>& before = record.original.empty() ? record.values : record.original;
    std::vector<QVariant> values;
    auto where = [&]() {
        QString text;
        for (const QString& key : keyFields_) {
            const QVariant& value = before[size_t(FieldByName(key).index_)];
            text += (text.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) + QuotedName(key);
            // A null key is matched with "is null", since "=?" bound to NULL matches no row.
            if (IsNullValue(value)) {
                text += QStringLiteral(" is null");
            } else {
                text += QStringLiteral("=?");
                values.push_back(value);
            }
        }
        return text;
    };
    DbConnection& connection = Connection();
    if (record.status == Record::Inserted) {
        QStringList columns, marks;
        for (const TField* field : fields_) {
            // Null values are left out of the insert so the table's defaults apply; with every
            // value null, "default values" is used.
            if (field->Calculated || IsNullValue(record.values[size_t(field->index_)]))
                continue;
            columns << QuotedName(field->FieldName);
            marks << QStringLiteral("?");
            values.push_back(record.values[size_t(field->index_)]);
        }
        QString sql = QStringLiteral("insert into ") + table +
                      (columns.isEmpty() ? QStringLiteral(" default values")
                                         : QStringLiteral(" (%1) values (%2)").arg(columns.join(QLatin1Char(',')),
                                                                                 marks.join(QLatin1Char(','))));
        QStringList keys;
        for (const QString& key : keyFields_)
            keys << QuotedName(key);
        // With key fields the insert returns them, so keys generated by the database come back.
        // For example, a record with A=1 and key ID null gives insert into "T" ("A") values (?)
        // returning "ID".
        if (!keys.isEmpty())
            sql += QStringLiteral(" returning ") + keys.join(QLatin1Char(','));
        SqlStatement& statement = connection.execute(sql, values);
        std::vector<QVariant> returned;
        if (!keys.isEmpty() && statement.next())
            for (int c = 0; c < statement.columnCount(); ++c)
                returned.push_back(statement.value(c));
        statement.finish();
        return returned;
    }
    QString sql;
    if (record.status == Record::Deleted) {
        sql = QStringLiteral("delete from ") + table;
    } else {
        QStringList sets;
        for (const TField* field : fields_) {
            const size_t i = size_t(field->index_);
            // Only data fields that changed are set; a modified record with no such field runs no
            // statement.
            if (field->Calculated || SameFieldValue(record.values[i], record.original[i]))
                continue;
            sets << QuotedName(field->FieldName) + QStringLiteral("=?");
            values.push_back(record.values[i]);
        }
        if (sets.isEmpty())
            return {};
        sql = QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QLatin1Char(','));
    }
    sql += where();
    SqlStatement& statement = connection.execute(sql, values);
    // A where that matches no row means the stored row was removed or its key changed since the
    // fetch, and this is reported as an error.
    if (statement.affectedRows() == 0)
        throw DbError(QStringLiteral("Строка не найдена в таблице %1: её удалили или изменили").arg(updateTable_), sql);
    return {};
}

int TClientDataSet::ApplyUpdates(int maxErrors)
{
    if (updateTable_.isEmpty())
        throw DbError(QStringLiteral("Изменения некуда сохранить: не задана таблица для изменений"), commandText_);
    requireActive();
    checkBrowseMode();
    for (const QString& key : keyFields_)
        if (FieldByName(key).Calculated)
            throw DbError(QStringLiteral("Ключевое поле %1 вычисляемое").arg(key));
    applyErrors_.clear();
    int errors = 0;
    std::vector<std::pair<Record*, std::vector<QVariant>>> applied;
    DbConnection& connection = Connection();
    // The nesting level is noted before starting, so rollback undoes only this transaction and
    // only while it is still open.
    const int level = connection.transactionIndex();
    auto rollback = [&] {
        if (connection.transactionIndex() > level)
            connection.rollback();
    };
    connection.startTransaction();
    try {
        // Deletes go first, then updates, then inserts, each in records_ order. A failing record
        // is counted and its message kept in applyErrors_. Once the count exceeds maxErrors,
        // everything is rolled back and the local log is left as it was; a negative maxErrors
        // never stops.
        for (const auto status : {Record::Deleted, Record::Modified, Record::Inserted}) {
            for (const auto& record : records_) {
                if (record->status != status)
                    continue;
                try {
                    applied.emplace_back(record.get(), applyOne(*record));
                } catch (const std::exception& error) {
                    ++errors;
                    applyErrors_ << MessageOf(error);
                    if (maxErrors >= 0 && errors > maxErrors) {
                        rollback();
                        return errors;
                    }
                }
            }
        }
        // The commit happens even when some records failed within the limit; those keep their
        // status and can be applied again.
        connection.commit();
    } catch (...) {
        rollback();
        throw;
    }

    // Applied records are merged only after the commit. Deleted ones are freed, returned keys are
    // written into the key fields in keyFields_ order, and the rest become Unchanged.
    const Record* current = this->current();
    for (auto& [record, keys] : applied) {
        if (record->status == Record::Deleted) {
            records_.erase(std::find_if(records_.begin(), records_.end(), [gone = record](const auto& r) { return r.get() == gone; }));
            continue;
        }
        for (size_t k = 0; k < keys.size() && k < size_t(keyFields_.size()); ++k)
            record->values[size_t(FieldByName(keyFields_[int(k)]).index_)] = CoerceFieldValue(keys[k], FieldByName(keyFields_[int(k)]));
        record->status = Record::Unchanged;
        record->original.clear();
    }
    rebuild(current);
    changed();
    return errors;
}

// ---------------------------------------------------------------------------------------------------
// Controls

void TClientDataSet::AddListener(TDataSetListener* listener)
{
    // A null listener or one already listed is ignored.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void TClientDataSet::RemoveListener(TDataSetListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void TClientDataSet::DisableControls() { ++disabled_; }

void TClientDataSet::EnableControls()
{
    if (disabled_ == 0)
        return;
    // Calls nest. Changes made while disabled are reported once, as one DataSetChanged, when the
    // count returns to zero; an extra EnableControls is ignored.
    if (--disabled_ == 0 && changedWhileDisabled_) {
        changedWhileDisabled_ = false;
        changed();
    }
}

void TClientDataSet::changed()
{
    if (disabled_ > 0) {
        changedWhileDisabled_ = true;
        return;
    }
    const std::vector<TDataSetListener*> listeners = listeners_; // a listener may leave meanwhile
    for (TDataSetListener* listener : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
            listener->DataSetChanged();
}

void TClientDataSet::recordChanged(int index)
{
    // A row change made while disabled is later reported as a full DataSetChanged, not as the
    // single row.
    if (disabled_ > 0) {
        changedWhileDisabled_ = true;
        return;
    }
    const std::vector<TDataSetListener*> listeners = listeners_;
    for (TDataSetListener* listener : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
            listener->RecordChanged(index);
}
