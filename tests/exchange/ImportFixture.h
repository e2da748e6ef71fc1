/*
 * Gives the import tests a shared setup. SetUp fills the source with a demo network and gives the
 * target one company row, then closes both connections. Exported opens the source through
 * RefData's shared connection, collects every feeder key and writes them to an XML file in a
 * temporary folder. ReadForImport then reads that file and points the same shared connection at
 * the target. One connection serves both databases in turn, so Exported comes before reading and
 * each write is followed by closing it. Lines, TableCounts and Content turn either database into
 * text lines that can be compared.
 */
#pragma once
// What the import tests share: a demo network exported to a file and an empty target holding one
// company, the file read as the import reads it, and both databases described by names.

#include "exchange/FiderStoring.h"
#include "workflow/ImportPlacement.h"

#include "common/DecimalSeparator.h"
#include "database/DataModules.h"
#include "demo/DemoNetwork.h"
#include "exchange/FiderLoading.h"
#include "exchange/FileReader.h"
#include "exchange/FileWriter.h"
#include "exchange/ReferenceSync.h"
#include "references/RefCollection.h"

#include "support/ImportedRows.h"
#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>


// Rows of a query as text lines, for comparing two databases.
inline QStringList Lines(DbConnection& connection, const QString& sql)
{
    // Each row becomes its column values as strings joined by '|', so a row (3, 'A') reads "3|A".
    // Lists from two databases only compare equal when the query fixes the row order.
    QStringList lines;
    SqlStatement& s = connection.execute(sql);
    // next() is called before any value is read, so an empty result gives an empty list.
    while (s.next()) {
        QStringList values;
        for (int i = 0; i < s.columnCount(); ++i)
            values << s.value(i).toString();
        lines << values.join(QLatin1Char('|'));
    }
    return lines;
}

// Every table an import writes, counted.
inline QStringList TableCounts(DbConnection& db)
{
    QStringList counts;
    // Each table gets its own count query, and its single line is taken with value(0), giving
    // entries such as "Fiders 3". If no line came back, value(0) yields an empty string instead of
    // failing.
    for (const char* table : {"PES", "RES", "Centers", "Sections", "Fiders", "Nodes", "Lines", "DoubleLines", "ExLines",
                              "Coors", "LVFiders", "LVNodes", "LVLines", "PSamples", "WSamples", "PLoads", "WLoads",
                              "PLoadsGenerators", "WLoadsGenerators", "LVPLoads", "LVWSamples", "MVResults",
                              "PResultsAdd", "WResultsAdd", "LVResults", "LVPResultsAdd", "LVWResultsAdd", "Provods",
                              "Owners", "Structures", "SamplesDates", "Periods"})
        counts << QStringLiteral("%1 %2").arg(QLatin1String(table)).arg(Lines(db, QStringLiteral(R"(select count(*) from "%1")").arg(QLatin1String(table))).value(0));
    return counts;
}

// Each test gets a fresh source and target database, a temporary folder for the file, and the
// scripted interaction whose recorded answers, messages and beeps the tests inspect.
class Import : public ::testing::Test {
protected:
    TestDatabase source;
    TestDatabase target;
    ScriptedInteraction ui;
    QTemporaryDir folder;
    DecimalSeparatorScope separator;
    // Key of the target's company row, set in SetUp. Tests choose it as the AOEnergo row the
    // imported hierarchy may point at.
    qint32 company = 0;

    void SetUp() override
    {
        FillDemoNetwork(source.connection(), DemoOptions{3, 11});
        // Closed so that the only connection Exported uses on the source is RefData's.
        source.connection().close();
        company = 77;
        // The key goes in as a parameter. ReadAndPlace relies on this being the target's only
        // company.
        target.connection().execute(QStringLiteral(R"(insert into "AOEnergo" (GUID, "Name") values (?, ?))"),
                                    {QVariant(company), QVariant(QStringLiteral("Целевая компания"))});
        target.connection().close();
    }
    void TearDown() override
    {
        // Closed first because a test that stops on a failed ASSERT never reaches its own close.
        // Only then are the data modules released.
        RefData().SQLConnection.close();
        ReleaseDataModules();
    }

