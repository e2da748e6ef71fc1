// The other equipment books: switching devices and current-limiting reactors, which feeders name and
// which are stored entry by entry, and the twelve books that only exchange files fill.
#include "references/RefBooks.h"

namespace RefClasses {

// ---------------------------------------------------------------------------------------------------
// Switching devices

template <>
const RefBookLayout<TSwitchGR>& LayoutOf<TSwitchGR>()
{
    using E = TSwitchGR;
    // Built once on first use. readAll and readFider join "SwitchGN" to bring the type's Name into
    // sName, which ResolveSwitchType turns back into SwitchGType on saving. The insert's ten
    // parameters follow `stored`: Unom, SwitchGType, Marka, AddStr, then the six ratings Inom to
    // Ton. The update assigns the same ten columns in the same order. searchKey names every stored
    // field but AddStr, which only commentKey adds.
    static const RefBookLayout<E> layout{
        .section = "MOXSwitchGRs",
        .item = "MOXSwitchGR",
        .elements = {{"Marka", &E::Marka}, {"Ident", IdentField{}}, {"Unom", &E::Unom},
                     {"SwitchGType", &E::SwitchGType}, {"AddStr", &E::AddStr}, {"Inom", &E::Inom},
                     {"Ioff", &E::Ioff}, {"Id", &E::Id}, {"It", &E::It}, {"Toff", &E::Toff}, {"Ton", &E::Ton},
                     {"Name", &E::sName}},
        .searchKey = {&E::Marka, &E::SwitchGType, &E::Unom, &E::Inom, &E::Ioff, &E::Id, &E::It, &E::Toff, &E::Ton},
        .commentKey = {&E::Marka, &E::SwitchGType, &E::Unom, &E::Inom, &E::Ioff, &E::Id, &E::It, &E::Toff,
                       &E::Ton, &E::AddStr},
        .sortKey = {&E::Unom, &E::Marka},
        .notCopiedToEntry = &E::sName,
        .readAll = " Select gr.*,gn.\"Name\" from \"SwitchGR\" gr inner join \"SwitchGN\" gn on "
                   "(gn.\"Ident\"=gr.\"SwitchGType\")",
        // A line's "Provod" names a conductor or a switching device.
        .readFider = {QStringLiteral("select distinct gr.*,gn.\"Name\" from %1 u inner join \"SwitchGR\" gr on "
                                     "gr.\"Ident\"=u.K inner join \"SwitchGN\" gn on (gn.\"Ident\"=gr.\"SwitchGType\")")
                          .arg(QLatin1String(kOwnersLineConductors))},
        .columns = {{"Ident", IdentField{}}, {"Marka", &E::Marka}, {"Unom", &E::Unom}, {"Name", &E::sName},
                    {"SwitchGType", &E::SwitchGType}, {"AddStr", &E::AddStr}, {"Inom", &E::Inom},
                    {"Ioff", &E::Ioff}, {"Id", &E::Id}, {"It", &E::It}, {"Toff", &E::Toff}, {"Ton", &E::Ton}},
        .insertSql = "INSERT INTO \"SwitchGR\" (\"Unom\",\"SwitchGType\",\"Marka\",\"AddStr\",\"Inom\",\"Ioff\","
                     "\"Id\",\"It\",\"Toff\",\"Ton\") VALUES (:p1,:p2,:p3,:p4,:p5,:p6,:p7,:p8,:p9,:p10) "
                     "RETURNING \"Ident\"",
        .updateSql = "UPDATE \"SwitchGR\" set \"Unom\"=:p1,\"SwitchGType\"=:p2,\"Marka\"=:p3,\"AddStr\"=:p4,"
                     "\"Inom\"=:p5,\"Ioff\"=:p6,\"Id\"=:p7,\"It\"=:p8,\"Toff\"=:p9,\"Ton\"=:p10 WHERE \"Ident\"=:11",
        .deleteSql = "delete from \"SwitchGR\" where \"Ident\"=:p1",
        .stored = {{&E::Unom}, {&E::SwitchGType}, {&E::Marka}, {&E::AddStr}, {&E::Inom, true}, {&E::Ioff, true},
                   {&E::Id, true}, {&E::It, true}, {&E::Toff, true}, {&E::Ton, true}},
    };
    return layout;
}

void TSwitchGR::ResolveSwitchType(DbConnection& c)
{
    // The type is found by name alone, so devices whose type names are equal share one "SwitchGN"
    // row.
    SqlStatement& find = c.execute(QStringLiteral(" select \"Ident\" from \"SwitchGN\" t where t.\"Name\"=:p2"), {sName});
    if (find.next()) {
        SwitchGType = field::ToInt16(find.value(0), "Ident");
        find.finish();
        return;
    }
    // Otherwise the name is inserted, and the Ident the insert returns becomes the type.
    SqlStatement& insert =
        c.execute(QStringLiteral(" INSERT INTO \"SwitchGN\" (\"Name\") VALUES (:p2) RETURNING \"Ident\""), {sName});
    // An insert that returns no row throws DbError, and SwitchGType keeps its old value.
    if (!insert.next())
        throw DbError(QStringLiteral("Вставка не вернула идентификатор"), insert.sql());
    SwitchGType = field::ToInt16(insert.value(0), "Ident");
}

void TSwitchGR::SaveBD(DbConnection& connection, QStringList& errList)
{
    StoreHooks<TSwitchGR> hooks;
    // The before hook turns sName into SwitchGType; the rest of the device is stored as the layout
    // lists it.
    hooks.before = [&connection](TSwitchGR& e) { e.ResolveSwitchType(connection); };
    StoreEntryWith(connection, *this, LayoutOf<TSwitchGR>(), errList, hooks);
}

void TSwitchGR::Copy(TSwitchGR* target) const { CopyEntry(*this, target); }

// ---------------------------------------------------------------------------------------------------
// Current-limiting reactors

template <>
const RefBookLayout<TCurrentLimitReactorsRef>& LayoutOf<TCurrentLimitReactorsRef>()
{
    using E = TCurrentLimitReactorsRef;
    // Built once on first use. The insert writes eight columns, Marka to Ksv. The update assigns
    // only the first seven, so it leaves Ksv unchanged, and it takes the Ident as :p8. The column
    // names follow the table, so "isDouble" is lower-case there while the elements spell IsDouble.
    static const RefBookLayout<E> layout{
        .section = "MOXCurrentLimitReactorsRefs",
        .item = "MOXCurrentLimitReactorsRef",
        .elements = {{"Marka", &E::Marka}, {"Ident", IdentField{}}, {"Unom", &E::Unom}, {"Snom", &E::Snom},
                     {"Inom", &E::Inom}, {"dP", &E::Dp}, {"IsDouble", &E::IsDouble}, {"X", &E::X}, {"Ksv", &E::Ksv}},
        .searchKey = {&E::Marka, &E::Unom, &E::Snom, &E::Inom, &E::IsDouble, &E::Dp, &E::X},
        .sortKey = {&E::Unom, &E::Marka, &E::Snom},
        .readAll = "Select * from \"CurrentLimitReactorsRef\"",
        .readFider = {EquipmentOfNodes("CurrentLimitReactorsRef")},
        .columns = {{"Ident", IdentField{}}, {"Marka", &E::Marka}, {"Unom", &E::Unom}, {"Snom", &E::Snom},
                    {"Inom", &E::Inom}, {"dP", &E::Dp}, {"isDouble", &E::IsDouble}, {"X", &E::X}, {"Ksv", &E::Ksv}},
        .insertSql = "INSERT INTO \"CurrentLimitReactorsRef\" (\"Marka\",\"Unom\",\"Snom\",\"Inom\",\"dP\","
                     "\"isDouble\",\"X\",\"Ksv\") VALUES (:p1,:p2,:p3,:p4,:p5,:p6,:p7,:p8) RETURNING \"Ident\"",
        .updateSql = "UPDATE \"CurrentLimitReactorsRef\" set \"Marka\"=:p1,\"Unom\"=:p2,\"Snom\"=:p3,\"Inom\"=:p4,"
                     "\"dP\"=:p5,\"isDouble\"=:p6, \"X\"=:p7 WHERE \"Ident\"=:p8",
        .deleteSql = "delete from \"CurrentLimitReactorsRef\" where \"Ident\"=:p1",
        .stored = {{&E::Marka}, {&E::Unom}, {&E::Snom}, {&E::Inom}, {&E::Dp}, {&E::IsDouble}, {&E::X},
                   {&E::Ksv, true}},
        .updateCount = 7,
    };
    return layout;
}

// Stored without hooks: a reactor has no type row to resolve.
void TCurrentLimitReactorsRef::SaveBD(DbConnection& connection, QStringList& errList)
{
    StoreEntryWith(connection, *this, LayoutOf<TCurrentLimitReactorsRef>(), errList);
}

void TCurrentLimitReactorsRef::Copy(TCurrentLimitReactorsRef* target) const { CopyEntry(*this, target); }

// ---------------------------------------------------------------------------------------------------
// The twelve books of exchange files. Their statements follow one pattern over the table's columns:
// "INSERT INTO "T" ("C1",...) VALUES (:p1,...)", "UPDATE "T" set "C1"=:p1,... WHERE "Ident"=:n" and
// "delete from "T" where "Ident"=:p1"; reading takes every column ("Indication" holds the mark).

namespace {

// Builds an exchange-file book's layout from its column list alone. Each column takes the
// parameter of its position, :p1, :p2 and so on, in the insert's values, in the update's
// assignments and in `stored`, and layout.columns gets "Ident" first. For Busbars, with columns
// Marka, Unom, R and X, the insert reads INSERT INTO "Busbars" ("Marka","Unom","R","X") VALUES
// (:p1,:p2,:p3,:p4) RETURNING "Ident".
template <class E>
RefBookLayout<E> InlineLayout(const char* section, const char* item, const char* table, const char* identParameter,
                          std::vector<NamedField<E>> elements, std::vector<NamedField<E>> columns,
                          std::vector<FieldRef<E>> searchKey, std::vector<FieldRef<E>> sortKey)
{
    // The table name is quoted once and shared by all four statements.
    const QString name = QLatin1Char('"') + QLatin1String(table) + QLatin1Char('"');
    QString list, values, assignments;
    RefBookLayout<E> layout{.section = section, .item = item, .elements = std::move(elements),
                        .searchKey = std::move(searchKey), .sortKey = std::move(sortKey)};
    // "Ident" leads the read columns but is not in `stored` or in the insert's list; the insert
    // returns it instead.
    layout.columns.push_back({"Ident", IdentField{}});
    for (size_t i = 0; i < columns.size(); ++i) {
        const QString column = QLatin1Char('"') + QLatin1String(columns[i].name) + QLatin1Char('"');
        // i counts from 0, so the first column gets :p1.
        const QString parameter = QStringLiteral(":p%1").arg(i + 1);
        // A comma goes before every column but the first, so none of the three lists starts with a
        // comma.
        const QString separator = i == 0 ? QString() : QStringLiteral(",");
        list += separator + column;
        values += separator + parameter;
        // For Busbars the assignments read "Marka"=:p1,"Unom"=:p2,"R"=:p3,"X"=:p4.
        assignments += separator + column + QLatin1Char('=') + parameter;
        // Pairs each column name with its field, so for the meter and transformer books
        // "Indication" is paired with Marka.
        layout.columns.push_back({columns[i].name, columns[i].field});
        // `stored` receives the fields in the same order as their parameters.
        layout.stored.push_back({columns[i].field});
    }
    layout.readAll = QStringLiteral("Select * from ") + name;
    layout.insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING \"Ident\"").arg(name, list, values);
    // The WHERE takes identParameter verbatim; for Busbars, after four assignments, it reads
    // "Ident"=:5.
    layout.updateSql = QStringLiteral("UPDATE %1 set %2 WHERE \"Ident\"=%3").arg(name, assignments, QLatin1String(identParameter));
    // Only the delete always uses :p1 for the Ident.
    layout.deleteSql = QStringLiteral("delete from %1 where \"Ident\"=:p1").arg(name);
    return layout;
}

} // namespace

