#pragma once
// TClientDataSet: the result of one statement held in memory, with typed fields, navigation, a filter,
// an ordering index and edits kept in a change log that can be written back into one table.
//
//   TClientDataSet ds(&connection);          // runs its statements on that connection
//   ds.SetCommandText(R"(select "Ident","Name" from "Owners" where "Ident">:p1)");
//   ds.Params().ParamByName("p1").Value = 0;
//   ds.Open();                               // every row is fetched now
//   for (ds.First(); !ds.Eof(); ds.Next())
//       use(ds.FieldByName("Name").AsString());
//
// Fields. A data set opened without fields makes one field per result column (and frees them when it
// closes). Fields created elsewhere ("persistent" fields, e.g. members of a data module) are attached
// to a closed data set with field.SetDataSet(&ds) and detached with SetDataSet(nullptr); the attached
// order is the field order. On opening, each attached data field takes the column of its name (the
// name as given; when no column has exactly that name, one that differs only in case), and a field
// whose column is missing makes the opening fail naming the field. Calculated fields have no column:
// OnCalcFields fills them for each row (see Open).
//
// In memory. A data set with fields attached and no statement is made empty by CreateDataSet and
// filled with Append / Post (the window's own tables).
//
// Controls. Grids follow a data set as its listeners (TDataSetListener): they hear of every change
// after it happened. DisableControls / EnableControls put the listeners to sleep around a batch of
// changes; they hear of it once at the end.
//
// Errors are DbError; the messages name what was wrong.

#include "database/DataSetField.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class DbConnection;
class SqlStatement;
class TClientDataSet;
class TFilterExpression;

// Told of the changes of a data set after they happened, as a grid needs to hear them.
class TDataSetListener {
public:
    virtual ~TDataSetListener() = default;
    // Anything may have changed: the data set opened or closed, fields were attached or detached, rows
    // were added, removed, reordered, filtered or posted with new values.
    virtual void DataSetChanged() = 0;
    // Values of the row being edited (at `index` among the rows navigation sees) changed; not yet posted.
    virtual void RecordChanged(int index) = 0;
    // The data set is being destroyed: the listener forgets it (it is removed already).
    virtual void DataSetDestroyed() = 0;
};

// A row of a data set for as long as it exists (0: none); stays the same when the rows are filtered,
// ordered or edited anew.
using TBookmark = quint64;

// An ordering of the rows: Fields "A;B"; DescFields names those of them sorted downwards (" B" and
// "B" alike: names are trimmed).
struct TIndexDef {
    QString Name;
    QString Fields;
    QString DescFields;
};

class TClientDataSet {
    struct Record;

public:
    // The data set runs its statements on `connection`; one made without (a data set in memory, or one
    // given its connection later with SetConnection) refuses to run any.
    explicit TClientDataSet(DbConnection* connection = nullptr);
    virtual ~TClientDataSet();
    TClientDataSet(const TClientDataSet&) = delete;
    TClientDataSet& operator=(const TClientDataSet&) = delete;

    // --- The statement -------------------------------------------------------------------------
    QString CommandText() const { return commandText_; }
    // Takes a new text (an open data set keeps its rows); with ParamCheck the parameters become those
    // the text names (ParseSQL).
    void SetCommandText(const QString& text);
    bool ParamCheck = true;
    TParams& Params() { return params_; }
    const TParams& Params() const { return params_; }
    // The connection the statement runs on. Connection() throws DbError when the data set has none.
    void SetConnection(DbConnection* connection) { connection_ = connection; }
    DbConnection& Connection() const;
    // Prepares the statement (an empty text prepares nothing). Prepared() tells whether it is.
    void Prepare();
    bool Prepared() const { return prepared_; }
    // Runs the statement as a change (insert, update, delete, execute procedure) without opening.
    void Execute();

    int Tag = 0;
    std::function<void(TClientDataSet&)> BeforeOpen;
    std::function<void(TClientDataSet&)> OnCalcFields;