    QString Exported()
    {
        TALLFiders all;
        all.FileBD = source.database();
        all.SilentMode = true;
        // Samples and results are flagged so the file carries them. SilentMode keeps the export
        // from showing windows.
        Include(all.Options, flSelectedSamples);
        Include(all.Options, flSelectedResults);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // QString. A failure is recorded and the export goes on.
        EXPECT_TRUE(OpenBD(RefData().SQLConnection, all, true));
        std::vector<qint32> feeders;
        // Every feeder of the source is exported, collected in ascending key order.
        SqlStatement& s = RefData().SQLConnection.execute(QStringLiteral(R"(select GUID from "Fiders" order by GUID)"));
        while (s.next())
            feeders.push_back(IntValue(s.value(0)));
        AddFidersBD(RefData().SQLConnection, all, feeders);
        // The file sits in the test's QTemporaryDir and is removed with it.
        all.FileXML = folder.filePath(QStringLiteral("exchange.xml"));
        EXPECT_TRUE(WriteXML(all, &RefData().SQLConnection));
        // Closed here so ReadForImport can point the same connection at the target.
        RefData().SQLConnection.close();
        return all.FileXML;
    }

    // The file read as the import window reads it, samples and results chosen, the target connected.
    void ReadForImport(TALLFiders& all, const QString& file)
    {
        all.SilentMode = true;
        Include(all.Options, flXML_Read);
        // A failed ASSERT here returns from this helper only; the calling test continues after it.
        ASSERT_TRUE(ReadXML(all, file));
        // The same flags as in Exported are added after reading, so the file's samples and results
        // are chosen for import.
        Include(all.Options, flSelectedSamples);
        Include(all.Options, flSelectedResults);
        all.CopyMeasurementChoice(true, true);
        // The target is connected only after the file is read. FileBD and RefData both name it, so
        // the comparison and the write that follow work on it.
        all.FileBD = target.database();
        RefData().setDatabase(all.FileBD);
    }

    // Read and placed by names: into an empty target, everything arrives below its only company.
    void ReadAndPlace(TALLFiders& all, const QString& file)
    {
        ReadForImport(all, file);
        // The placement is built on the shared connection, which is now the target's, and is
        // dropped after PlaceByNames; what it decided stays in all.
        ImportPlacement(all, RefData().SQLConnection).PlaceByNames();
    }

    // The target gets a conductor of the file's under its mark with another resistance (R0 + 1): the
    // comparison says "существует" for it. Its key in the target.
    int ConductorWithOtherValues(const RefClasses::TProvod& conductor)
    {
        // A conductor type is inserted first with the file conductor's Unom, and its returned
        // Ident becomes the new row's ProvodType. If either insert returns no row, -1 is used.
        DbConnection& db = target.connection();
        SqlStatement& type = db.execute(
            QStringLiteral(R"(insert into "ProvodTypes" ("Unom","Name","CableFlags") values (?,'Провод',0) returning "Ident")"),
            {QVariant(conductor.Unom)});
        const int typeIdent = type.next() ? IntValue(type.value(0)) : -1;
        type.finish();
        // Mark, F and X0 are copied and R0 is raised by one, so the row matches by mark but
        // differs in value. For example, R0 = 0.5 in the file becomes 1.5 in the target.
        SqlStatement& row = db.execute(
            QStringLiteral(R"(insert into "Provods" ("ProvodType","Marka",F,R0,X0,"Idop") values (?,?,?,?,?,?) returning "Ident")"),
            {QVariant(typeIdent), QVariant(conductor.Marka), QVariant(conductor.F), QVariant(conductor.R0 + 1),
             QVariant(conductor.X0), QVariant(1)});
        const int ident = row.next() ? IntValue(row.value(0)) : -1;
        row.finish();
        return ident;
    }

    // The rows of the target that the comparison of reference books matches for the file read into
    // `all` (the target connected): the import may name them.
    static void ChooseCompared(ImportedRows& rows, TALLFiders& all)
    {
        for (const TCompareRow& row : CreateCompareTable(RefData().SQLConnection, all)) {
            // A negative IDBD means the file entry has no target counterpart, so there is nothing
            // to choose.
            if (row.IDBD < 0)
                continue;
            // Each matched key is chosen under its table: balance owners in Owners, structures in
            // Structures, periods in Periods, and every other kind in References.
            switch (row.TypeRef) {
            case kTypeRefBalance:
                rows.Choose(QStringLiteral("Owners"), row.IDBD);
                break;
            case kTypeRefStructure:
                rows.Choose(QStringLiteral("Structures"), row.IDBD);
                break;
            case kTypeRefPeriod:
                rows.Choose(QStringLiteral("Periods"), row.IDBD);
                break;
            default:
                rows.Choose(QStringLiteral("References"), row.IDBD);
                break;
            }
        }
    }

