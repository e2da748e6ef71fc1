// Storing an import's hierarchy levels, feeders, schemes, links and 0.38 kV lines into a target.
#include "exchange/FiderStoring.h"

#include "database/DataModules.h"
#include "demo/DemoNetwork.h"

#include "support/ImportedRows.h"
#include "support/QtPrinters.h"
#include "support/SampleDates.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

class FiderStoring : public ::testing::Test {
protected:
    TestDatabase db;
    ScriptedInteraction ui;
    TALLFiders all;
    qint32 company = 0, pes = 0, section = 0;

    void SetUp() override
    {
        FillDemoNetwork(db.connection(), DemoOptions{1, 3});
        company = db.scalar(QStringLiteral(R"(select min(GUID) from "AOEnergo")"));
        pes = db.scalar(QStringLiteral(R"(select min(GUID) from "PES")"));
        section = db.scalar(QStringLiteral(R"(select min(GUID) from "Sections")"));
        db.connection().close();
        RefData().setDatabase(db.database());
        Include(all.Options, flTopology);
    }
    void TearDown() override { RefData().SQLConnection.close(); }

    static int Count(const QString& sql)
    {
        SqlStatement& s = RefData().SQLConnection.execute(sql);
        const int n = s.next() ? IntValue(s.value(0)) : 0;
        s.finish();
        return n;
    }

    // A feeder of the file with source keys from 9000 on: head node 9000, nodes 9001.., lines 9101..
    TFiderClass& FileFider(qint32 guid, int nodes)
    {
        TFiderClass& f = *all.NewFider(guid);
        f.Name = QStringLiteral("Ф-%1").arg(guid);
        f.Unom = 10;
        f.selected = true;
        f.NewOwnerGUID = section;
        f.NewOwnerIsNew = false; // an existing section
        for (int i = 0; i < nodes; ++i) {
            auto node = std::make_unique<TACNodeLoadInfo>();
            node->si.GUID = node->si._GUID = i == 0 ? guid : guid + i;
            node->si.OwnerGUID = guid;
            node->si.Balance.Ident = 1;
            f.AddNode(std::move(node));
        }
        for (int i = 1; i < nodes; ++i) {
            auto line = std::make_unique<TACLineLoadInfo>();
            line->si.GUID = guid + 100 + i;
            line->si.node1 = i == 1 ? guid : guid + i - 1;
            line->si.node2 = guid + i;
            line->si.Provod = 0;
            line->si.State = 1;
            line->si.Kpl = 1;
            line->si.LineLength = 0.5;
            f.AddLine(std::move(line));
        }
        return f;
    }

    // What the target holds before the store, and what the feeders of these tests may name there: the
    // section they are placed on, its centre, the first branch and district, the balance group they carry.
    ImportedRows Before()
    {
        ImportedRows rows(RefData().SQLConnection);
        rows.Choose(QStringLiteral("Sections"), section).Choose(QStringLiteral("Owners"), 1).Choose(QStringLiteral("PES"), pes);
        rows.Choose(QStringLiteral("Centers"), Count(QStringLiteral(R"(select "OwnerGUID" from "Sections" where GUID=%1)").arg(section)));
        rows.Choose(QStringLiteral("RES"), Count(QStringLiteral(R"(select min(GUID) from "RES")")));
        return rows;
    }
    static void ExpectNoFaults(const ImportedRows& rows)
    {
        const QStringList faults = rows.Faults(RefData().SQLConnection);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }

    void Store()
    {
        RefData().SQLConnection.startTransaction();
        WriteOwnersToBD(RefData().SQLConnection, all);
        WriteFidersToBD(RefData().SQLConnection, all);
        WriteLVFidersToBD(RefData().SQLConnection, all);
        RefData().SQLConnection.commit();
    }
};

