// Conductors and cables: the book's description, the conductor type row every conductor needs and the
// neutral-conductor data low-voltage cables keep in "Cables".
#include "references/RefBooks.h"

#include "common/Value.h"

namespace RefClasses {

namespace {

// Flags a conductor whose CableFlag has the bit of value 2 set and whose Unom is below 1; only
// such conductors read or write a row of "Cables".
bool IsLowVoltageCable(const TProvod& p) { return (p.CableFlag & 2) != 0 && p.Unom < 1; }

// The conductors (with their type) whose keys the derived table `keys` lists.
QString ProvodsOfKeys(const char* keys)
{
    // `keys` is spliced in as the derived table u, whose column K holds conductor keys. distinct
    // lists each conductor once per statement, and the join to "ProvodTypes" brings its type's
    // Unom, Name and CableFlags.
    return QStringLiteral("select distinct p.\"Ident\", p.\"ProvodType\", p.\"Marka\", p.F, p.\"AddStr\", p.R0, p.X0, "
                          "p.B0, p.\"Idop\", p.G0, p.\"TgDelta\", p.\"Hide\", t.\"Unom\", t.\"Name\",t.\"CableFlags\" "
                          "from %1 u inner join \"Provods\" p on p.\"Ident\"=u.K inner join \"ProvodTypes\" t on "
                          "(t.\"Ident\"=p.\"ProvodType\")")
        .arg(QLatin1String(keys));
}

} // namespace

template <>
const RefBookLayout<TProvod>& LayoutOf<TProvod>()
{
    using E = TProvod;
    // Built once on first use. The insert and the update name the same ten columns in the order of
    // `stored`; the insert writes "Hide" as NULL, and the update takes the Ident as :p11.
    static const RefBookLayout<E> layout{
        .section = "Provods",
        .item = "ProvodRef",
        .elements = {{"B0", &E::B0}, {"AddStr", &E::AddStr}, {"Ident", IdentField{}}, {"Marka", &E::Marka},
                     {"R0", &E::R0}, {"X0", &E::X0}, {"F", &E::F}, {"TgDelta", &E::tgDelta}, {"Idop", &E::Idop},
                     {"ProvodType", &E::ProvodType}, {"G0", &E::GO}, {"Unom", &E::Unom},
                     {"CableFlags", &E::CableFlag}, {"PhaseNull_F", &E::CabF}, {"PhaseNull_R0", &E::CabR0},
                     {"PhaseNull_X0", &E::CabX0}, {"PhaseNull_B0", &E::CabB0}, {"PhaseNull_Idop", &E::CabIdop},
                     {"NumberPhases", &E::CabNumberPhases}, {"Name", &E::strName}},
        .searchKey = {&E::Marka, &E::ProvodType, &E::F},
        .commentKey = {&E::Marka, &E::ProvodType, &E::AddStr, &E::F},
        .sortKey = {&E::Unom, &E::Marka, &E::F},
        .zeroUnsavedGuidAfterWrite = true,
        .notCopiedToEntry = &E::strName,
        .readAll = "Select p.\"Ident\", p.\"ProvodType\", p.\"Marka\", p.F, p.\"AddStr\", p.R0, p.X0, p.B0, "
                   "p.\"Idop\", p.G0, p.\"TgDelta\", p.\"Hide\", t.\"Unom\", t.\"Name\",t.\"CableFlags\" from "
                   "\"Provods\" p inner join \"ProvodTypes\" t on (p.\"ProvodType\"=t.\"Ident\")",
        // The conductors of the owners' lines (and their sections), then those of their 0.38 kV lines:
        // a conductor of both kinds of line comes twice.
        .readFider = {ProvodsOfKeys(kOwnersLineConductors), ProvodsOfKeys(kOwnersLVLineConductors)},
        .columns = {{"Ident", IdentField{}}, {"Unom", &E::Unom}, {"ProvodType", &E::ProvodType},
                    {"Marka", &E::Marka}, {"F", &E::F}, {"AddStr", &E::AddStr}, {"R0", &E::R0}, {"X0", &E::X0},
                    {"Idop", &E::Idop}, {"CableFlags", &E::CableFlag}, {"Name", &E::strName}, {"B0", &E::B0},
                    {"G0", &E::GO}, {"TgDelta", &E::tgDelta}},
        .insertSql = "INSERT INTO \"Provods\" (\"ProvodType\",\"Marka\",F,\"AddStr\",R0,X0,B0,\"Idop\",G0,"
                     "\"TgDelta\",\"Hide\") VALUES (:p1,:p2,:p3,:p4,:p5,:p6,:p7,:p8,:p9,:p10,NULL) "
                     "RETURNING \"Ident\"",
        .updateSql = "UPDATE \"Provods\" set \"ProvodType\"=:p1,\"Marka\"=:p2,F=:p3, \"AddStr\"=:p4,R0=:p5,"
                     "X0=:p6,B0=:p7,\"Idop\"=:p8,G0=:p9,\"TgDelta\"=:p10 WHERE \"Ident\"=:p11",
        .deleteSql = "delete from \"Provods\" where \"Ident\"=:p1",
        .stored = {{&E::ProvodType}, {&E::Marka}, {&E::F}, {&E::AddStr}, {&E::R0}, {&E::X0}, {&E::B0},
                   {&E::Idop}, {&E::GO}, {&E::tgDelta}},
        .errorValue = &E::F,
    };
    return layout;
}

// Only a cable passing IsLowVoltageCable looks up its "Cables" row by GUID; without such a row its
// neutral-conductor fields keep the values they already hold.
void TProvods::AfterRead(DbConnection& connection, TProvod& p)
{
    if (!IsLowVoltageCable(p))
        return;
    SqlStatement& cables = connection.statement(QStringLiteral("select * from \"Cables\" where \"Ident\"=:p1"));
    cables.bind(0, p.GUID()).exec();
    if (cables.next()) {
        p.CabF = RealValue(cables.value(QStringLiteral("PhaseNull_F")));
        p.CabR0 = RealValue(cables.value(QStringLiteral("PhaseNull_R0")));
        p.CabX0 = RealValue(cables.value(QStringLiteral("PhaseNull_X0")));
        // A NULL PhaseNull_Idop becomes 0 before ToInt16 sees it.
        p.CabIdop = field::ToInt16(cables.value(QStringLiteral("PhaseNull_Idop")).isNull()
                                       ? QVariant(0)
                                       : cables.value(QStringLiteral("PhaseNull_Idop")),
                                   "PhaseNull_Idop");
        // B0 and the phase count are taken only when not NULL, so a NULL leaves the value already
        // held.
        if (const QVariant b0 = cables.value(QStringLiteral("PhaseNull_B0")); !b0.isNull())
            p.CabB0 = b0.toDouble();
        if (const QVariant phases = cables.value(QStringLiteral("NumberPhases")); !phases.isNull())
            p.CabNumberPhases = field::ToInt16(phases, "NumberPhases");
    }
    // Finished whether or not a row was found.
    cables.finish();
}

bool TProvod::PhaseNullSameAsPhase() const
{
    // Idop is compared exactly and the four real values through SameValue; when all five match,
    // SaveBD deletes the cable's "Cables" row rather than writing one.
    return CabIdop == Idop && SameValue(CabF, F) && SameValue(CabR0, R0) && SameValue(CabX0, X0)
           && SameValue(CabB0, B0);
}

qint16 TProvod::TypeFlags() const
{
    // A type named "Кабель", with either case of its first letter, gets flags 2 when Unom is at
    // least 1 and 3 below it, whatever CableFlag holds; both values have the bit IsLowVoltageCable
    // tests.
    if (strName == QStringLiteral("Кабель") || strName == QStringLiteral("кабель"))
        return Unom >= 1 ? 2 : 3;
    return CableFlag;
}

void TProvod::ResolveProvodType(DbConnection& c)
{
    const qint16 flags = TypeFlags();
    // The type row is looked up by Unom, name and the flags from TypeFlags, so conductors alike in
    // all three share one row.
    SqlStatement& find = c.execute(QStringLiteral(" select \"Ident\" from \"ProvodTypes\" t where t.\"Unom\"=:p1 "
                                                  "and t.\"Name\"=:p2 and t.\"CableFlags\"=:p3"),
                                   {Unom, strName, int(flags)});
    if (find.next()) {
        ProvodType = field::ToInt16(find.value(0), "Ident");
        find.finish();
        return;
    }
    SqlStatement& insert = c.execute(QStringLiteral(" INSERT INTO \"ProvodTypes\" (\"Unom\",\"Name\",\"CableFlags\") "
                                                    "VALUES (:p2,:p3,:p4) RETURNING \"Ident\""),
                                     {Unom, strName, int(flags)});
    // An insert that returns no row throws DbError, and ProvodType keeps its old value.
    if (!insert.next())
        throw DbError(QStringLiteral("Вставка не вернула идентификатор"), insert.sql());
    ProvodType = field::ToInt16(insert.value(0), "Ident");
}

void TProvod::SaveBD(DbConnection& c, QStringList& errList)
{
    try {
        // EnsureUnom runs before anything of the conductor is stored; if it throws, the conductor
        // is not stored.
        EnsureUnom(c, Unom);
    } catch (const DbError& error) {
        // A DbError with a non-empty engine() is rethrown unless IsDataRefusal accepts it. A
        // refusal, or one with an empty engine(), becomes a line of errList, and this conductor is
        // skipped.
        if (!error.engine().empty() && !IsDataRefusal(error))
            throw;
        AddErrorLine(errList, RefusedLine(*this, LayoutOf<TProvod>(), error));
        return;
    } catch (const std::exception& error) {
        AddErrorLine(errList, RefusedLine(*this, LayoutOf<TProvod>(), error));
        return;
    }
    StoreHooks<TProvod> hooks;
    // The before hook gives the conductor its ProvodType, finding or creating the matching type
    // row.
    hooks.before = [&c](TProvod& p) { p.ResolveProvodType(c); };
    hooks.after = [&c](TProvod& p) {
        // Nothing is written to "Cables" for a conductor that is not a low-voltage cable or whose
        // CabF is 0.
        if (!IsLowVoltageCable(p) || p.CabF == 0)
            return;
        if (p.PhaseNullSameAsPhase()) {
            c.execute(QStringLiteral("delete from \"Cables\" where \"Ident\"=:p1"), {p.GUID()});
            return;
        }
        SqlStatement& existing = c.execute(QStringLiteral("select * from \"Cables\" where \"Ident\"=:p1"), {p.GUID()});
        // The select only decides between UPDATE and INSERT, and it is finished before the write
        // statement is prepared.
        const bool exists = existing.next();
        existing.finish();
        SqlStatement& write = c.statement(
            exists ? QStringLiteral(" UPDATE \"Cables\" set \"Ident\"=:p1,\"NumberPhases\"=:p2,\"PhaseNull_F\"=:p3,"
                                    "\"PhaseNull_R0\"=:p4, \"PhaseNull_X0\"=:p5,\"PhaseNull_B0\"=:p6,"
                                    "\"PhaseNull_Idop\"=:p7 WHERE \"Ident\"=:p1")
                   : QStringLiteral("INSERT INTO \"Cables\" (\"Ident\",\"NumberPhases\",\"PhaseNull_F\","
                                    "\"PhaseNull_R0\",\"PhaseNull_X0\", \"PhaseNull_B0\",\"PhaseNull_Idop\") "
                                    "VALUES (:p1,:p2,:p3,:p4,:p5,:p6,:p7)"));
        // The values fill :p1 to :p7 in order: GUID, phase count, then F, R0, X0, B0 and Idop of
        // the neutral conductor.
        write.bindNumbered({p.GUID(), int(p.CabNumberPhases), p.CabF, p.CabR0, p.CabX0, p.CabB0, int(p.CabIdop)})
            .exec();
    };
    StoreEntryWith(c, *this, LayoutOf<TProvod>(), errList, hooks);
}

void TProvod::Copy(TProvod* target) const { CopyEntry(*this, target); }

} // namespace RefClasses
