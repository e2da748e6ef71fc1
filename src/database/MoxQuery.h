#pragma once
// The query wrappers through which the settings code and the trees run their statements: one face
// (statement text, parameters, open and close, execute, prepare, end of data) over a query, a stored
// procedure and a client data set.
//
//   TMOXSQL sql(connection);                      // a query on that connection
//   sql.SetSQLText(R"(select "Param", "Value" from "InitParams" where "Key"=:Key)");
//   sql.Params().ParamByName("Key").Value = key;
//   sql.SetActive(true);                          // a failure is shown to the user, then rethrown
//   for (; !sql.Eof(); sql.Next())
//       use(sql.DataSet()->FieldValues("Value"));
//
// Each wrapper works through one component, a client data set of one of the kinds below, and the
// component links back to its wrapper (FMOXSQL). Freeing a wrapper frees the component it owns;
// freeing the component first frees its wrapper. Each side clears the other's link before freeing
// it, so neither is freed twice. A wrapper whose component may be freed first must therefore be made
// with new (and not be held by anything that frees it again).

#include "database/ClientDataSet.h"

#include <QString>
#include <QStringList>

#include <functional>

class TMOXCommonQuery;

// A list of lines that reports every change (the statement text of a wrapper). Text() joins the
// lines with line breaks.
class TMOXStrings {
public:
    std::function<void()> OnChange;

    const QStringList& Lines() const { return lines_; }
    int Count() const { return int(lines_.size()); }
    const QString& operator[](int index) const { return lines_.at(index); }
    void Add(const QString& line);
    void Clear();
    void Assign(const QStringList& lines);
    QString Text() const { return lines_.join(QLatin1Char('\n')); }
    void SetText(const QString& text); // one line per line of the text

private:
    void changed();
    QStringList lines_;
};

// What a wrapper works through: a client data set (on the connection its wrapper was given) with the
// link back to its wrapper.
class TMOXComponent : public TClientDataSet {
public:
    TMOXComponent() = default;
    // Frees the wrapper linked back, after clearing the wrapper's link to this component.
    ~TMOXComponent() override;

    TMOXCommonQuery* FMOXSQL = nullptr;
};

// The query of a TMOXSQL. Its statement is the list SQL: every change closes the query and makes the
// text its command text (with ParamCheck, the parameters become those the text names). Opening reads
// the whole result.
class TMOXSQLQuery : public TMOXComponent {
public:
    TMOXSQLQuery();
    TMOXStrings SQL;
};

// The stored procedure of a TMOXStoredProc.
class TMOXSQLStoredProc : public TMOXComponent {
public:
    TMOXSQLStoredProc() { ParamCheck = false; } // the parameters are the procedure's
    QString ProcName() const { return procName_; }
    // Closes, then takes the name (one with a double quote is refused) and reads the procedure's
    // parameters from the database: inputs in their order, then outputs (Output set). Opening selects
    // from the procedure: select * from "name"(?,…).
    void SetProcName(const QString& name);
    // Runs the procedure: EXECUTE PROCEDURE "name" ?,… with the input parameters in order; the output
    // parameters receive what it returns.
    void ExecProc();
    // Prepares the EXECUTE PROCEDURE statement.
    void PrepareProc();

private:
    QString executeText() const;
    QString procName_;
};

// The client data set of a TMOXQuery.
class TMOXSimpleDataSet : public TMOXComponent {};

class TMOXCommonQuery {
public:
    virtual ~TMOXCommonQuery();
    TMOXCommonQuery(const TMOXCommonQuery&) = delete;
    TMOXCommonQuery& operator=(const TMOXCommonQuery&) = delete;

    // The component (FDataSet); nullptr once the link has been cleared.
    TMOXComponent* DataSet() const { return FDataSet; }
    // Clears the links between the wrapper and its component both ways: freeing either afterwards
    // leaves the other alone (a component the wrapper owned is then the caller's to free).
    void ClearDataSet();

    virtual TParams& Params() = 0;
    virtual void SetParams(const TParams& params) = 0;
    // The statement text as a list; nullptr when the wrapper has none.
    virtual TMOXStrings* SQL() = 0;
    virtual void SetSQL(const QStringList& lines) = 0;
    virtual void ExecSQL() = 0;
    virtual void Prepare() = 0;

