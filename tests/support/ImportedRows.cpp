/*
 * Records the identities of the target's rows before an import and reads the target again
 * afterwards. Any identity missing from that record counts as a row the import added. The
 * constructor fills `before_` for every table in `kTables`. `Choose` and `ChooseAll` only note
 * what existing rows the import may name. `Added` and `Faults` then run fresh selects against the
 * target and compare each row's identity with `before_`. `Faults` first builds, per table, the set
 * of keys a reference may name. It then checks every reference column of each added row against
 * those sets, producing one text line per bad reference.
 */
#include "support/ImportedRows.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace {

// The tables an import writes, each with the columns that tell its rows apart.
struct TableIdentity {
    // Table name, pasted unquoted-by-us into `"%2"` of each select.
    const char* table;
    // Column list spliced as-is into a select; its commas are counted to know how many leading
    // values form the identity.
    const char* identity;
};

// Every table snapshotted and checked; a table missing here makes `Added` return -1 and would make
// `before_.at` throw in `Faults`. Example: `"SampleIdent", GUID, "SampleType"` has two commas, so
// the first 3 values form the identity.
const TableIdentity kTables[] = {
    {"AOEnergo", "GUID"},
    {"PES", "GUID"},
    {"RES", "GUID"},
    {"Centers", "GUID"},
    {"Sections", "GUID"},
    {"Fiders", "GUID"},
    {"Nodes", "GUID"},
    {"Lines", "GUID"},
    {"Coors", "GUID"},
    {"Generators", "GUID"},
    {"ExLines", "GUID1, GUID2"},
    {"LVFiders", "GUID"},
    {"LVNodes", "GUID"},
    {"LVConsumers", "GUID"},
    {"LVLines", "GUID"},
    {"Owners", R"("Ident")"},
    {"Structures", R"("Ident")"},
    {"Periods", R"("Ident")"},
    {"SamplesDates", R"("Ident")"},
    {"References", R"("Ident")"},
    {"PSamples", R"("SampleIdent", GUID)"},
    {"WSamples", R"("SampleIdent", GUID, "SampleType")"},
    {"PLoads", R"("SampleIdent", GUID)"},
    {"WLoads", R"("SampleIdent", GUID)"},
    {"PLoadsGenerators", R"("SampleIdent", GUID)"},
    {"WLoadsGenerators", R"("SampleIdent", GUID)"},
    {"LVPLoads", R"("SampleIdent", GUID)"},
    {"LVWSamples", R"("SampleIdent", GUID)"},
    {"MVResults", R"("Ident")"},
    {"PResultsAdd", R"("Ident", "Balance")"},
    {"WResultsAdd", R"("Ident", "Balance")"},
    {"LVResults", R"("Ident")"},
    {"LVPResultsAdd", R"("Ident", "Balance")"},
    {"LVWResultsAdd", R"("Ident", "Balance")"},
};

using Row = std::vector<QVariant>;

// Reads every row fully into memory and finishes the statement before returning, so callers can
// loop over the result while issuing further selects on the same connection.
std::vector<Row> Rows(DbConnection& db, const QString& sql)
{
    std::vector<Row> rows;
    SqlStatement& s = db.execute(sql);
    while (s.next()) {
        Row row;
        for (int i = 0; i < s.columnCount(); ++i)
            row.push_back(s.value(i));
        rows.push_back(std::move(row));
    }
    s.finish();
    return rows;
}

// The identity of a row from its first `count` values.
QString IdentityOf(const Row& row, size_t count)
{
    // Joins the values with '|': values 7, 12, 2 with count 3 give "7|12|2". With count 1 it is
    // just the first value's text, which is why `Faults` can compare `row[0].toString()` with the
    // snapshot directly.
    QStringList parts;
    for (size_t i = 0; i < count; ++i)
        parts << row[i].toString();
    return parts.join(QLatin1Char('|'));
}

