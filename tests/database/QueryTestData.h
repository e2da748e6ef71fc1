#pragma once
// A small network for the client data set and query wrapper tests, in a fresh test database that the
// main connection (Data().Connection) points at.

#include "database/DataModules.h"

#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <vector>

class QueryTest : public ::testing::Test {
protected:
    TestDatabase db;
    ScriptedInteraction ui;

    // Feeders 10..16 with their section; "Name" and "Dkor" carry nulls, repeats and a quote.
    //   GUID  Name   Dkor              Section (Unom)
    //   10    Ф-1    05.01.2020 10:00  С1 (10)
    //   11    Ф-2    null              С1 (10)
    //   12    Ф-1    01.03.2021        С2 (6)
    //   13    Ф-3    07.07.2019        С2 (6)
    //   14    null   05.01.2020 10:00  С1 (10)
    //   15    Ф'4    01.02.2022        С2 (6)
    //   16    Ф-1    null              С1 (10)
    static constexpr const char* kFeeders =
        R"(select f.GUID, f."Name", f."Dkor", s."Unom", s."Name" as "SectionName")"
        R"( from "Fiders" f join "Sections" s on s.GUID=f."OwnerGUID" order by f.GUID)";

    void SetUp() override
    {
        DbConnection& c = db.connection();
        c.execute(R"(insert into "AOEnergo" (GUID, "Name") values (1, 'АО'))");
        c.execute(R"(insert into "PES" (GUID, "Name", "OwnerGUID") values (2, 'ПЭС', 1))");
        c.execute(R"(insert into "RES" (GUID, "Name", "OwnerGUID") values (3, 'РЭС', 2))");
        c.execute(R"(insert into "Centers" (GUID, "Name", "OwnerGUID") values (4, 'ПС', 3))");
        const QString section = QStringLiteral(R"(insert into "Sections" (GUID, "Name", "OwnerGUID", "Unom") values (?, ?, 4, ?))");
        c.execute(section, {5, QStringLiteral("С1"), 10.0});
        c.execute(section, {6, QStringLiteral("С2"), 6.0});
        const QString feeder = QStringLiteral(R"(insert into "Fiders" (GUID, "Name", "OwnerGUID", "Dkor") values (?, ?, ?, ?))");
        const QVariant noName = NullOf(QMetaType::QString);
        const QVariant noDate = NullOf(QMetaType::QDateTime);
        c.execute(feeder, {10, QStringLiteral("Ф-1"), 5, Stamp(2020, 1, 5, 10)});
        c.execute(feeder, {11, QStringLiteral("Ф-2"), 5, noDate});
        c.execute(feeder, {12, QStringLiteral("Ф-1"), 6, Stamp(2021, 3, 1)});
        c.execute(feeder, {13, QStringLiteral("Ф-3"), 6, Stamp(2019, 7, 7)});
        c.execute(feeder, {14, noName, 5, Stamp(2020, 1, 5, 10)});
        c.execute(feeder, {15, QStringLiteral("Ф'4"), 6, Stamp(2022, 2, 1)});
        c.execute(feeder, {16, QStringLiteral("Ф-1"), 5, noDate});
        Data().Connection.setParams(db.params());
    }

    void TearDown() override { ReleaseDataModules(); }

    static QDateTime Stamp(int y, int m, int d, int h = 0) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

    // The values of one field over the rows as navigation sees them.
    template <class DataSet>
    static std::vector<int> Column(DataSet& ds, const char* field = "GUID")
    {
        std::vector<int> values;
        for (ds.First(); !ds.Eof(); ds.Next())
            values.push_back(ds.FieldByName(QString::fromUtf8(field)).AsInteger());
        return values;
    }
};