    // Opens or closes the component. When opening fails, the user sees (as an error) the statement
    // text, a line break and the error's message; then the error propagates.
    bool Active() const;
    void SetActive(bool active);
    // The component's end-of-data and start-of-data flags (both true without a component).
    bool Eof() const;
    bool Bof() const;
    void Next();

    // The statement text as one text; writing it closes the component and makes the list that text.
    QString SQLText();
    void SetSQLText(const QString& text);

protected:
    TMOXCommonQuery() = default;
    // Links a component both ways; an owned one is freed with the wrapper.
    void Link(TMOXComponent& component, bool owned);
    // The component; throws when the link has been cleared.
    TMOXComponent& Component() const;

    TMOXComponent* FDataSet = nullptr;

private:
    friend class TMOXComponent;
    bool ownsDataSet_ = false;
};

// A query on `connection` (Create: owns a new TMOXSQLQuery).
class TMOXSQL : public TMOXCommonQuery {
public:
    explicit TMOXSQL(DbConnection& connection);
    TMOXSQLQuery* Query() const { return static_cast<TMOXSQLQuery*>(FDataSet); }

    TParams& Params() override;
    void SetParams(const TParams& params) override;
    TMOXStrings* SQL() override;
    void SetSQL(const QStringList& lines) override;
    bool ParamCheck() const;
    void SetParamCheck(bool check);
    void ExecSQL() override; // runs the statement as a change, without opening
    void Prepare() override;
};

// A stored procedure on `connection` (Create: owns a new TMOXSQLStoredProc). It has no
// statement text: reading SQL shows "TMOXStoredProc.GetSQL" and yields nothing, writing it shows
// "TMOXStoredProc.SetSQL".
class TMOXStoredProc : public TMOXCommonQuery {
public:
    explicit TMOXStoredProc(DbConnection& connection);
    TMOXSQLStoredProc* StoredProc() const { return static_cast<TMOXSQLStoredProc*>(FDataSet); }

    QString ProcName() const;
    void SetProcName(const QString& name);
    TParams& Params() override;
    void SetParams(const TParams& params) override;
    TMOXStrings* SQL() override;
    void SetSQL(const QStringList& lines) override;
    void ExecSQL() override; // ExecProc
    void Prepare() override;
};

// A client data set on `connection`. Its statement is the list FStrings (SQL): every change
// copies the whole text into the data set's command text.
class TMOXQuery : public TMOXCommonQuery {
public:
    explicit TMOXQuery(DbConnection& connection); // Create: owns a new TMOXSimpleDataSet
    // Wraps an existing data set without owning it (it links back; one that is already linked to a
    // wrapper is refused).
    static TMOXQuery* CreateForDataSet(TMOXSimpleDataSet& dataSet);
    TMOXSimpleDataSet* ClientDataSet() const { return static_cast<TMOXSimpleDataSet*>(FDataSet); }

    TParams& Params() override;
    void SetParams(const TParams& params) override;
    TMOXStrings* SQL() override { return &FStrings; }
    void SetSQL(const QStringList& lines) override { FStrings.Assign(lines); }
    void ExecSQL() override; // opens
    // Prepares the statement; when it is still not prepared afterwards (no text), throws
    // DbError("TMOXQuery.Prepare").
    void Prepare() override;
    void CreateFields();
    int ApplyUpdates(); // with no error limit
    void CancelUpdates();

    // A different text becomes the data set's filter, switched on when the text is not empty and off
    // when it is; the same text changes nothing.
    QString Filter() const;
    void SetFilter(const QString& text);

    // Field names separated by ";", each may be followed by " DESC". A different text clears the data
    // set's index definitions; a non-empty one adds the index IndexDefForFieldNames gives and makes it
    // current; an empty one leaves no index current.
    QString IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString& text);

protected:
    explicit TMOXQuery(TMOXSimpleDataSet& dataSet); // CreateForDataSet

private:
    void connectStrings();

    TMOXStrings FStrings;
    QString FIndexFieldNames;
};

// The index for an IndexFieldNames text: Fields is the text with every " DESC" removed; DescFields
// the names that stood before a " DESC" (each back to the preceding ";" or the start), joined by ";"
// with one blank before the first. "Name;Dkor DESC" gives "Name;Dkor" and " Dkor".
TIndexDef IndexDefForFieldNames(const QString& text);