    // --- Opening ---------------------------------------------------------------------------------
    // BeforeOpen runs first (it may attach and detach fields). Then the statement runs with the
    // parameters bound, every row is fetched, the fields take their columns, the filter and the index
    // apply, OnCalcFields fills the calculated fields of each row (stored with the row, computed again
    // when the rows are filtered or ordered anew and after a change is posted), and the first row is
    // current. A failure leaves the data set closed.
    void Open();
    void Close(); // drops the rows and the change log
    // Opens an empty data set in memory with the attached fields (at least one); no statement runs.
    void CreateDataSet();
    // Drops every row and the change log; the data set stays open.
    void EmptyDataSet();
    bool Active() const { return state_ != State::Inactive; }
    void SetActive(bool active) { active ? Open() : Close(); }

    // Fields for the statement's columns without opening (the statement is prepared). Fields made so
    // belong to the data set and stay until it is freed; columns that already have a field get none.
    void CreateFields();

    // --- Fields ----------------------------------------------------------------------------------
    int FieldCount() const { return int(fields_.size()); }
    TField& Fields(int index) const { return *fields_.at(size_t(index)); }
    TField& FieldByName(const QString& name) const; // case does not matter; throws when missing
    TField* FindField(const QString& name) const;   // nullptr when missing
    QVariant FieldValues(const QString& name) const { return FieldByName(name).Value(); }

    // --- Navigation over the rows the filter lets through, in the order of the index ------------
    int RecordCount() const { return int(view_.size()); }
    int RecNo() const; // 1-based; 0 when there is no row; inside OnCalcFields the row being calculated
    bool IsEmpty() const { return view_.empty(); }
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    // Moves to the row RecNo `recNo` (1 to RecordCount); another number throws.
    void SetRecNo(int recNo);
    // Moves to the first row whose fields ("A;B") hold the values, compared as the fields keep them;
    // false (the cursor stays) when there is none.
    bool Locate(const QString& fieldNames, const QVariantList& values);

    // Bookmarks: the current row's (0 with none), the row at `index` among those navigation sees, that
    // row's index (-1 when it is gone or filtered out), and a move to it (false when it cannot be seen).
    TBookmark GetBookmark() const;
    TBookmark BookmarkAt(int index) const;
    int IndexOfBookmark(TBookmark bookmark) const;
    bool GotoBookmark(TBookmark bookmark);

    // Shows another row through the fields while it lives, without moving the cursor: what a grid does
    // to draw every row. `index` counts the rows navigation sees from 0; the row being edited shows its
    // edit. Only reading is meant meanwhile.
    class RowScope {
    public:
        RowScope(const TClientDataSet& dataSet, int index);
        ~RowScope();
        RowScope(const RowScope&) = delete;
        RowScope& operator=(const RowScope&) = delete;

    private:
        const TClientDataSet& dataSet_;
        const Record* previous_;
        int previousIndex_;
    };