TEST_F(FiderStoring, NewLevelsAreWrittenParentsFirstWithTheVoltageOfTheirFeeders)
{
    all.AddOwner({-2, pes, QStringLiteral("Новый район"), 2, true, false}, false);
    all.AddOwner({-3, -2, QStringLiteral("Новая ПС"), 3, true, true}, false);
    all.AddOwner({-4, -3, QStringLiteral("СШ-1"), 4, true, true}, false);
    all.AddOwner({-5, -3, QStringLiteral("Слишком длинное имя"), 4, true, true}, false); // longer than a section name
    TFiderClass& a = FileFider(9000, 2);
    a.OwnerGUID = -4;
    a.NewOwnerGUID = -4;
    a.NewOwnerIsNew = true;
    a.Unom = 6;
    TFiderClass& b = FileFider(9500, 2);
    b.OwnerGUID = -5;
    b.NewOwnerGUID = -5;
    b.NewOwnerIsNew = true;
    b.Unom = 35;

    Store();

    const qint32 district = all.OwnerWrite(0)->GUID;
    const qint32 centre = all.OwnerWrite(1)->GUID;
    EXPECT_GT(district, 0);
    EXPECT_EQ(Count(QStringLiteral(R"(select "OwnerGUID" from "RES" where GUID=%1)").arg(district)), pes);
    EXPECT_EQ(Count(QStringLiteral(R"(select "OwnerGUID" from "Centers" where GUID=%1)").arg(centre)), district);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "Sections" where "OwnerGUID"=%1 and "Name"='СШ-1' and "Unom"=6)").arg(centre)), 1);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "Sections" where "OwnerGUID"=%1 and "Name"='1' and "Unom"=35)").arg(centre)), 1)
        << "retried under the counter";
    EXPECT_EQ(Count(QStringLiteral(R"(select "OwnerGUID" from "Fiders" where GUID=%1)").arg(a.GUID())), all.OwnerWrite(2)->GUID);
    EXPECT_EQ(Count(QStringLiteral(R"(select "OwnerGUID" from "Fiders" where GUID=%1)").arg(b.GUID())), all.OwnerWrite(3)->GUID);
    ASSERT_EQ(all.ErrList().size(), 1);
    EXPECT_TRUE(all.ErrList().front().contains(QStringLiteral("Слишком длинное имя")));
}

// A new level whose new parent has not landed names no key of the target: the key it holds is the
// parent's in the file, here that of an unrelated district of the target. It is not stored, nor is
// anything below it, and each is named.
TEST_F(FiderStoring, ALevelWhoseNewParentDidNotLandIsNotStoredNorWhatHangsBelowIt)
{
    const qint32 unrelated = Count(QStringLiteral(R"(select min(GUID) from "RES")"));
    const int centres = Count(QStringLiteral(R"(select count(*) from "Centers")"));
    all.AddOwner({-3, unrelated, QStringLiteral("Новая ПС"), 3, true, true}, false); // before its district
    all.AddOwner({unrelated, pes, QStringLiteral("Новый район"), 2, true, false}, false);
    all.AddOwner({-4, -3, QStringLiteral("СШ-1"), 4, true, true}, false);
    TFiderClass& f = FileFider(9000, 2);
    f.NewOwnerGUID = -4;
    f.NewOwnerIsNew = true;
    const ImportedRows rows = Before();

    Store();

    ExpectNoFaults(rows);

    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "Centers")")), centres);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "Fiders" where "Name"='Ф-9000')")), 0);
    EXPECT_EQ(all.ErrList(), (QStringList{QStringLiteral("Не записан уровень «Новая ПС»: уровень над ним не записан"),
                                          QStringLiteral("Не записан уровень «СШ-1»: уровень над ним не записан"),
                                          QStringLiteral("Фидер «Ф-9000» не записан: его новая секция не записана")}));
}

