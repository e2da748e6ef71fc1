// The database side of the settings: reads and writes of "InitParams" over the connection of the data
// module that installs them.

#include "common/Value.h"
#include "database/DataModules.h"
#include "database/DbError.h"
#include "database/InitMOX.h"
#include "database/SettingsStore.h"

#include <cmath>

namespace {

// Ordered by Param, which the merge in ReadPerVoltage and the order of the load ranges rely on.
const QString kParamValues =
    QStringLiteral("select \"Param\",\"Value\" from \"InitParams\" where \"Key\"=:Key order by \"Param\"");

// The check of "InitParams" that admits every value the settings write. Databases of earlier releases
// carry "CHK_InitParams_Values", which rejects colours, wide company identifiers and low load factors.
const QString kAddParamConstraint = QStringLiteral(
    "alter table \"InitParams\" add CONSTRAINT \"CHK_InitParams_Param\" check (\n"
    "   (\"Key\" = 1 and \"Value\" between 0 and 1) -- smCosFi\n"
    "or (\"Key\" in (2, 3) and \"Value\" between \"Param\" * 0.8 and \"Param\" * 1.2) -- smUcp, smUdop\n"
    "or (\"Key\" = 4 and \"Value\" between 1e0 / 13 and 1) -- smKzap\n"
    "or (\"Key\" in (100, 108, 109, 110, 111) and \"Value\" between -2147483647 and 2147483647)"
    " -- smAOEnergoGUID, smVNCalc, smNNCalc, smStLoads, smMetrolog\n"
    "or (\"Key\" = 101 and \"Value\" between 1 and 7) -- smRegionIdent\n"
    "or (\"Key\" = 102 and \"Value\" between 1 and 3) -- smKdp\n"
    "or (\"Key\" in (103, 105, 112, 113) and \"Value\" in (0, 1))"
    " -- smUseTemperature, smKuntp, smDotDisableLine, smShowPhases\n"
    "or (\"Key\" = 104 and \"Value\" between -70 and 70) -- smTemperature\n"
    "or (\"Key\" in (106, 107) and \"Value\" between 0 and 2) -- smSaveDetailed, smSaveDetailedHH\n"
    "or (\"Key\" in (5, 200, 201) and \"Value\" between -2147483.648 and 2147483.647) -- colours\n"
    ")");

// Runs `work` in a transaction of its own on the module's connection, only while that connection is
// open. Any error rolls the transaction back and is swallowed: the settings then go on with their
// defaults.
void InOwnTransaction(TDataCommon& data, const std::function<void()>& work)
{
    // With a closed connection nothing runs, and destination keeps its prefilled NaN or
    // kColorNotSet values, so defaults apply.
    if (!data.Connection.isOpen())
        return;
    // The level before starting bounds the rollback: only transactions opened inside, including
    // any that work left open, are undone.
    const int level = data.TransactionsIndex();
    try {
        data.StartTransaction();
        work();
        data.CommitTransaction();
    } catch (const std::exception&) {
        try {
            while (data.TransactionsIndex() > level)
                data.RollbackTransaction();
        } catch (const std::exception&) {
            // The connection is gone; nothing is left open to roll back.
        }
    }
}

void ReadVoltages(DbConnection& connection, TInitParamsRead& destination)
{
    // An empty table returns with Unom empty, and UnomList then uses the standard voltages. The
    // count also sizes the reservation.
    SqlStatement& count = connection.statement(QStringLiteral("select count(*) from \"Unom\" where \"Unom\">0"));
    count.exec();
    const int rows = count.next() ? IntValue(count.value(0)) : 0;
    count.finish();
    if (rows <= 0)
        return;
    destination.Unom.reserve(size_t(rows));
    SqlStatement& list =
        connection.statement(QStringLiteral("select \"Unom\" from \"Unom\" where \"Unom\">0 order by \"Unom\""));
    list.exec();
    // Ascending order is what the merge in ReadPerVoltage needs.
    while (list.next())
        destination.Unom.push_back(RealValue(list.value(0)));
}

// Rows of a per-voltage key merged with the ascending voltage list.
void ReadPerVoltage(DbConnection& connection, int key, TInitParamsRead& destination)
{
    SqlStatement& rows = connection.statement(kParamValues);
    rows.bind(QStringLiteral("Key"), key).exec();
    const std::vector<double>& voltages = destination.Unom;
    destination.Values.resize(voltages.size(), kNotSet);
    // Walks both ascending sequences at once. A match fills that voltage's slot. A row above the
    // current voltage means that voltage has no row, and a row below means its Param is not in the
    // list. Example: voltages 6, 10, 35 and rows 6, 20, 35: slot 0 is filled, 10 stays NaN (20 >
    // 10), row 20 is skipped (20 < 35), and slot 2 is filled.
    size_t i = 0;
    bool more = rows.next();
    while (more && i < voltages.size()) {
        const double param = RealValue(rows.value(0));
        if (SameValue(param, voltages[i])) {
            const double value = RealValue(rows.value(1));
            // Line colours are stored divided by 1000 and are scaled back and rounded here, so
            // 0.255 becomes 255.
            destination.Values[i] = key == smLineColor ? RoundHalfEven(value * 1000) : value;
            ++i;
            more = rows.next();
        } else if (param > voltages[i]) {
            ++i;
        } else {
            more = rows.next();
        }
    }
    rows.finish();
}

void ReadColors(DbConnection& connection, TInitParamsRead& destination)
{
    SqlStatement& rows = connection.statement(kParamValues);
    rows.bind(QStringLiteral("Key"), int(smColorValues)).exec();
    while (rows.next()) {
        const int param = RoundHalfEven(RealValue(rows.value(0)));
        // Param 100..108 maps to positions 18..26 as in TMOXColors::Position. Positions outside
        // the array are dropped.
        const int position = param >= 100 ? param - 82 : param;
        if (position >= 0 && position < int(destination.Colors.size()))
            destination.Colors[size_t(position)] = RoundHalfEven(RealValue(rows.value(1)) * 1000);
    }
}

void ReadRanges(DbConnection& connection, TInitParamsRead& destination)
{
    // The count caps how many rows the loop below takes.
    SqlStatement& count =
        connection.statement(QStringLiteral("select count(*) from \"InitParams\" where \"Key\"=:Key "));
    count.bind(QStringLiteral("Key"), int(smKzagrRanges)).exec();
    const int ranges = count.next() ? IntValue(count.value(0)) : 0;
    count.finish();
    if (ranges <= 0)
        return;
    SqlStatement& rows = connection.statement(kParamValues);
    rows.bind(QStringLiteral("Key"), int(smKzagrRanges)).exec();
    // Each Param is a left bound; each Value is a colour / 1000, rounded after scaling.
    while (int(destination.Ranges.size()) < ranges && rows.next())
        destination.Ranges.push_back({RealValue(rows.value(0)), RoundHalfEven(RealValue(rows.value(1)) * 1000)});
    rows.finish();
}

void ReadParams(TDataCommon& data, int key, TInitParamsRead& destination)
{
    InOwnTransaction(data, [&] {
        DbConnection& connection = data.Connection;
        // The key picks which part of destination is filled; any key not named here is a numbered
        // parameter with Param 0.
        if (key == smUnomList) {
            ReadVoltages(connection, destination);
        } else if (key >= smCosFi && key <= smTau) {
            ReadPerVoltage(connection, key, destination);
        } else if (key == smColorValues) {
            ReadColors(connection, destination);
        } else if (key == smKzagrRanges) {
            ReadRanges(connection, destination);
        } else if (key == smAOEnergoName) {
            SqlStatement& name =
                connection.statement(QStringLiteral("select \"Name\" from \"AOEnergo\" where \"GUID\"=:GUID"));
            name.bind(QStringLiteral("GUID"), destination.Company).exec();
            if (name.next())
                destination.Name = TextValue(name.value(0));
            name.finish();
        } else {
            SqlStatement& value = connection.statement(
                QStringLiteral("select \"Value\" from \"InitParams\" where \"Key\"=:Key and \"Param\"=0"));
            value.bind(QStringLiteral("Key"), key).exec();
            const bool found = value.next();
            destination.Value = found ? RealValue(value.value(0)) : kNotSet;
            value.finish();
            // A missing company row takes the company with most feeders; it is not written back
            // here.
            if (!found && key == smAOEnergoGUID)
                destination.Value = TInitMOX::DefaultCompany(connection);
        }
    });
}

// Replaces the older check constraint of "InitParams" by the current one, each step in a transaction of
// its own. Throws when a step fails (that step's transaction is rolled back first).
void UpgradeParamsConstraint(TDataCommon& data)
{
    // The old constraint is dropped first, because while it exists it rejects such rows whatever
    // the new check admits. A failing step rethrows to the write's caller.
    for (const QString& statement :
         {QStringLiteral("alter table \"InitParams\" drop constraint \"CHK_InitParams_Values\""), kAddParamConstraint}) {
        // These transactions nest inside the one InOwnTransaction opened for the write.
        data.StartTransaction();
        try {
            data.Connection.executeOnce(statement);
            data.CommitTransaction();
        } catch (...) {
            data.RollbackTransaction();
            throw;
        }
    }
}

void WriteParams(TDataCommon& data, int key, double value, double param)
{
    InOwnTransaction(data, [&] {
        SqlStatement& existing = data.Connection.statement(
            QStringLiteral("select \"Value\" from \"InitParams\" where \"Key\"=:Key and \"Param\"=:Param"));
        existing.bind(QStringLiteral("Key"), key).bind(QStringLiteral("Param"), param).exec();
        // An existing row for this Key and Param is updated; otherwise one is inserted.
        const bool found = existing.next();
        existing.finish();
        const QString change =
            found ? QStringLiteral("update \"InitParams\" set \"Value\"=:Value where \"Key\"=:Key and \"Param\"=:Param")
                  : QStringLiteral("insert into \"InitParams\" (\"Value\",\"Key\",\"Param\") values (:Value,:Key,:Param)");
        const auto run = [&] {
            // Prepared afresh each time: after the constraint changed, a statement prepared before may
            // still carry the old table format.
            std::unique_ptr<SqlStatement> statement = data.Connection.prepareOnce(change);
            statement->bind(QStringLiteral("Value"), value)
                .bind(QStringLiteral("Key"), key)
                .bind(QStringLiteral("Param"), param)
                .exec();
        };
        try {
            // The retry happens once. A failing upgrade or second attempt reaches
            // InOwnTransaction, which rolls back and swallows it, while the in-memory value stays
            // changed.
            run();
        } catch (const DbError&) {
            // Most likely the older check constraint: replace it once and try again.
            UpgradeParamsConstraint(data);
            run();
        }
    });
}

void WriteRanges(TDataCommon& data)
{
    InOwnTransaction(data, [&data] {
        DbConnection& connection = data.Connection;
        // The ranges are replaced as a whole: every key-201 row is deleted and the current list
        // inserted, in one transaction.
        connection.executeOnce(QStringLiteral("delete from \"InitParams\" where \"Key\"=%1").arg(int(smKzagrRanges)));
        SqlStatement& insert = connection.statement(
            QStringLiteral("insert into \"InitParams\" (\"Key\",\"Param\",\"Value\") values (%1,:Param,:Value)")
                .arg(int(smKzagrRanges)));
        for (const TKzagrRange& range : InitMOX().Colors().Ranges()) {
            // NaN fails both comparisons as well. The throw rolls back the delete, so the stored
            // ranges stay as they were.
            if (!(range.LeftBound >= 0 && range.LeftBound <= 150))
                throw SettingsError(QStringLiteral("Некоррекное значение Kzagr"));
            // The colour goes out divided by 1000, so 255 becomes 0.255; ReadRanges scales it
            // back.
            insert.bind(QStringLiteral("Param"), range.LeftBound)
                .bind(QStringLiteral("Value"), range.Color / 1000.0)
                .exec();
        }
    });
}

} // namespace