template <>
const RefBookLayout<TBusbar>& LayoutOf<TBusbar>()
{
    using E = TBusbar;
    // Elements and columns list the same four fields; only the elements name Ident, which
    // InlineLayout puts into the columns itself.
    static const auto layout = InlineLayout<E>(
        "Busbars", "Busbar", "Busbars", ":5",
        {{"Marka", &E::Marka}, {"Ident", IdentField{}}, {"Unom", &E::Unom}, {"R", &E::R}, {"X", &E::X}},
        {{"Marka", &E::Marka}, {"Unom", &E::Unom}, {"R", &E::R}, {"X", &E::X}},
        {&E::Marka, &E::Unom, &E::R, &E::X}, {&E::Unom, &E::Marka});
    return layout;
}

template <>
const RefBookLayout<TShuntReactor>& LayoutOf<TShuntReactor>()
{
    using E = TShuntReactor;
    // Five columns, Marka to dP, take :p1 to :p5, and the update's Ident parameter is ":6".
    static const auto layout = InlineLayout<E>(
        "ShuntReactorsRefs", "ShuntReactorsRef", "ShuntReactorsRef", ":6",
        {{"Marka", &E::Marka}, {"Ident", IdentField{}}, {"Unom", &E::Unom}, {"Snom", &E::Snom}, {"Inom", &E::Inom},
         {"dP", &E::Dp}},
        {{"Marka", &E::Marka}, {"Unom", &E::Unom}, {"Snom", &E::Snom}, {"Inom", &E::Inom}, {"dP", &E::Dp}},
        {&E::Marka, &E::Unom, &E::Snom, &E::Inom, &E::Dp}, {&E::Unom, &E::Marka, &E::Snom});
    return layout;
}

