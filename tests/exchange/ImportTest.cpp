// A demo network exported to a file and imported into an empty target: the same feeders, schemes,
// 0.38 kV lines, samples and results, every key pointing at a row of the target; and an import that
// fails half-way leaves the target as it was.
#include "exchange/FiderStoring.h"

#include "common/DecimalSeparator.h"
#include "database/DataModules.h"
#include "demo/DemoNetwork.h"
#include "exchange/FiderLoading.h"
#include "exchange/FileReader.h"
#include "exchange/FileWriter.h"

#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Rows of a query as text lines, for comparing two databases.
QStringList Lines(DbConnection& connection, const QString& sql)
{
    QStringList lines;
    SqlStatement& s = connection.execute(sql);
    while (s.next()) {
        QStringList values;
        for (int i = 0; i < s.columnCount(); ++i)
            values << s.value(i).toString();
        lines << values.join(QLatin1Char('|'));
    }
    return lines;
}

class Import : public ::testing::Test {
protected:
    TestDatabase source;
    TestDatabase target;
    ScriptedInteraction ui;
    QTemporaryDir folder;
    DecimalSeparatorScope separator;
    qint32 company = 0;

    void SetUp() override
    {
        FillDemoNetwork(source.connection(), DemoOptions{3, 11});
        source.connection().close();
        company = 77;
        target.connection().execute(QStringLiteral(R"(insert into "AOEnergo" (GUID, "Name") values (?, ?))"),
                                    {QVariant(company), QVariant(QStringLiteral("Целевая компания"))});
        target.connection().close();
    }
    void TearDown() override
    {
        RefData().SQLConnection.close();
        ReleaseDataModules();
    }

    QString Exported()
    {
        TALLFiders all;
        all.FileBD = source.database();
        all.SilentMode = true;
        Include(all.Options, flSelectedSamples);
        Include(all.Options, flSelectedResults);
        EXPECT_TRUE(OpenBD(all, true));
        std::vector<qint32> feeders;
        SqlStatement& s = RefData().SQLConnection.execute(QStringLiteral(R"(select GUID from "Fiders" order by GUID)"));
        while (s.next())
            feeders.push_back(IntValue(s.value(0)));
        AddFidersBD(all, feeders);
        all.FileXML = folder.filePath(QStringLiteral("exchange.xml"));
        EXPECT_TRUE(WriteXML(all));
        RefData().SQLConnection.close();
        return all.FileXML;
    }

    // The file read as the import window does, everything placed as new levels under the target's
    // company, as a person dragging the file's company onto it would.
    void ReadForImport(TALLFiders& all, const QString& file)
    {
        all.SilentMode = true;
        Include(all.Options, flXML_Read);
        ASSERT_TRUE(ReadXML(all, file));
        Include(all.Options, flSelectedSamples);
        Include(all.Options, flSelectedResults);
        all.FileBD = target.database();
        for (int lvl = 1; lvl <= 4; ++lvl) // parents first, as they are dragged
            for (int i = 0; i < all.CountOwnersRead(); ++i) {
                TOwnerItem owner = *all.OwnerRead(i);
                if (owner.Lvl != lvl)
                    continue;
                owner.isNewGuid = true;
                owner.isNewOwner = owner.Lvl > 1;
                if (owner.Lvl == 1)
                    owner.OwnerGUID = company;
                all.AddOwner(owner, false);
            }
        for (int i = 0; i < all.CountFiders(); ++i) {
            all.Fider(i)->selected = true;
            all.Fider(i)->NewOwnerGUID = all.Fider(i)->OwnerGUID;
        }
        for (int i = 0; i < all.LVFiderCount(); ++i) {
            all.LVFider(i)->selected = true;
            all.LVFider(i)->NewOwnerGUID = all.LVFider(i)->OwnerGUID;
        }
    }

    // What a database holds, by names: the hierarchy of each feeder with its counts, its samples and
    // results by sample interval, its 0.38 kV lines.
    static QStringList Content(DbConnection& db)
    {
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
        for (const char* table : {"PSamples", "WSamples"})
            content += Lines(db, QStringLiteral(R"(select '%1', f."Name", d."SampleDate1", count(*) from "%1" t join "Fiders" f on f.GUID=t.GUID )"
                                                R"(join "SamplesDates" d on d."Ident"=t."SampleIdent" group by 1, 2, 3 order by 2, 3)")
                                     .arg(QLatin1String(table)));
        for (const char* table : {"PLoads", "WLoads", "PLoadsGenerators", "WLoadsGenerators"})
            content += Lines(db, QStringLiteral(R"(select '%1', f."Name", d."SampleDate1", count(*) from "%1" t join "Nodes" n on n.GUID=t.GUID )"
                                                R"(join "Fiders" f on f.GUID=n."OwnerGUID" join "SamplesDates" d on d."Ident"=t."SampleIdent" group by 1, 2, 3 order by 2, 3)")
                                     .arg(QLatin1String(table)));
        content += Lines(db, QStringLiteral(
            R"(select 'MV', f."Name", d."SampleDate1", m."CalcType", (select count(*) from "PResultsAdd" a where a."Ident"=m."Ident"),)"
            R"( (select count(*) from "WResultsAdd" a where a."Ident"=m."Ident") from "MVResults" m join "Fiders" f on f.GUID=m.GUID)"
            R"( join "SamplesDates" d on d."Ident"=m."SampleIdent" order by 2, 3, 4, 5, 6)"));
        content += Lines(db, QStringLiteral(
            R"(select 'LV', v."Name", d."SampleDate1", (select count(*) from "LVPResultsAdd" a where a."Ident"=m."Ident"),)"
            R"( (select count(*) from "LVWResultsAdd" a where a."Ident"=m."Ident") from "LVResults" m join "LVFiders" v on v.GUID=m.GUID)"
            R"( join "SamplesDates" d on d."Ident"=m."SampleIdent" order by 2, 3, 4, 5)"));
        return content;
    }
};