int TInitMOX::DefaultCompany(DbConnection& connection)
{
    int company = 0;
    // Only an open connection is queried, and a database error counts as no company.
    if (connection.isOpen()) {
        try {
            // The inner joins count feeders through the owner chain, so companies without feeders
            // give no row.
            SqlStatement& counts = connection.statement(QStringLiteral(
                "select AO.\"GUID\", count(F.\"GUID\") as CountFiders from \"AOEnergo\" AO  inner join \"PES\" P on "
                "(AO.\"GUID\"=P.\"OwnerGUID\") inner join \"RES\" R on (P.\"GUID\"=R.\"OwnerGUID\") inner join "
                "\"Centers\" C on (R.\"GUID\"=C.\"OwnerGUID\") inner join \"Sections\" S on "
                "(C.\"GUID\"=S.\"OwnerGUID\") inner join \"Fiders\" F on (S.\"GUID\"=F.\"OwnerGUID\") group by "
                "AO.\"GUID\" "));
            counts.exec();
            int most = 0;
            while (counts.next()) {
                const int feeders = IntValue(counts.value(1));
                // Strictly greater, so on a tie the first company returned keeps its place.
                if (feeders > most) {
                    most = feeders;
                    company = IntValue(counts.value(0));
                }
            }
        } catch (const DbError&) {
            company = 0;
        }
    }
    // The stored value is used only when positive; otherwise the result stays 0, meaning all
    // companies.
    if (company == 0) {
        const int stored = ReadRegInteger(QStringLiteral("AOEnergo"));
        company = stored > 0 ? stored : 0;
    }
    return company;
}

void InstallInitMOXStorage(TDataCommon& data)
{
    TInitMOX& settings = InitMOX();
    // The lambdas capture data by reference, so the module must outlive them until
    // UninstallInitMOXStorage.
    settings.FOnReadParams = [&data](int key, TInitParamsRead& destination) { ReadParams(data, key, destination); };
    settings.FOnWriteParams = [&data](int key, double value, double param) { WriteParams(data, key, value, param); };
    settings.FOnInitMOXWriteRanges = [&data] { WriteRanges(data); };
    // After each login the caches are emptied, so values are read again from the new connection.
    TDataCommon::SetSettingsReset([] { InitMOX().Reset(); });
}

void UninstallInitMOXStorage()
{
    TInitMOX& settings = InitMOX();
    // With empty callbacks, reads leave destinations on their prefilled values and writes are
    // skipped.
    settings.FOnReadParams = nullptr;
    settings.FOnWriteParams = nullptr;
    settings.FOnInitMOXWriteRanges = nullptr;
}