// One more than the number of commas: "GUID" gives 1, "GUID1, GUID2" gives 2.
size_t IdentityColumns(const char* identity) { return size_t(QString::fromLatin1(identity).count(QLatin1Char(',')) + 1); }

// Linear lookup in `kTables`; nullptr for any other table name.
const char* IdentityOfTable(const QString& table)
{
    for (const TableIdentity& t : kTables)
        if (table == QLatin1String(t.table))
            return t.identity;
    return nullptr;
}

} // namespace

// `operator[]` creates an entry even for an empty table, so every table of `kTables` has a set in
// `before_` afterwards.
ImportedRows::ImportedRows(DbConnection& target)
{
    for (const TableIdentity& t : kTables) {
        std::set<QString>& rows = before_[QString::fromLatin1(t.table)];
        const size_t columns = IdentityColumns(t.identity);
        for (const Row& row : Rows(target, QStringLiteral(R"(select %1 from "%2")").arg(QLatin1String(t.identity), QLatin1String(t.table))))
            rows.insert(IdentityOf(row, columns));
    }
}

// Duplicate keys collapse in the set; the key need not exist in the table. Returns the object so
// calls chain.
ImportedRows& ImportedRows::Choose(const QString& table, qint32 key)
{
    chosen_[table].insert(key);
    return *this;
}

// Makes every row `table` held at construction allowed in `Faults`; rows added later are allowed
// anyway.
ImportedRows& ImportedRows::ChooseAll(const QString& table)
{
    chosenAll_.insert(table);
    return *this;
}

// Counts rows whose identity is not in the snapshot; rows the import deleted are not seen. A row
// deleted and re-added with the same identity counts as not added.
int ImportedRows::Added(DbConnection& target, const QString& table) const
{
    const char* identity = IdentityOfTable(table);
    if (!identity)
        return -1;
    // Safe to use `at`: a table found in `kTables` always got an entry in the constructor.
    const std::set<QString>& before = before_.at(table);
    int added = 0;
    for (const Row& row : Rows(target, QStringLiteral(R"(select %1 from "%2")").arg(QLatin1String(identity), table)))
        added += before.count(IdentityOf(row, IdentityColumns(identity))) ? 0 : 1;
    return added;
}