namespace {

// Synchronous condensers, capacitor banks and thyristor compensators: rated power and losses.
template <class E>
RefBookLayout<E> SnomDpLayout(const char* section, const char* item, const char* table)
{
    // Shared by three books with the same four columns, Marka, Unom, Snom and dP, so their update
    // ends with "Ident"=:5.
    return InlineLayout<E>(
        section, item, table, ":5",
        {{"Marka", &E::Marka}, {"Ident", IdentField{}}, {"Unom", &E::Unom}, {"Snom", &E::Snom}, {"dP", &E::Dp}},
        {{"Marka", &E::Marka}, {"Unom", &E::Unom}, {"Snom", &E::Snom}, {"dP", &E::Dp}},
        {&E::Marka, &E::Unom, &E::Snom, &E::Dp}, {&E::Unom, &E::Marka, &E::Snom});
}

// Valve arresters and surge suppressors: losses only.
template <class E>
RefBookLayout<E> DpLayout(const char* section, const char* item, const char* table)
{
    // Shared by two books with three columns, Marka, Unom and dP, so their update ends with
    // "Ident"=:4.
    return InlineLayout<E>(section, item, table, ":4",
                         {{"Marka", &E::Marka}, {"Ident", IdentField{}}, {"Unom", &E::Unom}, {"dP", &E::Dp}},
                         {{"Marka", &E::Marka}, {"Unom", &E::Unom}, {"dP", &E::Dp}}, {&E::Marka, &E::Unom, &E::Dp},
                         {&E::Unom, &E::Marka});
}

} // namespace