    // --- Filter (see DataSetFilter.h) -------------------------------------------------------------
    // An expression over the data fields (calculated ones are not known to it). The text is checked when the filter applies: when it is set or switched on while the data set is
    // open, or when the data set opens; an error leaves the filter as it was (and an opening fails).
    QString Filter() const { return filter_; }
    void SetFilter(const QString& text);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool filtered);

    // --- Ordering --------------------------------------------------------------------------------
    // The rows follow the current index over data fields (stable: equal keys keep the fetched order; nulls come first
    // upwards, last downwards); with none current, the fetched order. Setting IndexName (also to the
    // same name) applies the definition it names as it stands; "" makes none current.
    std::vector<TIndexDef> IndexDefs;
    QString IndexName() const { return indexName_; }
    void SetIndexName(const QString& name);

    // --- Editing ---------------------------------------------------------------------------------
    enum class State { Inactive, Browse, Edit, Insert, CalcFields };
    State GetState() const { return state_; }
    void Edit();   // the current row; AfterEdit runs once the row is in edit
    std::function<void(TClientDataSet&)> AfterEdit;
    void Insert(); // a new row before the current one
    void Append(); // a new row after the last one
    // Keeps the edited or new row (Required fields must have values) in the change log. Moving to
    // another row, filtering and ordering post a pending edit first.
    void Post();
    void Cancel(); // drops the pending edit
    void Delete(); // the current row; the next one becomes current
    int ChangeCount() const; // rows changed, inserted or deleted since fetched (or applied)
    void CancelUpdates();    // the rows as fetched (or last applied)

    // The table that ApplyUpdates writes into and the fields that find a row in it (their values as
    // fetched). Names containing a double quote are refused.
    void SetUpdateTable(const QString& table, const QStringList& keyFields);
    // Writes the logged changes (deletes, then updates of the changed fields, then inserts of the fields
    // with values) in one transaction. A statement that fails, or an update or delete that finds no
    // row, is an error; once there are more errors than maxErrors (-1: no limit) everything is rolled
    // back and the log stays as it was. Otherwise the rest is committed and leaves the log, and the
    // rows that failed stay in it. Inserted rows take the key values the insert hands back. Returns the
    // number of errors; ApplyErrors() says what they were. Without an update table it throws.
    int ApplyUpdates(int maxErrors);
    const QStringList& ApplyErrors() const { return applyErrors_; }

    // --- Controls --------------------------------------------------------------------------------
    void AddListener(TDataSetListener* listener);
    void RemoveListener(TDataSetListener* listener);
    // Calls nest; the listeners hear nothing until the last EnableControls, then DataSetChanged once
    // when anything changed meanwhile.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disabled_ > 0; }

protected:
    // Runs a statement text with the parameters (by name, or by position for "?") as Execute does.
    void ExecuteText(const QString& sql);

private:
    friend class TField;

    void attach(TField* field);
    void detach(TField* field);
    void renumberFields();
    void requireClosed(const char* what) const;
    void requireActive() const;
    void bindParams(const QString& sql, SqlStatement& statement) const;
    void freeDefaultFields();
    void checkBrowseMode();
    Record* current() const;
    void startInsert(bool beforeCurrent);
    const QVariant* valueSlot(int index) const;
    void setFieldValue(TField& field, const QVariant& value);
    TFilterExpression compileFilter(const QString& text) const;
    std::vector<std::pair<int, bool>> resolveIndex(const QString& name) const; // field index, descending
    // Filters and orders the rows anew, computes their calculated fields, and makes `current` (or, when
    // it is not among them, the row at the same position) the current row.
    void rebuild(const Record* current);
    void calculate(Record& record, int recNo);
    void changed();
    void recordChanged(int index);
    // Writes one logged change; for an insert, the key values the database handed back.
    std::vector<QVariant> applyOne(Record& record);

    QString commandText_;
    TParams params_;
    DbConnection* connection_ = nullptr;
    bool prepared_ = false;

    std::vector<TField*> fields_;
    std::vector<std::unique_ptr<TField>> ownFields_;     // made by CreateFields
    std::vector<std::unique_ptr<TField>> defaultFields_; // made by Open, freed by Close

    State state_ = State::Inactive;
    std::vector<std::unique_ptr<Record>> records_; // fetched and inserted rows, deleted ones too
    std::vector<Record*> view_;                    // what navigation sees
    std::unordered_map<TBookmark, int> viewIndex_; // bookmark -> position in view_
    TBookmark lastBookmark_ = 0;
    mutable const Record* shown_ = nullptr;        // the row a RowScope shows
    mutable int shownIndex_ = -1;
    int pos_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    std::vector<QVariant> buffer_; // the row being edited or inserted
    Record* editing_ = nullptr;    // the row being edited; for an insert, the row it goes before
    Record* calculating_ = nullptr;
    int calcRecNo_ = 0;

    QString filter_;
    bool filtered_ = false;
    std::unique_ptr<TFilterExpression> filterExpression_;
    QString indexName_;
    std::vector<std::pair<int, bool>> sortKeys_;

    QString updateTable_;
    QStringList keyFields_;
    QStringList applyErrors_;

    std::vector<TDataSetListener*> listeners_;
    int disabled_ = 0;
    bool changedWhileDisabled_ = false;
};
