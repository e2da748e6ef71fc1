/*
 * Implements the query wrappers: a line list that reports each change, components that link back
 * to their wrapper, and the three wrappers over them. Every wrapper reaches its component through
 * Component(), which throws once the link is cleared. Both destructors clear the other side's link
 * before deleting it, so whichever is freed first frees the other once. TMOXSQLQuery and TMOXQuery
 * hook their line lists so each edit rewrites the command text, while TMOXSQLStoredProc builds its
 * text from parameters read from the database.
 */
#include "common/Readable.h"
#include "database/MoxQuery.h"

#include "common/UserInteraction.h"
#include "database/DbConnection.h"
#include "database/DbError.h"
#include "database/DbMessage.h"

namespace {

const QString kIndexName = QStringLiteral("MOXIndex");

// What an error says, in the user's words (a database error told as DbMessage tells it).
QString MessageOf(const std::exception& error) { return ReadableMessage(error); }

QString QuotedProcedure(const QString& name)
{
    // The name is wrapped in double quotes without any escaping, so a name holding one is refused;
    // so is the empty name.
    if (name.isEmpty() || name.contains(QLatin1Char('"')))
        throw DbError(QStringLiteral("Недопустимое имя процедуры %1").arg(Quoted(name)));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// "?,?,?" for the input parameters.
QString Marks(const TParams& params)
{
    QStringList marks;
    // Only input parameters get a mark: two inputs and one output give "?,?".
    for (const TParam& param : params)
        if (!param.Output)
            marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Lines

void TMOXStrings::changed()
{
    if (OnChange)
        OnChange();
}

void TMOXStrings::Add(const QString& line)
{
    lines_ << line;
    changed();
}

void TMOXStrings::Clear()
{
    // Clearing an already empty list does not call OnChange, so nothing is closed or rewritten;
    // Add and Assign always report.
    if (lines_.isEmpty())
        return;
    lines_.clear();
    changed();
}

void TMOXStrings::Assign(const QStringList& lines)
{
    lines_ = lines;
    changed();
}

void TMOXStrings::SetText(const QString& text)
{
    // An empty text gives no lines rather than one empty line; "a\nb" gives two lines.
    Assign(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
}

// ---------------------------------------------------------------------------------------------------
// Components

TMOXComponent::~TMOXComponent()
{
    // The link is cleared before delete, so the wrapper's destructor finds no data set and does
    // not delete this component again.
    if (TMOXCommonQuery* wrapper = FMOXSQL) {
        FMOXSQL = nullptr;
        wrapper->FDataSet = nullptr;
        delete wrapper;
    }
}

TMOXSQLQuery::TMOXSQLQuery()
{
    // Each change closes the query before its text is replaced, so an open result never belongs to
    // an older text.
    SQL.OnChange = [this] {
        Close();
        SetCommandText(SQL.Text());
    };
}

void TMOXSQLStoredProc::SetProcName(const QString& name)
{
    Close();
    // The name is checked before it is stored or the parameters are cleared, so a refused name
    // leaves the old name and parameters in place (the component is already closed).
    if (!name.isEmpty())
        QuotedProcedure(name);
    procName_ = name;
    // Parameters and command text are emptied first, so an empty name leaves the component with
    // neither.
    Params().Clear();
    SetCommandText(QString());
    if (name.isEmpty())
        return;
    // Ordering by type, then number, puts inputs (type 0) before outputs, each in declared order;
    // any non-zero type marks the parameter as Output.
    SqlStatement& parameters = Connection().execute(
        QStringLiteral("select trim(rdb$parameter_name), rdb$parameter_type from rdb$procedure_parameters "
                       "where rdb$procedure_name=? order by rdb$parameter_type, rdb$parameter_number"),
        {name});
    while (parameters.next())
        Params().Add(parameters.value(0).toString()).Output = parameters.value(1).toInt() != 0;
    parameters.finish();
    const QString marks = Marks(Params());
    // A procedure P with inputs A and B gives select * from "P"(?,?); without inputs there are no
    // parentheses.
    SetCommandText(QStringLiteral("select * from ") + QuotedProcedure(name) +
                   (marks.isEmpty() ? QString() : QLatin1Char('(') + marks + QLatin1Char(')')));
}

QString TMOXSQLStoredProc::executeText() const
{
    const QString marks = Marks(Params());
    // For the same P: execute procedure "P" ?,? with the marks after one blank.
    return QStringLiteral("execute procedure ") + QuotedProcedure(procName_) +
           (marks.isEmpty() ? QString() : QLatin1Char(' ') + marks);
}

void TMOXSQLStoredProc::ExecProc() { ExecuteText(executeText()); }

void TMOXSQLStoredProc::PrepareProc() { Connection().statement(executeText()); }

// ---------------------------------------------------------------------------------------------------
// The common face

TMOXCommonQuery::~TMOXCommonQuery()
{
    // As in the component's destructor; a component not owned (CreateForDataSet) survives with its
    // link cleared.
    if (TMOXComponent* component = FDataSet) {
        FDataSet = nullptr;
        component->FMOXSQL = nullptr;
        if (ownsDataSet_)
            delete component;
    }
}

void TMOXCommonQuery::Link(TMOXComponent& component, bool owned)
{
    // A component already linked is refused, so it never points back at two wrappers.
    if (component.FMOXSQL)
        throw DbError(QStringLiteral("Набор данных уже связан с другой оболочкой запроса"));
    FDataSet = &component;
    ownsDataSet_ = owned;
    component.FMOXSQL = this;
}

void TMOXCommonQuery::ClearDataSet()
{
    if (FDataSet) {
        FDataSet->FMOXSQL = nullptr;
        FDataSet = nullptr;
    }
}

TMOXComponent& TMOXCommonQuery::Component() const
{
    if (!FDataSet)
        throw DbError(QStringLiteral("У оболочки запроса нет набора данных"));
    return *FDataSet;
}

// Without a component this is false instead of throwing.
bool TMOXCommonQuery::Active() const { return FDataSet && FDataSet->Active(); }

void TMOXCommonQuery::SetActive(bool active)
{
    TMOXComponent& component = Component();
    if (!active) {
        component.Close();
        return;
    }
    try {
        component.Open();
    } catch (const std::exception& error) {
        // The user sees the command text above the message; the rethrow still lets the caller
        // handle the failure.
        Interaction().showMessage(MessageKind::Error, component.CommandText() + QLatin1Char('\n') + MessageOf(error));
        throw;
    }
}

bool TMOXCommonQuery::Eof() const { return !FDataSet || FDataSet->Eof(); }

bool TMOXCommonQuery::Bof() const { return !FDataSet || FDataSet->Bof(); }

void TMOXCommonQuery::Next() { Component().Next(); }

QString TMOXCommonQuery::SQLText()
{
    const TMOXStrings* lines = SQL();
    return lines ? lines->Text() : QString();
}

void TMOXCommonQuery::SetSQLText(const QString& text)
{
    // The list is cleared and the whole text added as one line, so OnChange can run twice; line
    // breaks in the text stay inside that single line.
    SetActive(false);
    if (TMOXStrings* lines = SQL()) {
        lines->Clear();
        lines->Add(text);
    }
}

// ---------------------------------------------------------------------------------------------------
// TMOXSQL

TMOXSQL::TMOXSQL(DbConnection& connection)
{
    // Owned, so the new component is freed in ~TMOXCommonQuery.
    Link(*new TMOXSQLQuery, true);
    FDataSet->SetConnection(&connection);
}

TParams& TMOXSQL::Params() { return Component().Params(); }

void TMOXSQL::SetParams(const TParams& params) { Component().Params() = params; }

TMOXStrings* TMOXSQL::SQL() { return Query() ? &Query()->SQL : nullptr; }

void TMOXSQL::SetSQL(const QStringList& lines)
{
    // Called for its throw when the link is cleared, before Query() is dereferenced.
    Component();
    Query()->SQL.Assign(lines);
}

bool TMOXSQL::ParamCheck() const { return Component().ParamCheck; }

void TMOXSQL::SetParamCheck(bool check) { Component().ParamCheck = check; }

void TMOXSQL::ExecSQL() { Component().Execute(); }

void TMOXSQL::Prepare() { Component().Prepare(); }

// ---------------------------------------------------------------------------------------------------
// TMOXStoredProc

TMOXStoredProc::TMOXStoredProc(DbConnection& connection)
{
    Link(*new TMOXSQLStoredProc, true);
    FDataSet->SetConnection(&connection);
}

QString TMOXStoredProc::ProcName() const { return StoredProc() ? StoredProc()->ProcName() : QString(); }

void TMOXStoredProc::SetProcName(const QString& name)
{
    // Throws on a cleared link before StoredProc() is dereferenced.
    Component();
    StoredProc()->SetProcName(name);
}

TParams& TMOXStoredProc::Params() { return Component().Params(); }

void TMOXStoredProc::SetParams(const TParams& params) { Component().Params() = params; }

TMOXStrings* TMOXStoredProc::SQL()
{
    // A procedure has no statement text, so SQLText gives an empty text and SetSQLText only
    // closes.
    Interaction().showMessage(MessageKind::Information, QStringLiteral("TMOXStoredProc.GetSQL"));
    return nullptr;
}

void TMOXStoredProc::SetSQL(const QStringList& lines)
{
    Q_UNUSED(lines);
    Interaction().showMessage(MessageKind::Information, QStringLiteral("TMOXStoredProc.SetSQL"));
}

void TMOXStoredProc::ExecSQL()
{
    // Throws on a cleared link before StoredProc() is dereferenced.
    Component();
    StoredProc()->ExecProc();
}

void TMOXStoredProc::Prepare()
{
    Component();
    StoredProc()->PrepareProc();
}

// ---------------------------------------------------------------------------------------------------
// TMOXQuery

TMOXQuery::TMOXQuery(DbConnection& connection)
{
    Link(*new TMOXSimpleDataSet, true);
    FDataSet->SetConnection(&connection);
    connectStrings();
}

TMOXQuery::TMOXQuery(TMOXSimpleDataSet& dataSet)
{
    // Not owned, so freeing this wrapper leaves the data set alive.
    Link(dataSet, false);
    connectStrings();
}

TMOXQuery* TMOXQuery::CreateForDataSet(TMOXSimpleDataSet& dataSet) { return new TMOXQuery(dataSet); }

void TMOXQuery::connectStrings()
{
    FStrings.OnChange = [this] {
        // After ClearDataSet, edits to FStrings no longer reach any data set.
        if (FDataSet)
            FDataSet->SetCommandText(FStrings.Text());
    };
}

TParams& TMOXQuery::Params() { return Component().Params(); }

void TMOXQuery::SetParams(const TParams& params) { Component().Params() = params; }

// Executing opens the data set, so a failure is shown to the user as in SetActive.
void TMOXQuery::ExecSQL() { SetActive(true); }

void TMOXQuery::Prepare()
{
    TMOXComponent& dataSet = Component();
    dataSet.Prepare();
    if (!dataSet.Prepared())
        throw DbError(QStringLiteral("TMOXQuery.Prepare"));
}

void TMOXQuery::CreateFields() { Component().CreateFields(); }

// -1 is passed as no limit on errors.
int TMOXQuery::ApplyUpdates() { return Component().ApplyUpdates(-1); }

void TMOXQuery::CancelUpdates() { Component().CancelUpdates(); }

QString TMOXQuery::Filter() const { return FDataSet ? FDataSet->Filter() : QString(); }

void TMOXQuery::SetFilter(const QString& text)
{
    TMOXComponent& dataSet = Component();
    if (text == dataSet.Filter())
        return;
    dataSet.SetFilter(text);
    dataSet.SetFiltered(!text.isEmpty());
}

void TMOXQuery::SetIndexFieldNames(const QString& text)
{
    // The comparison comes before Component(), so the same text does not throw even on a cleared
    // link.
    if (text == FIndexFieldNames)
        return;
    TMOXComponent& dataSet = Component();
    FIndexFieldNames = text;
    // Only the one definition built here is kept; all earlier ones are dropped.
    dataSet.IndexDefs.clear();
    if (text.isEmpty()) {
        dataSet.SetIndexName(QString());
        return;
    }
    TIndexDef def = IndexDefForFieldNames(text);
    dataSet.IndexDefs.push_back(def);
    dataSet.SetIndexName(def.Name);
}

TIndexDef IndexDefForFieldNames(const QString& text)
{
    static const QString desc = QStringLiteral(" DESC");
    TIndexDef def;
    def.Name = kIndexName;
    // "Name;Dkor DESC" gives Fields "Name;Dkor".
    def.Fields = QString(text).remove(desc);
    QStringList descending;
    // Each search resumes after the last " DESC"; lastIndexOf gives -1 when no ";" precedes, so
    // start becomes 0. "A;B DESC;C DESC" finds at 3 (start 2, "B") and at 10 (start 9, "C"),
    // giving DescFields " B;C".
    for (qsizetype at = text.indexOf(desc); at >= 0; at = text.indexOf(desc, at + desc.size())) {
        const qsizetype start = at == 0 ? 0 : text.lastIndexOf(QLatin1Char(';'), at - 1) + 1;
        descending << text.mid(start, at - start);
    }
    if (!descending.isEmpty())
        def.DescFields = QLatin1Char(' ') + descending.join(QLatin1Char(';'));
    return def;
}