TEST_F(Import, TheDemoNetworkArrivesWholeWithEveryKeyPointingAtATargetRow)
{
    const QString file = Exported();
    TALLFiders all;
    ReadForImport(all, file);

    ASSERT_TRUE(WriteBD_2(all));
    EXPECT_TRUE(all.ErrList().isEmpty()) << all.ErrList().join('\n').toStdString();
    EXPECT_EQ(ui.beeps, 1);
    RefData().SQLConnection.close();

    const QStringList expected = Content(source.connection());
    const QStringList stored = Content(target.connection());
    EXPECT_GT(expected.size(), 10);
    EXPECT_EQ(stored.join('\n').toStdString(), expected.join('\n').toStdString());
    // Every reference of the stored scheme names a row of the target.
    const QString dangling[] = {
        QStringLiteral(R"(select count(*) from "Lines" l where not exists (select 1 from "Nodes" n where n.GUID=l."Node1"))"),
        QStringLiteral(R"(select count(*) from "Lines" l where not exists (select 1 from "Nodes" n where n.GUID=l."Node2"))"),
        QStringLiteral(R"(select count(*) from "Lines" l where l."Provod">0 and not exists (select 1 from "Provods" p where p."Ident"=l."Provod"))"
                       R"( and not exists (select 1 from "SwitchGR" g where g."Ident"=l."Provod"))"),
        QStringLiteral(R"(select count(*) from "Lines" l where l."Structures" is not null and not exists (select 1 from "Structures" s where s."Ident"=l."Structures"))"),
        QStringLiteral(R"(select count(*) from "Nodes" n where n."Transf" is not null and not exists (select 1 from "References" r where r."Ident"=n."Transf"))"),
        QStringLiteral(R"(select count(*) from "Nodes" n where n."onBalance" is not null and not exists (select 1 from "Owners" o where o."Ident"=n."onBalance"))"),
        QStringLiteral(R"(select count(*) from "LVLines" l where not exists (select 1 from "LVNodes" n where n.GUID=l."Node1"))"),
        QStringLiteral(R"(select count(*) from "LVLines" l where not exists (select 1 from "LVNodes" n where n.GUID=l."Node2"))"),
        QStringLiteral(R"(select count(*) from "LVLines" l where l."ProvodPhase">0 and not exists (select 1 from "Provods" p where p."Ident"=l."ProvodPhase"))"),
        QStringLiteral(R"(select count(*) from "ExLines" e where not exists (select 1 from "Nodes" n where n.GUID=e.GUID2))"),
        QStringLiteral(R"(select count(*) from "Nodes" n where not exists (select 1 from "Coors" c where c.GUID=n.GUID))"),
    };
    for (const QString& sql : dangling)
        EXPECT_EQ(target.scalar(sql), 0) << sql.toStdString();
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "ExLines")")),
              source.scalar(QStringLiteral(R"(select count(*) from "ExLines")")));
}

TEST_F(Import, AFailureHalfWayLeavesTheTargetAsItWasAndSaysWhy)
{
    const QString file = Exported();
    target.connection().executeOnce(QStringLiteral(R"(CREATE EXCEPTION "NoMoreCoordinates" 'refused by the test')"));
    target.connection().executeOnce(QStringLiteral(
        "CREATE TRIGGER \"Coors_Refuse\" FOR \"Coors\" BEFORE INSERT AS BEGIN IF (NEW.\"X\" = 777) THEN "
        "EXCEPTION \"NoMoreCoordinates\"; END"));
    const QStringList before = Lines(target.connection(), QStringLiteral(
        R"(select (select count(*) from "PES"), (select count(*) from "Fiders"), (select count(*) from "Nodes"),)"
        R"( (select count(*) from "Provods"), (select count(*) from "Owners"), (select count(*) from "SamplesDates") from rdb$database)"));
    target.connection().close();
    TALLFiders all;
    ReadForImport(all, file);
    TFiderClass& last = *all.Fider(all.CountFiders() - 1);
    last.NodeAt(last.CountNodes() - 1)->Node().si.X = 777;

    EXPECT_FALSE(WriteBD_2(all));
    RefData().SQLConnection.close();

    ASSERT_FALSE(ui.messages.empty());
    EXPECT_TRUE(ui.messages.back().text.contains(QStringLiteral("refused by the test"))) << ui.messages.back().text.toStdString();
    EXPECT_EQ(ui.beeps, 0);
    EXPECT_EQ(Lines(target.connection(), QStringLiteral(
                  R"(select (select count(*) from "PES"), (select count(*) from "Fiders"), (select count(*) from "Nodes"),)"
                  R"( (select count(*) from "Provods"), (select count(*) from "Owners"), (select count(*) from "SamplesDates") from rdb$database)")),
              before);
}

} // namespace
