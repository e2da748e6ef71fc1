// A database exported whole with samples and results and imported into an empty target gives back every
// value of every feeder table. Rows of the two databases are matched by what they are, never by their
// keys: a feeder, node, 0.38 kV line or 0.38 kV node by the object of the file it came from (the
// import's identifier map), a line or segment by its ends, a hierarchy level by its path of names, a
// reference entry, balance group, structure, period or sample date by its values, a result head by its
// object, sample date and calculation. Every other column is compared as it stands, a zero and an absent
// value counting as one, reals within the tolerance the system compares them with.
#include "workflow/ExportRun.h"
#include "workflow/ImportRun.h"

#include "common/Value.h"
#include "database/DataModules.h"
#include "demo/DemoNetwork.h"

#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

namespace {

// What a column holds, and so how it is compared.
enum class Kind {
    Value,     // compared as it stands
    Object,    // a feeder, node, 0.38 kV line or 0.38 kV node
    Level,     // a networks enterprise, district, supply centre or section
    Company,   // the company a level hangs on: the import places the file's company on the target's own
    Line,      // a line of a medium-voltage scheme
    Segment,   // a segment of a 0.38 kV line
    Entry,     // a reference entry
    Conductor, // a line's conductor or switching device: an entry, or -1 / -2
    Balance,
    Structure,
    Period,
    SampleDate,
    MVResult, // a result head of a feeder
    LVResult, // a result head of a 0.38 kV line
};

struct Column {
    const char* name;
    Kind kind;
};

// A feeder table: the columns that tell its rows apart, and those of its other columns that name rows.
struct Table {
    const char* name;
    std::vector<Column> identity;
    std::vector<Column> references;
};

const std::vector<Table> kTables = {
    {"PES", {{"GUID", Kind::Level}}, {{"OwnerGUID", Kind::Company}}},
    {"RES", {{"GUID", Kind::Level}}, {{"OwnerGUID", Kind::Level}}},
    {"Centers", {{"GUID", Kind::Level}}, {{"OwnerGUID", Kind::Level}}},
    {"Sections", {{"GUID", Kind::Level}}, {{"OwnerGUID", Kind::Level}}},
    {"Fiders", {{"GUID", Kind::Object}}, {{"OwnerGUID", Kind::Level}}},
    {"Nodes", {{"GUID", Kind::Object}}, {{"OwnerGUID", Kind::Object}, {"Transf", Kind::Entry}, {"onBalance", Kind::Balance}}},
    {"Coors", {{"GUID", Kind::Object}}, {}},
    {"Generators", {{"GUID", Kind::Object}}, {}},
    {"Lines",
     {{"GUID", Kind::Line}},
     {{"OwnerGUID", Kind::Object},
      {"Node1", Kind::Object},
      {"Node2", Kind::Object},
      {"Provod", Kind::Conductor},
      {"onBalance", Kind::Balance},
      {"Structures", Kind::Structure}}},
    {"DoubleLines", {{"GUID", Kind::Line}}, {{"Provod", Kind::Entry}}},
    {"ExLines", {{"GUID1", Kind::Object}, {"GUID2", Kind::Object}}, {}},
    {"LVFiders", {{"GUID", Kind::Object}}, {{"OwnerGUID", Kind::Object}}},
    {"LVNodes", {{"GUID", Kind::Object}}, {{"OwnerGUID", Kind::Object}}},
    {"LVConsumers", {{"GUID", Kind::Object}}, {{"onBalance", Kind::Balance}}},
    {"LVLines",
     {{"GUID", Kind::Segment}},
     {{"OwnerGUID", Kind::Object},
      {"Node1", Kind::Object},
      {"Node2", Kind::Object},
      {"ProvodPhase", Kind::Entry},
      {"ProvodNull", Kind::Entry},
      {"onBalance", Kind::Balance},
      {"Structures", Kind::Structure}}},
    {"PSamples", {{"SampleIdent", Kind::SampleDate}, {"GUID", Kind::Object}}, {}},
    {"WSamples", {{"SampleIdent", Kind::SampleDate}, {"GUID", Kind::Object}, {"SampleType", Kind::Value}}, {}},
    {"PLoads", {{"SampleIdent", Kind::SampleDate}, {"GUID", Kind::Object}}, {}},
    {"WLoads", {{"SampleIdent", Kind::SampleDate}, {"GUID", Kind::Object}}, {}},
    {"PLoadsGenerators", {{"SampleIdent", Kind::SampleDate}, {"GUID", Kind::Object}}, {}},
    {"WLoadsGenerators", {{"SampleIdent", Kind::SampleDate}, {"GUID", Kind::Object}}, {}},
    {"LVPLoads", {{"SampleIdent", Kind::SampleDate}, {"GUID", Kind::Object}}, {}},
    {"LVWSamples", {{"SampleIdent", Kind::SampleDate}, {"GUID", Kind::Object}}, {}},
    {"MVResults", {{"Ident", Kind::MVResult}}, {{"SampleIdent", Kind::SampleDate}, {"GUID", Kind::Object}}},
    {"PResultsAdd", {{"Ident", Kind::MVResult}, {"Balance", Kind::Balance}}, {}},
    {"WResultsAdd", {{"Ident", Kind::MVResult}, {"Balance", Kind::Balance}}, {}},
    {"LVResults", {{"Ident", Kind::LVResult}}, {{"SampleIdent", Kind::SampleDate}, {"GUID", Kind::Object}}},
    {"LVPResultsAdd", {{"Ident", Kind::LVResult}, {"Balance", Kind::Balance}}, {}},
    {"LVWResultsAdd", {{"Ident", Kind::LVResult}, {"Balance", Kind::Balance}}, {}},
};

// What the exchange file has no place for: left out of the comparison, each with its reason; in the
// rows whose column `whereColumn` holds `whereValue` only, when one is given.
struct LeftOut {
    const char* table;
    const char* column; // nullptr: the whole table
    const char* reason;
    const char* whereColumn = nullptr;
    int whereValue = 0;
};

constexpr const char* kBranch = "a transformer branch travels as the link of its high-voltage node to its low-voltage node";
constexpr const char* kLVSample = "a 0.38 kV sample carries phase voltages, energies, hours, fill factor and temperature";

const std::vector<LeftOut> kLeftOut = {
    {"Sections", "Rc", "the file carries a section by its name alone"},
    {"Sections", "Xc", "the file carries a section by its name alone"},
    {"Nodes", "PositionOtp", "the file has no element for a transformer's tap position"},
    {"Nodes", "DBB", "the file has no element for a node's date"},
    {"Lines", "Info", kBranch, "Provod", -1},
    {"Lines", "Idop1", kBranch, "Provod", -1},
    {"Lines", "Idop2", kBranch, "Provod", -1},
    {"Lines", "onBalance", kBranch, "Provod", -1},
    {"Lines", "Structures", kBranch, "Provod", -1},
    {"Lines", "DBB", kBranch, "Provod", -1},
    {"Lines", "LineLength", kBranch, "Provod", -1},
    {"Lines", "State", kBranch, "Provod", -1},
    {"Lines", "Kpl", kBranch, "Provod", -1},
    {"LVFiders", "TypeLoad", "the file has no element for a 0.38 kV line's load type"},
    {"LVNodes", "TabOrder", "the file has no element for a 0.38 kV node's order"},
    {"LVConsumers", "TypicalLoadCurve", "the file has no element for a consumer's load curve"},
    {"LVConsumersA", nullptr, "the file has no element for consumers of a substation node"},
    {"LVWSamples", "IA", kLVSample},
    {"LVWSamples", "IB", kLVSample},
    {"LVWSamples", "IC", kLVSample},
    {"LVWSamples", "ImaxA", kLVSample},
    {"LVWSamples", "ImaxB", kLVSample},
    {"LVWSamples", "ImaxC", kLVSample},
    {"LVWSamples", "U2A", kLVSample},
    {"LVWSamples", "U2B", kLVSample},
    {"LVWSamples", "U2C", kLVSample},
    {"LVWSamples", "CosFiA", kLVSample},
    {"LVWSamples", "CosFiB", kLVSample},
    {"LVWSamples", "CosFiC", kLVSample},
    {"LVWSamples", "Kdp", kLVSample},
    {"LVWSamples", "sqrKfg", kLVSample},
};

// Whether a column is left out of the comparison in every row of its table.
bool LeftOutEverywhere(const QString& table, const QString& column)
{
    for (const LeftOut& left : kLeftOut)
        if (table == QLatin1String(left.table) && (!left.column || column == QLatin1String(left.column)) && !left.whereColumn)
            return true;
    return false;
}

// A value as it is compared: an absent value, a zero and an empty text are one; reals to twelve
// significant digits.
QString Plain(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("-");
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        return v == 0 ? QStringLiteral("-") : QString::number(v, 'g', 12);
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong() == 0 ? QStringLiteral("-") : QString::number(value.toLongLong());
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    default: {
        const QString text = value.toString();
        return HasValue(text) ? QLatin1Char('"') + text + QLatin1Char('"') : QStringLiteral("-");
    }
    }
}