    // What a database holds, by names: the hierarchy of each feeder with its counts, its samples and
    // results by sample interval, its 0.38 kV lines.
    static QStringList Content(DbConnection& db)
    {
        // Each feeder is named by its whole path of section, centre, RES and PES, with counts of
        // nodes, lines (those with Provod -1 left out), double lines and 0.38 kV feeders, nodes
        // and lines. Keys that differ between the databases therefore do not change the text. Rows
        // are ordered by feeder name, then section name.
        QStringList content = Lines(db, QStringLiteral(
            R"(select f."Name", s."Name", c."Name", r."Name", p."Name", f."Dkor",)"
            R"( (select count(*) from "Nodes" n where n."OwnerGUID"=f.GUID),)"
            R"( (select count(*) from "Lines" l where l."OwnerGUID"=f.GUID and l."Provod"<>-1),)"
            R"( (select count(*) from "DoubleLines" d join "Lines" l on l.GUID=d.GUID where l."OwnerGUID"=f.GUID),)"
            R"( (select count(*) from "LVFiders" v join "Nodes" n on n.GUID=v."OwnerGUID" where n."OwnerGUID"=f.GUID),)"
            R"( (select count(*) from "LVNodes" x join "LVFiders" v on v.GUID=x."OwnerGUID" join "Nodes" n on n.GUID=v."OwnerGUID" where n."OwnerGUID"=f.GUID),)"
            R"( (select count(*) from "LVLines" x join "LVFiders" v on v.GUID=x."OwnerGUID" join "Nodes" n on n.GUID=v."OwnerGUID" where n."OwnerGUID"=f.GUID))"
            R"( from "Fiders" f join "Sections" s on s.GUID=f."OwnerGUID" join "Centers" c on c.GUID=s."OwnerGUID")"
            R"( join "RES" r on r.GUID=c."OwnerGUID" join "PES" p on p.GUID=r."OwnerGUID" order by 1, 2)"));
        // Samples are counted per table, feeder name and sample date. The table name is the first
        // column, so PSamples and WSamples lines stay apart.
        for (const char* table : {"PSamples", "WSamples"})
            content += Lines(db, QStringLiteral(R"(select '%1', f."Name", d."SampleDate1", count(*) from "%1" t join "Fiders" f on f.GUID=t.GUID )"
                                                R"(join "SamplesDates" d on d."Ident"=t."SampleIdent" group by 1, 2, 3 order by 2, 3)")
                                     .arg(QLatin1String(table)));
        // Load rows belong to nodes, so they reach their feeder through the node's OwnerGUID.
        for (const char* table : {"PLoads", "WLoads", "PLoadsGenerators", "WLoadsGenerators"})
            content += Lines(db, QStringLiteral(R"(select '%1', f."Name", d."SampleDate1", count(*) from "%1" t join "Nodes" n on n.GUID=t.GUID )"
                                                R"(join "Fiders" f on f.GUID=n."OwnerGUID" join "SamplesDates" d on d."Ident"=t."SampleIdent" group by 1, 2, 3 order by 2, 3)")
                                     .arg(QLatin1String(table)));
        // Medium-voltage results give one line each with CalcType and the counts of P and W
        // additions. Every column is in the order by, so equal rows come out in the same order
        // from both databases.
        content += Lines(db, QStringLiteral(
            R"(select 'MV', f."Name", d."SampleDate1", m."CalcType", (select count(*) from "PResultsAdd" a where a."Ident"=m."Ident"),)"
            R"( (select count(*) from "WResultsAdd" a where a."Ident"=m."Ident") from "MVResults" m join "Fiders" f on f.GUID=m.GUID)"
            R"( join "SamplesDates" d on d."Ident"=m."SampleIdent" order by 2, 3, 4, 5, 6)"));
        // The 0.38 kV results are listed the same way, named by their 0.38 kV feeder.
        content += Lines(db, QStringLiteral(
            R"(select 'LV', v."Name", d."SampleDate1", (select count(*) from "LVPResultsAdd" a where a."Ident"=m."Ident"),)"
            R"( (select count(*) from "LVWResultsAdd" a where a."Ident"=m."Ident") from "LVResults" m join "LVFiders" v on v.GUID=m.GUID)"
            R"( join "SamplesDates" d on d."Ident"=m."SampleIdent" order by 2, 3, 4, 5)"));
        return content;
    }
};