QStringList ImportedRows::Faults(DbConnection& db) const
{
    QStringList faults;

    // The keys a reference may name, by table: rows added, rows chosen, all earlier rows where chosen so.
    std::map<QString, std::set<qint32>> allowed;
    // Keys of rows the import added, per table; `Coors` and `DoubleLines` are checked against
    // these rather than against the allowed sets.
    std::map<QString, std::set<qint32>> added;
    // Treats the first column as the whole identity, so it is only called for the single-key
    // tables listed below.
    const auto keysOf = [&](const char* table) {
        const QString name = QString::fromLatin1(table);
        const std::set<QString>& before = before_.at(name);
        std::set<qint32>& keys = allowed[name];
        for (const Row& row : Rows(db, QStringLiteral(R"(select %1 from "%2")").arg(QLatin1String(IdentityOfTable(name)), name))) {
            const bool earlier = before.count(row[0].toString()) != 0;
            if (!earlier)
                added[name].insert(IntValue(row[0]));
            // An earlier row is allowed only when its table was given to `ChooseAll`.
            if (!earlier || chosenAll_.count(name))
                keys.insert(IntValue(row[0]));
        }
        // Individually chosen keys are allowed whether or not a row with that key exists.
        const auto chosen = chosen_.find(name);
        if (chosen != chosen_.end())
            keys.insert(chosen->second.begin(), chosen->second.end());
    };
    // Fills `allowed` for each table a reference column can name.
    for (const char* table : {"AOEnergo", "PES", "RES", "Centers", "Sections", "Fiders", "Nodes", "Lines", "LVFiders",
                              "LVNodes", "Owners", "Structures", "Periods", "SamplesDates", "References", "MVResults",
                              "LVResults"})
        keysOf(table);
    // `operator[]` gives an empty set for a table never filled, so such a table allows no key.
    const auto isAllowed = [&](const char* table, qint32 key) { return allowed[QString::fromLatin1(table)].count(key) != 0; };

    // A chosen feeder or 0.38 kV line brings its nodes and the heads of its results.
    std::unordered_map<qint32, qint32> nodeOwner, lvNodeOwner;
    // Remembers each node's feeder for the line-end check. Nodes of a feeder passed to `Choose`
    // become allowed even if they existed before; `ChooseAll("Fiders")` does not do this.
    for (const Row& row : Rows(db, QStringLiteral(R"(select GUID, "OwnerGUID" from "Nodes")"))) {
        nodeOwner[IntValue(row[0])] = IntValue(row[1]);
        if (chosen_.count(QStringLiteral("Fiders")) && chosen_.at(QStringLiteral("Fiders")).count(IntValue(row[1])))
            allowed[QStringLiteral("Nodes")].insert(IntValue(row[0]));
    }
    // Same for 0.38 kV nodes of chosen 0.38 kV feeders.
    for (const Row& row : Rows(db, QStringLiteral(R"(select GUID, "OwnerGUID" from "LVNodes")"))) {
        lvNodeOwner[IntValue(row[0])] = IntValue(row[1]);
        if (chosen_.count(QStringLiteral("LVFiders")) && chosen_.at(QStringLiteral("LVFiders")).count(IntValue(row[1])))
            allowed[QStringLiteral("LVNodes")].insert(IntValue(row[0]));
    }
    // A result head is allowed when its GUID is a chosen feeder (`MVResults`) or a chosen 0.38 kV
    // feeder (`LVResults`).
    for (const char* head : {"MVResults", "LVResults"}) {
        const char* owners = QLatin1String(head) == QLatin1String("MVResults") ? "Fiders" : "LVFiders";
        for (const Row& row : Rows(db, QStringLiteral(R"(select "Ident", GUID from "%1")").arg(QLatin1String(head))))
            if (chosen_.count(QString::fromLatin1(owners)) && chosen_.at(QString::fromLatin1(owners)).count(IntValue(row[1])))
                allowed[QString::fromLatin1(head)].insert(IntValue(row[0]));
    }
    // Kind of every reference entry, so `entry` can check that a column names an entry of the
    // right kind.
    std::unordered_map<qint32, qint32> entryKind;
    for (const Row& row : Rows(db, QStringLiteral(R"(select "Ident", "ReferenceType" from "References")")))
        entryKind[IntValue(row[0])] = IntValue(row[1]);

    // The added rows of a table, with the columns asked for after their identity.
    const auto addedRows = [&](const char* table, const char* columns, const std::function<void(const QString&, const Row&)>& check) {
        const char* identity = IdentityOfTable(QString::fromLatin1(table));
        const size_t count = IdentityColumns(identity);
        const std::set<QString>& before = before_.at(QString::fromLatin1(table));
        for (const Row& row : Rows(db, QStringLiteral(R"(select %1, %2 from "%3")")
                                          .arg(QLatin1String(identity), QLatin1String(columns), QLatin1String(table)))) {
            const QString id = IdentityOf(row, count);
            if (!before.count(id))
                check(QStringLiteral("%1 %2").arg(QLatin1String(table), id), Row(row.begin() + long(count), row.end()));
        }
    };
    const auto fault = [&](const QString& row, const char* column, const QVariant& value, const char* what) {
        faults << QStringLiteral("%1: %2=%3 names no %4 that the import stored or chose")
                      .arg(row, QLatin1String(column), value.toString(), QLatin1String(what));
    };
    // A key column: must name an allowed row of `table` (NULL only where `nullable`).
    const auto key = [&](const QString& row, const char* column, const QVariant& value, const char* table, bool nullable) {
        // A NULL passes only when `nullable`; any non-NULL value must be in the table's allowed
        // set.
        if (value.isNull() ? !nullable : !isAllowed(table, IntValue(value)))
            fault(row, column, value, table);
    };
    // A reference entry: none (NULL or not above 0) or an allowed entry of one of `kinds`.
    const auto entry = [&](const QString& row, const char* column, const QVariant& value, std::initializer_list<int> kinds) {
        // NULL, 0 or a negative value means no entry and is never reported.
        if (value.isNull() || IntValue(value) <= 0)
            return;
        const qint32 ident = IntValue(value);
        const auto kind = entryKind.find(ident);
        bool ofKind = false;
        for (int k : kinds)
            ofKind |= kind != entryKind.end() && kind->second == k;
        // An ident absent from `References` fails the kind test, so it is reported even if it was
        // chosen.
        if (!ofKind || !isAllowed("References", ident))
            fault(row, column, value, "reference entry of its kind");
    };
    // A line end: an allowed node of the line's own feeder (0.38 kV line).
    const auto end = [&](const QString& row, const char* column, const QVariant& value, qint32 owner, bool lv) {
        // Fails when the end is NULL, is not a node at all, belongs to another feeder than the
        // line's `OwnerGUID`, or is a node that is not allowed.
        const std::unordered_map<qint32, qint32>& owners = lv ? lvNodeOwner : nodeOwner;
        const auto node = value.isNull() ? owners.end() : owners.find(IntValue(value));
        if (node == owners.end() || node->second != owner || !isAllowed(lv ? "LVNodes" : "Nodes", IntValue(value)))
            fault(row, column, value, lv ? "node of its 0.38 kV line" : "node of its feeder");
    };

    // Each level of the hierarchy must name an allowed row of the level above.
    addedRows("PES", R"("OwnerGUID")", [&](const QString& r, const Row& v) { key(r, "OwnerGUID", v[0], "AOEnergo", false); });
    addedRows("RES", R"("OwnerGUID")", [&](const QString& r, const Row& v) { key(r, "OwnerGUID", v[0], "PES", false); });
    addedRows("Centers", R"("OwnerGUID")", [&](const QString& r, const Row& v) { key(r, "OwnerGUID", v[0], "RES", false); });
    addedRows("Sections", R"("OwnerGUID")", [&](const QString& r, const Row& v) { key(r, "OwnerGUID", v[0], "Centers", false); });
    addedRows("Fiders", R"("OwnerGUID")", [&](const QString& r, const Row& v) { key(r, "OwnerGUID", v[0], "Sections", false); });
    // `Transf` may name only entries of the listed kinds; `onBalance` may be NULL.
    addedRows("Nodes", R"("OwnerGUID", "Transf", "onBalance")", [&](const QString& r, const Row& v) {
        key(r, "OwnerGUID", v[0], "Fiders", false);
        entry(r, "Transf", v[1], {4, 5, 6, 7, 14});
        key(r, "onBalance", v[2], "Owners", true);
    });
    // Both ends are checked against the line's own `OwnerGUID`.
    addedRows("Lines", R"("OwnerGUID", "Node1", "Node2", "Provod", "onBalance", "Structures")", [&](const QString& r, const Row& v) {
        key(r, "OwnerGUID", v[0], "Fiders", false);
        end(r, "Node1", v[1], IntValue(v[0]), false);
        end(r, "Node2", v[2], IntValue(v[0]), false);
        entry(r, "Provod", v[3], {1, 2});
        key(r, "onBalance", v[4], "Owners", true);
        key(r, "Structures", v[5], "Structures", true);
    });
    // `DoubleLines` is not snapshotted, so its rows are checked when their GUID is a line the
    // import added.
    for (const Row& row : Rows(db, QStringLiteral(R"(select GUID, "Provod" from "DoubleLines")")))
        if (added[QStringLiteral("Lines")].count(IntValue(row[0])))
            entry(QStringLiteral("DoubleLines %1").arg(row[0].toString()), "Provod", row[1], {1, 2});
    // Coordinates belong to a node the import added.
    addedRows("Coors", "GUID", [&](const QString& r, const Row& v) {
        const qint32 guid = IntValue(v[0]);
        if (!added[QStringLiteral("Nodes")].count(guid) && !added[QStringLiteral("LVNodes")].count(guid))
            fault(r, "GUID", v[0], "node");
    });
    // A generator's GUID is the node it stands on.
    addedRows("Generators", "GUID", [&](const QString& r, const Row& v) { key(r, "GUID", v[0], "Nodes", false); });
    // Both GUIDs must be allowed nodes.
    addedRows("ExLines", "GUID1, GUID2", [&](const QString& r, const Row& v) {
        key(r, "GUID1", v[0], "Nodes", false);
        key(r, "GUID2", v[1], "Nodes", false);
    });
    // A 0.38 kV feeder's owner is a node of a 6–10 kV feeder, its substation.
    addedRows("LVFiders", R"("OwnerGUID")", [&](const QString& r, const Row& v) { key(r, "OwnerGUID", v[0], "Nodes", false); });
    addedRows("LVNodes", R"("OwnerGUID")", [&](const QString& r, const Row& v) { key(r, "OwnerGUID", v[0], "LVFiders", false); });
    addedRows("LVConsumers", "GUID", [&](const QString& r, const Row& v) { key(r, "GUID", v[0], "LVNodes", false); });
    // The ends must be 0.38 kV nodes of the line's own 0.38 kV feeder; both wire columns take only
    // entries of kind 1.
    addedRows("LVLines", R"("OwnerGUID", "Node1", "Node2", "ProvodPhase", "ProvodNull", "Structures")", [&](const QString& r, const Row& v) {
        key(r, "OwnerGUID", v[0], "LVFiders", false);
        end(r, "Node1", v[1], IntValue(v[0]), true);
        end(r, "Node2", v[2], IntValue(v[0]), true);
        entry(r, "ProvodPhase", v[3], {1});
        entry(r, "ProvodNull", v[4], {1});
        key(r, "Structures", v[5], "Structures", true);
    });
    // A sample date may have no period.
    addedRows("SamplesDates", R"("Period")", [&](const QString& r, const Row& v) { key(r, "Period", v[0], "Periods", true); });
    // Samples name their date and their object.
    const std::pair<const char*, const char*> samples[] = {
        {"PSamples", "Fiders"}, {"WSamples", "Fiders"}, {"PLoads", "Nodes"},   {"WLoads", "Nodes"},
        {"PLoadsGenerators", "Nodes"}, {"WLoadsGenerators", "Nodes"}, {"LVPLoads", "LVNodes"}, {"LVWSamples", "LVFiders"},
        {"MVResults", "Fiders"}, {"LVResults", "LVFiders"}};
    // Each sample table pairs its date with the object kind named by its GUID. The object table is
    // copied into the lambda through its own capture.
    for (const auto& [table, objects] : samples)
        addedRows(table, R"("SampleIdent", GUID)", [&, objects = objects](const QString& r, const Row& v) {
            key(r, "SampleIdent", v[0], "SamplesDates", false);
            key(r, "GUID", v[1], objects, false);
        });
    // Each result addition must name an allowed head in `MVResults` or `LVResults`.
    for (const auto& [table, head] : {std::pair{"PResultsAdd", "MVResults"}, std::pair{"WResultsAdd", "MVResults"},
                                      std::pair{"LVPResultsAdd", "LVResults"}, std::pair{"LVWResultsAdd", "LVResults"}})
        addedRows(table, R"("Ident")", [&, head = head](const QString& r, const Row& v) { key(r, "Ident", v[0], head, false); });
    // Empty when every checked reference names an allowed row.
    return faults;
}