template <>
const RefBookLayout<TSyncCondenser>& LayoutOf<TSyncCondenser>()
{
    // The table's name differs from the section and item names, and only the table name goes into
    // the statements.
    static const auto layout = SnomDpLayout<TSyncCondenser>("SyncCondesers", "SyncCondeser", "SynchronousCondensers");
    return layout;
}

template <>
const RefBookLayout<TCapacitorBank>& LayoutOf<TCapacitorBank>()
{
    static const auto layout = SnomDpLayout<TCapacitorBank>("CapacitorBanks", "CapacitorBank", "CapacitorBanks");
    return layout;
}

template <>
const RefBookLayout<TTiristorCondenser>& LayoutOf<TTiristorCondenser>()
{
    // Thyristor compensators take the same four columns as the other SnomDpLayout books, over
    // "TiristorCondensers".
    static const auto layout =
        SnomDpLayout<TTiristorCondenser>("TiristorCondensers", "TiristorCondenser", "TiristorCondensers");
    return layout;
}

template <>
const RefBookLayout<TSyncMotor>& LayoutOf<TSyncMotor>()
{
    using E = TSyncMotor;
    // Six columns, Marka to n, take :p1 to :p6 in the insert and the update, and the update's
    // WHERE uses ":7".
    static const auto layout = InlineLayout<E>(
        "SyncMotors", "SyncMotor", "SynchronousMotors", ":7",
        {{"Marka", &E::Marka}, {"Ident", IdentField{}}, {"Unom", &E::Unom}, {"Pnom", &E::Pnom},
         {"Performance", &E::Perfomance}, {"CosFi", &E::CosFi}, {"n", &E::n}},
        {{"Marka", &E::Marka}, {"Unom", &E::Unom}, {"Pnom", &E::Pnom}, {"Performance", &E::Perfomance},
         {"CosFi", &E::CosFi}, {"n", &E::n}},
        {&E::Marka, &E::Unom, &E::Pnom, &E::Perfomance, &E::CosFi, &E::n}, {&E::Unom, &E::Marka});
    return layout;
}