TEST_F(FiderStoring, SchemeTakesNewKeysEverywhere)
{
    TFiderClass& f = FileFider(9000, 4);
    f.NodeAt(1)->Node().si.Balance.Ident = 4;
    f.NodeAt(2)->Node().si.Balance.Ident = 7;
    f.NodeAt(3)->Node().si.Rule = 3; // has its own rule
    f.LineAt(0)->Line().si.onBalance.Ident = 4;
    f.LineAt(1)->Line().si.onBalance.Ident = 9;
    TACLineLoadInfo& multi = f.LineAt(2)->Line();
    multi.si.Provod = -2;
    multi.AddDLine()->LineLength = 0.2;
    multi.AddDLine()->LineLength = 0.3;
    TFiderClass& g = FileFider(9500, 2);
    TFiderClass& unselected = FileFider(9700, 2);
    unselected.selected = false;
    for (const auto& [a, b] : {std::pair{9002, 9501}, std::pair{9003, 9701}}) {
        TExLine* link = all.ExLines().AddExLine();
        link->GUID1 = a;
        link->GUID2 = b;
        link->State = 1;
    }

    Store();

    // The link to the feeder left out is named.
    ASSERT_EQ(all.ErrList(), QStringList{QStringLiteral("Связь узлов 9003 и 9701 не записана: узел 9701 не записан")});
    const qint32 key = f.GUID();
    EXPECT_NE(key, 9000);
    EXPECT_EQ(f.NodeAt(0)->Node().si.GUID, key) << "the head node carries the feeder's key";
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "Nodes" where "OwnerGUID"=%1)").arg(key)), 4);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "Lines" l join "Nodes" a on a.GUID=l."Node1" join "Nodes" b on b.GUID=l."Node2" where l."OwnerGUID"=%1)").arg(key)), 3)
        << "every line joins two stored nodes";
    // Balance groups as the comparison gave them, for nodes and lines alike (none is folded onto another).
    EXPECT_EQ(Count(QStringLiteral(R"(select "onBalance" from "Nodes" where GUID=%1)").arg(f.NodeAt(1)->Node().si.GUID)), 4);
    EXPECT_EQ(Count(QStringLiteral(R"(select "onBalance" from "Nodes" where GUID=%1)").arg(f.NodeAt(2)->Node().si.GUID)), 7);
    EXPECT_EQ(Count(QStringLiteral(R"(select "onBalance" from "Lines" where GUID=%1)").arg(f.LineAt(0)->Line().si.GUID)), 4);
    EXPECT_EQ(Count(QStringLiteral(R"(select "onBalance" from "Lines" where GUID=%1)").arg(f.LineAt(1)->Line().si.GUID)), 9);
    // Rules: 8 for the head, 12 for the others, additional 5; a node's own rule stays.
    EXPECT_EQ(Count(QStringLiteral(R"(select "Rule"*100+"Additional" from "Coors" where GUID=%1)").arg(key)), 805);
    EXPECT_EQ(Count(QStringLiteral(R"(select "Rule"*100+"Additional" from "Coors" where GUID=%1)").arg(f.NodeAt(1)->Node().si.GUID)), 1205);
    EXPECT_EQ(Count(QStringLiteral(R"(select "Rule"*100+coalesce("Additional",0) from "Coors" where GUID=%1)").arg(f.NodeAt(3)->Node().si.GUID)), 300);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "DoubleLines" where GUID=%1)").arg(multi.si.GUID)), 2);
    // The identifier map knows the feeders and nodes, new against old.
    EXPECT_EQ(all.GUIDEx.FindOut(key), 9000);
    EXPECT_EQ(all.GUIDEx.FindMOX(9003), f.NodeAt(3)->Node().si.GUID);
    // Only the link between two stored nodes is stored.
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "ExLines" where GUID1=%1 and GUID2=%2)")
                        .arg(f.NodeAt(2)->Node().si.GUID).arg(g.NodeAt(1)->Node().si.GUID)), 1);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "ExLines" where GUID1=%1)").arg(f.NodeAt(3)->Node().si.GUID)), 0);
    EXPECT_FALSE(f.selected);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "Fiders" where "Name"='Ф-9700')")), 0);
}

TEST_F(FiderStoring, RefusedRowsAreListedAndTheRestIsStored)
{
    TFiderClass& f = FileFider(9000, 3);
    f.LineAt(0)->Line().info = QString(101, QLatin1Char('x')); // longer than the column: refused
    TFiderClass& orphan = FileFider(9500, 2);
    orphan.NewOwnerGUID = 987654321; // no such section: the feeder is refused, and nothing of it stored

    Store();

    // The feeders are stored before their schemes, and the list follows the store.
    ASSERT_EQ(all.ErrList().size(), 2) << all.ErrList().join('\n').toStdString();
    EXPECT_TRUE(all.ErrList()[0].startsWith(QStringLiteral("Не записан фидер «Ф-9500»: "))) << all.ErrList()[0].toStdString();
    EXPECT_TRUE(all.ErrList()[1].startsWith(QStringLiteral("Не записана линия "))) << all.ErrList()[1].toStdString();
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "Lines" where "OwnerGUID"=%1)").arg(f.GUID())), 1);
    EXPECT_EQ(orphan.GUID(), -1);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "Fiders" where "Name"='Ф-9500')")), 0);
}