// A name as a quoted identifier of a statement.
QString Identifier(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// The columns of a table, in their order.
QStringList ColumnsOf(DbConnection& db, const QString& table)
{
    QStringList columns;
    SqlStatement& s = db.execute(QStringLiteral("select trim(rdb$field_name) from rdb$relation_fields "
                                                "where rdb$relation_name=? order by rdb$field_position"),
                                 {QVariant(table)});
    while (s.next())
        columns << s.value(0).toString();
    s.finish();
    return columns;
}

using Row = std::map<QString, QVariant>;

std::vector<Row> RowsOf(DbConnection& db, const QString& table)
{
    const QStringList columns = ColumnsOf(db, table);
    QStringList quoted;
    for (const QString& c : columns)
        quoted << Identifier(c);
    std::vector<Row> rows;
    SqlStatement& s = db.execute(QStringLiteral("select %1 from %2").arg(quoted.join(QLatin1Char(',')), Identifier(table)));
    while (s.next()) {
        Row row;
        for (int i = 0; i < columns.size(); ++i)
            row[columns[i]] = s.value(i);
        rows.push_back(std::move(row));
    }
    s.finish();
    return rows;
}

// One database with what its keys stand for.
class Side {
public:
    // `sourceKeyOf` gives the key a network object of this database had in the source database.
    Side(DbConnection& db, std::function<qint32(qint32)> sourceKeyOf) : db_(db), sourceKeyOf_(std::move(sourceKeyOf))
    {
        ReadLevels();
        ReadEntries();
        for (const Row& row : RowsOf(db_, QStringLiteral("Owners")))
            balances_[Key(row, "Ident")] = Plain(row.at(QStringLiteral("Name")));
        for (const Row& row : RowsOf(db_, QStringLiteral("Structures")))
            structures_[Key(row, "Ident")] = Plain(row.at(QStringLiteral("Name"))) + QLatin1Char('/') + Plain(row.at(QStringLiteral("ShortName")));
        for (const Row& row : RowsOf(db_, QStringLiteral("Periods")))
            periods_[Key(row, "Ident")] = Plain(row.at(QStringLiteral("Name")));
        for (const Row& row : RowsOf(db_, QStringLiteral("SamplesDates")))
            dates_[Key(row, "Ident")] = QStringLiteral("%1..%2 %3 (%4)")
                                            .arg(Plain(row.at(QStringLiteral("SampleDate1"))), Plain(row.at(QStringLiteral("SampleDate2"))),
                                                 Plain(row.at(QStringLiteral("Name"))), Named(periods_, Key(row, "Period")));
        for (const Row& row : RowsOf(db_, QStringLiteral("Lines")))
            lines_[Key(row, "GUID")] = QStringLiteral("line %1-%2").arg(ObjectOf(Key(row, "Node1")), ObjectOf(Key(row, "Node2")));
        for (const Row& row : RowsOf(db_, QStringLiteral("LVLines")))
            segments_[Key(row, "GUID")] = QStringLiteral("segment %1-%2").arg(ObjectOf(Key(row, "Node1")), ObjectOf(Key(row, "Node2")));
        for (const Row& row : RowsOf(db_, QStringLiteral("MVResults")))
            mvResults_[Key(row, "Ident")] = QStringLiteral("results of %1 for %2, calculation %3")
                                                .arg(ObjectOf(Key(row, "GUID")), Named(dates_, Key(row, "SampleIdent")),
                                                     Plain(row.at(QStringLiteral("CalcType"))));
        for (const Row& row : RowsOf(db_, QStringLiteral("LVResults")))
            lvResults_[Key(row, "Ident")] = QStringLiteral("results of %1 for %2, calculation %3")
                                                .arg(ObjectOf(Key(row, "GUID")), Named(dates_, Key(row, "SampleIdent")),
                                                     Plain(row.at(QStringLiteral("CalcType"))));
    }

    DbConnection& db() { return db_; }

    QString Shown(const QVariant& value, Kind kind) const
    {
        if (kind == Kind::Value)
            return Plain(value);
        // A key 0 names nothing, as an absent one does.
        if (value.isNull() || IntValue(value) == 0)
            return QStringLiteral("-");
        const qint32 key = IntValue(value);
        switch (kind) {
        case Kind::Value:
            break;
        case Kind::Object:
            return ObjectOf(key);
        case Kind::Level:
            return Named(levels_, key);
        case Kind::Company:
            return QStringLiteral("the company");
        case Kind::Line:
            return Named(lines_, key);
        case Kind::Segment:
            return Named(segments_, key);
        case Kind::Entry:
            return key <= 0 ? Plain(value) : Named(entries_, key);
        case Kind::Conductor:
            return key < 0 ? QString::number(key) : Named(entries_, key);
        case Kind::Balance:
            return Named(balances_, key);
        case Kind::Structure:
            return Named(structures_, key);
        case Kind::Period:
            return Named(periods_, key);
        case Kind::SampleDate:
            return Named(dates_, key);
        case Kind::MVResult:
            return Named(mvResults_, key);
        case Kind::LVResult:
            return Named(lvResults_, key);
        }
        return {};
    }

private:
    static qint32 Key(const Row& row, const char* column) { return IntValue(row.at(QString::fromLatin1(column))); }

    static QString Named(const std::unordered_map<qint32, QString>& names, qint32 key)
    {
        const auto it = names.find(key);
        return it == names.end() ? QStringLiteral("?%1").arg(key) : it->second;
    }

    QString ObjectOf(qint32 key) const { return QStringLiteral("#%1").arg(sourceKeyOf_(key)); }

    // Levels by their path of names below the company.
    void ReadLevels()
    {
        std::unordered_map<qint32, QString> above;
        for (const char* table : {"PES", "RES", "Centers", "Sections"}) {
            std::unordered_map<qint32, QString> these;
            for (const Row& row : RowsOf(db_, QString::fromLatin1(table))) {
                const QString name = Plain(row.at(QStringLiteral("Name")));
                const auto parent = above.find(Key(row, "OwnerGUID"));
                these[Key(row, "GUID")] = parent == above.end() ? name : parent->second + QLatin1Char('/') + name;
            }
            levels_.insert(these.begin(), these.end());
            above = std::move(these);
        }
    }

    // Every reference entry by its table and values; conductors with their type and cable data,
    // switching devices with their kind's name.
    void ReadEntries()
    {
        std::unordered_map<qint32, QString> types, kinds, cables;
        for (const Row& row : RowsOf(db_, QStringLiteral("ProvodTypes")))
            types[Key(row, "Ident")] = ValuesOf(row);
        for (const Row& row : RowsOf(db_, QStringLiteral("SwitchGN")))
            kinds[Key(row, "Ident")] = ValuesOf(row);
        for (const Row& row : RowsOf(db_, QStringLiteral("Cables")))
            cables[Key(row, "Ident")] = ValuesOf(row);
        for (const char* table :
             {"Provods", "SwitchGR", "Transforms2", "TransformsSS", "Transforms3", "TransformsA", "CurrentLimitReactorsRef",
              "SynchronousMotors", "AsynchronousMotors", "SynchronousCondensers", "CapacitorBanks", "TiristorCondensers",
              "ShuntReactorsRef", "Busbars", "ValveArresters", "ExcessVoltageSuppressors", "MetersRef", "TransformsIRef",
              "TransformsVRef"}) {
            const QString name = QString::fromLatin1(table);
            for (Row row : RowsOf(db_, name)) {
                const qint32 ident = Key(row, "Ident");
                QString text = name + QLatin1Char(' ');
                if (name == QLatin1String("Provods")) {
                    const auto cable = cables.find(ident);
                    text += Named(types, Key(row, "ProvodType")) + QLatin1Char(' ')
                            + (cable == cables.end() ? QString() : cable->second + QLatin1Char(' '));
                    row.erase(QStringLiteral("ProvodType"));
                } else if (name == QLatin1String("SwitchGR")) {
                    text += Named(kinds, Key(row, "SwitchGType")) + QLatin1Char(' ');
                    row.erase(QStringLiteral("SwitchGType"));
                }
                entries_[ident] = text + ValuesOf(row);
            }
        }
    }

    // The values of a row other than its key.
    static QString ValuesOf(const Row& row)
    {
        QStringList values;
        for (const auto& [column, value] : row)
            if (column != QLatin1String("Ident"))
                values << column + QLatin1Char('=') + Plain(value);
        return values.join(QLatin1Char(' '));
    }

    DbConnection& db_;
    std::function<qint32(qint32)> sourceKeyOf_;
    std::unordered_map<qint32, QString> levels_, entries_, balances_, structures_, periods_, dates_, lines_, segments_,
        mvResults_, lvResults_;
};

// The rows of a table by identity, each with its compared columns shown. Rows of one identity are told
// apart by their order among themselves.
using ShownRow = std::map<QString, QString>;
std::map<QString, ShownRow> Compared(Side& side, const Table& table, const QStringList& columns)
{
    std::map<QString, std::vector<ShownRow>> byIdentity;
    for (const Row& row : RowsOf(side.db(), QString::fromLatin1(table.name))) {
        QStringList identity;
        for (const Column& c : table.identity)
            identity << side.Shown(row.at(QString::fromLatin1(c.name)), c.kind);
        ShownRow shown;
        for (const QString& column : columns) {
            Kind kind = Kind::Value;
            for (const Column& c : table.references)
                if (column == QLatin1String(c.name))
                    kind = c.kind;
            shown[column] = side.Shown(row.at(column), kind);
            for (const LeftOut& left : kLeftOut)
                if (left.whereColumn && QLatin1String(left.table) == QLatin1String(table.name)
                    && column == QLatin1String(left.column) && IntValue(row.at(QLatin1String(left.whereColumn))) == left.whereValue)
                    shown[column] = QStringLiteral("(left out)");
        }
        byIdentity[identity.join(QStringLiteral(", "))].push_back(std::move(shown));
    }
    std::map<QString, ShownRow> rows;
    for (auto& [identity, list] : byIdentity) {
        std::sort(list.begin(), list.end());
        for (size_t i = 0; i < list.size(); ++i)
            rows[list.size() == 1 ? identity : QStringLiteral("%1 (%2)").arg(identity).arg(i + 1)] = list[i];
    }
    return rows;
}

// Every difference between the two databases' feeder tables, a line per table and column with the
// number of rows that differ and the first of them.
QStringList Differences(Side& source, Side& target)
{
    QStringList differences;
    for (const Table& table : kTables) {
        const QString name = QString::fromLatin1(table.name);
        QStringList columns;
        for (const QString& column : ColumnsOf(source.db(), name)) {
            bool identity = false;
            for (const Column& c : table.identity)
                identity = identity || column == QLatin1String(c.name);
            if (!identity && !LeftOutEverywhere(name, column))
                columns << column;
        }
        const auto before = Compared(source, table, columns);
        const auto after = Compared(target, table, columns);
        if (before.empty())
            differences << QStringLiteral("%1: the source holds no row (the demo network must have every kind)").arg(name);
        // The comparison proves a column only where the source fills it. Result values all travel one
        // road (named items of a result group), of which the demo leaves some empty.
        const bool results = name.contains(QLatin1String("Results"));
        for (const QString& column : results ? QStringList() : columns) {
            bool filled = false;
            for (const auto& [identity, row] : before)
                filled = filled || (row.at(column) != QLatin1String("-") && row.at(column) != QLatin1String("(left out)"));
            if (!filled)
                differences << QStringLiteral("%1.%2: no row of the source has a value (the demo network must fill it)").arg(name, column);
        }
        int missing = 0, extra = 0;
        QString firstMissing, firstExtra;
        std::map<QString, std::pair<int, QString>> columnDiffers;
        for (const auto& [identity, row] : before) {
            const auto other = after.find(identity);
            if (other == after.end()) {
                if (missing++ == 0)
                    firstMissing = identity;
                continue;
            }
            for (const QString& column : columns)
                if (row.at(column) != other->second.at(column)) {
                    auto& [count, example] = columnDiffers[column];
                    if (count++ == 0)
                        example = QStringLiteral("%1: %2 became %3").arg(identity, row.at(column), other->second.at(column));
                }
        }
        for (const auto& [identity, row] : after)
            if (!before.count(identity) && extra++ == 0)
                firstExtra = identity;
        if (missing > 0)
            differences << QStringLiteral("%1: %2 of %3 rows did not arrive (%4)").arg(name).arg(missing).arg(before.size()).arg(firstMissing);
        if (extra > 0)
            differences << QStringLiteral("%1: %2 rows the source does not have (%3)").arg(name).arg(extra).arg(firstExtra);
        for (const auto& [column, what] : columnDiffers)
            differences << QStringLiteral("%1.%2: %3 of %4 rows differ (%5)").arg(name, column).arg(what.first).arg(before.size()).arg(what.second);
    }
    return differences;
}

class DatabaseRoundTrip : public ::testing::Test {
protected:
    TestDatabase source;
    TestDatabase target;
    ScriptedInteraction ui;
    QTemporaryDir folder;

    void TearDown() override { ReleaseDataModules(); }
};

TEST_F(DatabaseRoundTrip, EveryValueOfEveryFeederTableComesBack)
{
    FillDemoNetwork(source.connection(), DemoOptions{8, 5});
    source.connection().close();
    target.connection().execute(QStringLiteral(R"(insert into "AOEnergo" (GUID, "Name") values (?, ?))"),
                                {QVariant(1), QVariant(QStringLiteral("Целевая компания"))});
    target.connection().close();

    const QString file = folder.filePath(QStringLiteral("whole.xml"));
    {
        TExportRun exporter;
        exporter.Container().SilentMode = true;
        exporter.SetTopology(true);
        exporter.SetMeasurements(true, true);
        ASSERT_TRUE(exporter.OpenSource(source.database()));
        exporter.AddFeeders(exporter.AllFeeders());
        ASSERT_TRUE(exporter.Write(file));
    }
    ReleaseDataModules();

    TImportRun run(target.database());
    run.ReadFile(file, true);
    run.SetTopology(true);
    run.SetMeasurements(true, true);
    run.Placement().PlaceByNames();
    ASSERT_TRUE(run.Store());
    EXPECT_EQ(run.Container().ErrList(), QStringList()) << "nothing is left out";
    const TGUIDEx& map = run.Container().GUIDEx;

    Side before(source.connection(), [](qint32 key) { return key; });
    Side after(target.connection(), [&map](qint32 key) {
        const qint32 out = map.FindOut(key);
        return out != 0 ? out : -key;
    });
    const QStringList differences = Differences(before, after);
    EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
}

} // namespace