template <>
const RefBookLayout<TAsyncMotor>& LayoutOf<TAsyncMotor>()
{
    using E = TAsyncMotor;
    // The columns are the synchronous motor's plus Slip: seven columns, taking :p1 to :p7.
    static const auto layout = InlineLayout<E>(
        "AsyncMotors", "MOXAsyncMotor", "AsynchronousMotors", ":7",
        {{"Marka", &E::Marka}, {"Ident", IdentField{}}, {"Unom", &E::Unom}, {"Pnom", &E::Pnom},
         {"Performance", &E::Perfomance}, {"CosFi", &E::CosFi}, {"n", &E::n}, {"Slip", &E::Slip}},
        {{"Marka", &E::Marka}, {"Unom", &E::Unom}, {"Pnom", &E::Pnom}, {"Performance", &E::Perfomance},
         {"CosFi", &E::CosFi}, {"n", &E::n}, {"Slip", &E::Slip}},
        {&E::Marka, &E::Unom, &E::Pnom, &E::Perfomance, &E::CosFi, &E::n, &E::Slip}, {&E::Unom, &E::Marka});
    return layout;
}

template <>
const RefBookLayout<TValveArrester>& LayoutOf<TValveArrester>()
{
    // Valve arresters take DpLayout's three columns over "ValveArresters".
    static const auto layout = DpLayout<TValveArrester>("MOXValveArresters", "MOXValveArrester", "ValveArresters");
    return layout;
}

template <>
const RefBookLayout<TExcessVoltageSuppressor>& LayoutOf<TExcessVoltageSuppressor>()
{
    // Surge suppressors take the same three columns and statement pattern, over
    // "ExcessVoltageSuppressors".
    static const auto layout = DpLayout<TExcessVoltageSuppressor>(
        "MOXExcessVoltageSuppressors", "MOXExcessVoltageSuppressor", "ExcessVoltageSuppressors");
    return layout;
}

template <>
const RefBookLayout<TMetersRef>& LayoutOf<TMetersRef>()
{
    using E = TMetersRef;
    // Nineteen columns take :p1 to :p19, with "Indication" first holding Marka, and the update
    // ends with "Ident"=:20. searchKey names every field, and sortKey orders by Unom, then Marka.
    static const auto layout = InlineLayout<E>(
        "MOXMetersRefs", "MOXMetersRef", "MetersRef", ":20",
        {{"Marka", &E::Marka}, {"Ident", IdentField{}}, {"Unom", &E::Unom}, {"Power", &E::Power},
         {"Reverse", &E::Reverse}, {"AccuracyClass", &E::AccuracyClass}, {"RevoCount", &E::RevoCount},
         {"NumberCount", &E::NumberCount}, {"CalibrationInterval", &E::CalibrationInterval},
         {"ServiceLife", &E::ServiceLife}, {"Manufacturer", &E::Manufacturer}, {"Inom", &E::Inom},
         {"TariffCount", &E::TariffCount}, {"WorkTemperatureLow", &E::WorkTemperatureLow},
         {"WorkTemperatureHigh", &E::WorkTemperatureHigh}, {"Sensitivity", &E::Sensitivity},
         {"Capacity", &E::Capacity}, {"Pu", &E::Pu}, {"Si", &E::Si}, {"PrefailureLife", &E::PrefailureLife}},
        {{"Indication", &E::Marka}, {"Power", &E::Power}, {"Reverse", &E::Reverse},
         {"AccuracyClass", &E::AccuracyClass}, {"RevoCount", &E::RevoCount}, {"NumberCount", &E::NumberCount},
         {"CalibrationInterval", &E::CalibrationInterval}, {"ServiceLife", &E::ServiceLife},
         {"Manufacturer", &E::Manufacturer}, {"Inom", &E::Inom}, {"Unom", &E::Unom},
         {"TariffCount", &E::TariffCount}, {"WorkTemperatureLow", &E::WorkTemperatureLow},
         {"WorkTemperatureHigh", &E::WorkTemperatureHigh}, {"Sensitivity", &E::Sensitivity},
         {"Capacity", &E::Capacity}, {"Pu", &E::Pu}, {"Si", &E::Si}, {"PrefailureLife", &E::PrefailureLife}},
        {&E::Marka, &E::Unom, &E::Power, &E::Reverse, &E::AccuracyClass, &E::RevoCount, &E::NumberCount,
         &E::CalibrationInterval, &E::ServiceLife, &E::Manufacturer, &E::Inom, &E::TariffCount,
         &E::WorkTemperatureLow, &E::WorkTemperatureHigh, &E::Sensitivity, &E::Capacity, &E::Pu, &E::Si,
         &E::PrefailureLife},
        {&E::Unom, &E::Marka});
    return layout;
}