// A section holds one voltage: a feeder of another voltage than its section is not stored, also when
// the section is new and took its voltage from the first feeder placed into it.
TEST_F(FiderStoring, AFeederOfAnotherVoltageThanItsSectionIsNotStoredAndNamed)
{
    ASSERT_EQ(Count(QStringLiteral(R"(select "Unom" from "Sections" where GUID=%1)").arg(section)), 10);
    TFiderClass& fits = FileFider(9000, 2);
    TFiderClass& other = FileFider(9100, 2);
    other.Unom = 35;
    all.AddOwner({-4, Count(QStringLiteral(R"(select "OwnerGUID" from "Sections" where GUID=%1)").arg(section)),
                  QStringLiteral("СШ-2"), 4, true, false},
                 false);
    TFiderClass& first = FileFider(9200, 2);
    first.NewOwnerGUID = -4;
    first.NewOwnerIsNew = true;
    first.Unom = 6;
    TFiderClass& second = FileFider(9300, 2);
    second.NewOwnerGUID = -4;
    second.NewOwnerIsNew = true;
    second.OwnerGUID = -4; // the file's first feeder of that section, but not the first placed there
    const ImportedRows rows = Before();

    Store();

    ExpectNoFaults(rows);

    EXPECT_NE(fits.GUID(), 9000);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "Fiders" where "Name"='Ф-9200' and "OwnerGUID"=%1)").arg(all.OwnerWrite(0)->GUID)), 1);
    EXPECT_EQ(Count(QStringLiteral(R"(select "Unom" from "Sections" where GUID=%1)").arg(all.OwnerWrite(0)->GUID)), 6);
    for (const char* name : {"Ф-9100", "Ф-9300"})
        EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "Fiders" where "Name"='%1')").arg(QLatin1String(name))), 0) << name;
    EXPECT_EQ(all.ErrList(), (QStringList{QStringLiteral("Фидер «Ф-9100» не записан: Несоответствие Uном ! (фидер 35 кВ, секция 10 кВ)"),
                                          QStringLiteral("Фидер «Ф-9300» не записан: Несоответствие Uном ! (фидер 10 кВ, секция 6 кВ)")}));
}

// A node the target refuses stands for nothing: the lines at it and its loads are not stored (the load
// of a refused head node would otherwise name the node's key in the file, here an unrelated node of the
// target), and each is named.
TEST_F(FiderStoring, ANodeTheTargetRefusesTakesItsLinesAndLoadsAlong)
{
    Include(all.Options, flSelectedSamples);
    all.AddSampleDate(MakeDate(4242, true, false, {_CheckedP}));
    const qint32 unrelated = Count(QStringLiteral(R"(select min(GUID) from "Nodes" where GUID<>"OwnerGUID")"));
    TFiderClass& f = FileFider(unrelated, 3);
    TACNodeLoadInfo& head = f.NodeAt(0)->Node();
    head.info = QString(60, QLatin1Char('x')); // longer than the target takes
    auto load = std::make_unique<TSample>();
    load->GUID = unrelated;
    load->SampleIdent = 4242;
    load->TypeOfSample = _PLoads;
    load->NodeParent = &head;
    f.AddSample(std::move(load));
    const int loads = Count(QStringLiteral(R"(select count(*) from "PLoads")"));
    const ImportedRows rows = Before();

    Store();

    ExpectNoFaults(rows);

    const QString name = QStringLiteral("Ф-%1").arg(unrelated);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "PLoads")")), loads);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "Nodes" where "OwnerGUID"=%1)").arg(f.GUID())), 2);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "Lines" where "OwnerGUID"=%1)").arg(f.GUID())), 1);
    const QStringList errors = all.ErrList();
    ASSERT_EQ(errors.size(), 3) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Не записан узел %1 фидера «%2»: ").arg(unrelated).arg(name))) << errors[0].toStdString();
    EXPECT_EQ(errors[1], QStringLiteral("Линия %1 фидера «%2» не записана: узел %3 не записан").arg(unrelated + 101).arg(name).arg(unrelated));
    EXPECT_EQ(errors[2], QStringLiteral("Замер узла %1 фидера «%2» за дату 4242 не записан: узел %1 не записан").arg(f.GUID()).arg(name));
}

// A target that makes a new feeder's head node itself: that node is the head, with its lines. Here it
// does so for every other feeder, over more feeders than one look-up of the made heads covers.
TEST_F(FiderStoring, AHeadNodeTheTargetMadeWithTheFeederIsTheHead)
{
    RefData().SQLConnection.close();
    db.connection().executeOnce(QStringLiteral(
        R"(CREATE TRIGGER "Fiders_Head" FOR "Fiders" AFTER INSERT AS BEGIN IF (NEW."Name" STARTING WITH 'Г') THEN INSERT INTO "Nodes" (GUID, "OwnerGUID") VALUES (NEW.GUID, NEW.GUID); END)"));
    db.connection().close();
    std::vector<TFiderClass*> feeders;
    for (int k = 0; k < 70; ++k) {
        TFiderClass& f = FileFider(10000 + 1000 * k, 3);
        if (k % 2 == 0)
            f.Name = QStringLiteral("Г-%1").arg(k);
        feeders.push_back(&f);
    }

    Store();

    EXPECT_TRUE(all.ErrList().isEmpty()) << all.ErrList().join('\n').toStdString();
    for (const TFiderClass* f : feeders) {
        SCOPED_TRACE(f->Name.toStdString());
        EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "Nodes" where "OwnerGUID"=%1)").arg(f->GUID())), 3);
        EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "Lines" l join "Nodes" a on a.GUID=l."Node1" join "Nodes" b on b.GUID=l."Node2" where l."OwnerGUID"=%1)").arg(f->GUID())), 2);
        EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "Lines" where "Node1"=%1)").arg(f->GUID())), 1);
    }
}