template <>
const RefBookLayout<TTransformsIRef>& LayoutOf<TTransformsIRef>()
{
    using E = TTransformsIRef;
    // Ten columns take :p1 to :p10 in the order given here, which differs from the elements'
    // order, and the update ends with "Ident"=:11.
    static const auto layout = InlineLayout<E>(
        "MOXTransformsIRefs", "MOXTransformsIRef", "TransformsIRef", ":11",
        {{"Marka", &E::Marka}, {"Ident", IdentField{}}, {"Unom", &E::Unom}, {"AccuracyClass", &E::AccuracyClass},
         {"Manufacturer", &E::Manufacturer}, {"PrefailureLife", &E::PrefailureLife},
         {"WorkTemperatureLow", &E::WorkTemperatureLow}, {"WorkTemperatureHigh", &E::WorkTemperatureHigh},
         {"I1nom", &E::I1nom}, {"I2nom", &E::I2nom}, {"RatedLoad", &E::RatedLoad}},
        {{"Indication", &E::Marka}, {"AccuracyClass", &E::AccuracyClass}, {"I1nom", &E::I1nom},
         {"I2nom", &E::I2nom}, {"Unom", &E::Unom}, {"RatedLoad", &E::RatedLoad}, {"Manufacturer", &E::Manufacturer},
         {"PrefailureLife", &E::PrefailureLife}, {"WorkTemperatureLow", &E::WorkTemperatureLow},
         {"WorkTemperatureHigh", &E::WorkTemperatureHigh}},
        {&E::Marka, &E::Unom, &E::AccuracyClass, &E::I1nom, &E::I2nom, &E::RatedLoad, &E::Manufacturer,
         &E::PrefailureLife, &E::WorkTemperatureLow, &E::WorkTemperatureHigh},
        {&E::Unom, &E::Marka});
    return layout;
}

template <>
const RefBookLayout<TTransformsVRef>& LayoutOf<TTransformsVRef>()
{
    using E = TTransformsVRef;
    // Ten columns, UnomB and UnomH among them, take :p1 to :p10, and the update ends with
    // "Ident"=:11.
    static const auto layout = InlineLayout<E>(
        "MOXTransformsVRefs", "MOXTransformsVRef", "TransformsVRef", ":11",
        {{"Marka", &E::Marka}, {"Ident", IdentField{}}, {"Unom", &E::Unom}, {"AccuracyClass", &E::AccuracyClass},
         {"Manufacturer", &E::Manufacturer}, {"PrefailureLife", &E::PrefailureLife},
         {"WorkTemperatureLow", &E::WorkTemperatureLow}, {"WorkTemperatureHigh", &E::WorkTemperatureHigh},
         {"UnomB", &E::UnomB}, {"UnomH", &E::UnomH}, {"VoltageDrop", &E::VoltageDrop}},
        {{"Indication", &E::Marka}, {"AccuracyClass", &E::AccuracyClass}, {"UnomB", &E::UnomB},
         {"UnomH", &E::UnomH}, {"Unom", &E::Unom}, {"VoltageDrop", &E::VoltageDrop},
         {"Manufacturer", &E::Manufacturer}, {"PrefailureLife", &E::PrefailureLife},
         {"WorkTemperatureLow", &E::WorkTemperatureLow}, {"WorkTemperatureHigh", &E::WorkTemperatureHigh}},
        {&E::Marka, &E::Unom, &E::AccuracyClass, &E::UnomB, &E::VoltageDrop, &E::Manufacturer, &E::PrefailureLife,
         &E::WorkTemperatureLow, &E::WorkTemperatureHigh},
        {&E::Unom, &E::Marka});
    return layout;
}

} // namespace RefClasses