TEST_F(FiderStoring, ASamplesOnlyFeederWritesNoRowsOfItsOwn)
{
    const qint32 existing = Count(QStringLiteral(R"(select min(GUID) from "Fiders")"));
    const int fiders = Count(QStringLiteral(R"(select count(*) from "Fiders")"));
    const int nodes = Count(QStringLiteral(R"(select count(*) from "Nodes")"));
    Include(all.Options, flSelectedSamples);
    all.AddSampleDate(MakeDate(4242, true, false, {_CheckedP}));
    TFiderClass& f = FileFider(9000, 3);
    f.SamplesOnly = true;
    f.SampleGUID = existing;
    auto sample = std::make_unique<TSample>();
    sample->GUID = 9000;
    sample->SampleIdent = 4242;
    sample->TypeOfSample = _PSamples;
    f.AddSample(std::move(sample));
    auto load = std::make_unique<TSample>();
    load->GUID = 9002; // a node the target does not know
    load->SampleIdent = 4242;
    load->TypeOfSample = _PLoads;
    f.AddSample(std::move(load));

    Store();

    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "Fiders")")), fiders);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "Nodes")")), nodes);
    EXPECT_EQ(f.SampleAt(0)->Sample().GUID, existing);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "PSamples" where GUID=%1 and "SampleIdent"=4242)").arg(existing)), 1);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "PLoads" where "SampleIdent"=4242)")), 0);
    EXPECT_EQ(f.Rezults().FiderIdent, existing);
    ASSERT_EQ(all.ErrList().size(), 1);
    EXPECT_TRUE(all.ErrList().front().contains(QStringLiteral("9002")));
}

TEST_F(FiderStoring, LowVoltageLinesFollowTheirSubstationNode)
{
    TFiderClass& f = FileFider(9000, 2);
    TLVFider& lv = *all.NewLVFider();
    lv.GUID = 9800;
    lv.OwnerGUID = 9001; // the substation node of the feeder
    lv.Name = QStringLiteral("ВЛ-0,4 №1");
    lv.selected = true;
    for (qint32 key : {9800, 9801}) {
        auto node = std::make_unique<TLVNode>();
        node->GUID = key;
        lv.AddNode(std::move(node));
    }
    lv.Node(1)->Consumer = std::make_unique<TLVConsumer>();
    auto segment = std::make_unique<TLVLine>();
    segment->node1 = 9800;
    segment->node2 = 9801;
    segment->onBalance = 4;
    lv.AddLine(std::move(segment));

    Store();

    ASSERT_TRUE(all.ErrList().isEmpty()) << all.ErrList().join('\n').toStdString();
    const qint32 substation = f.NodeAt(1)->Node().si.GUID;
    EXPECT_EQ(Count(QStringLiteral(R"(select "OwnerGUID" from "LVFiders" where GUID=%1)").arg(lv.GUID)), substation);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "LVNodes" where "OwnerGUID"=%1)").arg(lv.GUID)), 2);
    EXPECT_EQ(lv.Node(0)->GUID, lv.GUID) << "the head node carries the line's key";
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "LVConsumers" where GUID=%1)").arg(lv.Node(1)->GUID)), 1);
    EXPECT_EQ(Count(QStringLiteral(R"(select "onBalance" from "LVLines" where "OwnerGUID"=%1 and "Node1"=%2 and "Node2"=%3)")
                        .arg(lv.GUID).arg(lv.Node(0)->GUID).arg(lv.Node(1)->GUID)), 4)
        << "0.38 kV balance groups are stored as they are";
    EXPECT_EQ(all.GUIDEx.FindMOX(9800), lv.GUID);
}

TEST_F(FiderStoring, GeneratedCoordinatesAreStoredWhenAsked)
{
    all.GenCoors = true;
    TFiderClass& f = FileFider(9000, 2);
    f.NodeAt(1)->Node().si.X = 7777;

    Store();

    EXPECT_EQ(Count(QStringLiteral(R"(select X*100000+coalesce(Y,0) from "Coors" where GUID=%1)").arg(f.GUID())), 100 * 100000);
    EXPECT_EQ(Count(QStringLiteral(R"(select X*100000+coalesce(Y,0) from "Coors" where GUID=%1)").arg(f.NodeAt(1)->Node().si.GUID)), 250 * 100000);
}

} // namespace
