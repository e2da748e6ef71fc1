// Loading feeders from a database: the model against the rows queried directly, the rules of the
// scheme read, and loading many feeders at once against loading them one by one.
#include "exchange/FiderLoading.h"
#include "exchange/SampleReading.h"

#include "database/DataModules.h"
#include "demo/DemoNetwork.h"

#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// A text per model object with every value the loaders set, in model order.
QStringList Describe(TALLFiders& all)
{
    // Builds one text line per model object so that two loaded models compare by plain string
    // equality. The order is fixed: owners, then each feeder with its nodes, lines, links, sample
    // dates, samples and P then W result groups, then every 0.38 kV feeder with its nodes, lines
    // and results. Any field a loader sets but this list leaves out would differ between models
    // without failing the comparison.
    QStringList out;
    // An invalid date prints as "-", so two models that both lack a date still give equal text.
    auto date = [](const QDateTime& d) { return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("-"); };
    for (int i = 0; i < all.CountOwnersRead(); ++i) {
        const TOwnerItem& o = *all.OwnerRead(i);
        // Owners are listed by read index, before any feeder, as GUID, owner GUID, name and level.
        out << QStringLiteral("owner %1 %2 %3 %4").arg(o.GUID).arg(o.OwnerGUID).arg(o.Name).arg(o.Lvl);
    }
    for (int i = 0; i < all.CountFiders(); ++i) {
        TFiderClass& f = *all.Fider(i);
        out << QStringLiteral("fider %1 %2 %3 %4 %5").arg(f.GUID()).arg(f.Name).arg(f.OwnerGUID).arg(f.Unom).arg(date(f.Dkor));
        for (int n = 0; n < f.CountNodes(); ++n) {
            const TACNodeLoadInfo& node = f.NodeAt(n)->Node();
            const TACNodeSaveInfo& s = node.si;
            // The last placeholder takes one pre-joined argument holding UnomGen, Qmin and Qmax
            // separated by spaces, so the node line ends with those three values.
            out << QStringLiteral("  node %1 %2 %3 %4 %5/%6 %7 %8 %9 %10 %11 %12 %13 %14 %15 %16 %17 %18 %19 %20 %21")
                       .arg(s.GUID).arg(s.Name).arg(s.OwnerGUID).arg(s.TypeNode).arg(s.Balance.Ident).arg(s.Balance.Text)
                       .arg(s.Transf()).arg(s.NewTransf).arg(node.info).arg(node.ReferenceType).arg(node.Unom)
                       .arg(node.LVNode).arg(s.TPType).arg(s.X).arg(s.Y).arg(s.deltaX).arg(s.deltaY).arg(s.Rule)
                       .arg(s.Additional).arg(s.GenType).arg(QStringLiteral("%1 %2 %3").arg(s.UnomGen).arg(s.Qmin).arg(s.Qmax));
        }
        for (int l = 0; l < f.CountLines(); ++l) {
            const TACLineLoadInfo& line = f.LineAt(l)->Line();
            const TACLineSaveInfo& s = line.si;
            QString sections;
            // Each section of a multi-section line adds " [wire length reference-type]", and the
            // whole string fills the final placeholder right after the line's own reference type.
            for (int d = 0; d < line.DLinesCount(); ++d)
                sections += QStringLiteral(" [%1 %2 %3]").arg(line.DLine(d)->Provod).arg(line.DLine(d)->LineLength).arg(line.DLine(d)->ReferenceType);
            out << QStringLiteral("  line %1 %2 %3-%4 %5 %6 %7 %8 %9/%10 %11 %12 %13/%14/%15 %16 %17%18")
                       .arg(s.GUID).arg(s.OwnerGUID).arg(s.node1).arg(s.node2).arg(line.info).arg(s.Provod).arg(s.State)
                       .arg(s.LineLength).arg(s.onBalance.Ident).arg(s.onBalance.Text).arg(s.Kpl).arg(s.Idop1)
                       .arg(s.Structure.Ident).arg(s.Structure.Name).arg(s.Structure.ShortName).arg(date(s.DBB))
                       .arg(line.ReferenceType).arg(sections);
        }
        for (int e = 0; e < f.CountExLines(); ++e) {
            const TExLine& x = *f.ExLineAt(e);
            out << QStringLiteral("  link %1 %2 %3 %4").arg(x.GUID1).arg(x.GUID2).arg(x.State).arg(x.Fider2GUID);
        }
        // The four flags P, W, Pr and Wr are written side by side with no spaces between them,
        // followed by the selection set.
        for (const TSampleDate& d : f.SampleDates())
            out << QStringLiteral("  date %1 %2 %3 %4 %5%6%7%8 %9").arg(d.Ident).arg(d.Name).arg(date(d.SampleDate1))
                       .arg(d.Period.Ident).arg(d.P).arg(d.W).arg(d.Pr).arg(d.Wr).arg(d.selected);
        for (int s = 0; s < f.CountSamples(); ++s) {
            const TSample& x = f.SampleAt(s)->Sample();
            // Each sample is followed by a second text naming the GUID of its parent node, or -1
            // when the sample has no parent node.
            out << QStringLiteral("  sample %1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13 %14")
                       .arg(x.GUID).arg(x.SampleIdent).arg(int(x.TypeOfSample)).arg(x.U).arg(x.P).arg(x.Q).arg(x.Wa)
                       .arg(x.Wr).arg(x.T).arg(x.Kz).arg(x.Tau).arg(x.Temperature).arg(x.LoadType).arg(x.Imax)
                << QStringLiteral("    parent %1").arg(x.NodeParent ? x.NodeParent->si.GUID : -1);
        }
        // The first pass lists the P result groups of the feeder's results and the second pass
        // lists the W groups, each group with its owner, sample ident, calculation type and
        // name=value items.
        for (bool power : {true, false}) {
            const _TResult& r = f.Rezults();
            const int count = power ? r.PResultsCount() : r.WResultsCount();
            for (int g = 0; g < count; ++g) {
                const _TResultbyOwner& group = power ? *r.PResult(g) : *r.WResult(g);
                QString items;
                for (const auto& item : group.Items())
                    items += QStringLiteral(" %1=%2").arg(item.XName()).arg(item.Value);
                out << QStringLiteral("  %1result %2 %3 %4%5").arg(power ? "P" : "W").arg(group.Owner).arg(group.SampleIdent)
                           .arg(group.CalcType).arg(items);
            }
        }
    }
    // 0.38 kV feeders come after all feeders. A consumer prints its five values, and a node
    // without a consumer prints "-".
    for (int i = 0; i < all.LVFiderCount(); ++i) {
        const TLVFider& lv = *all.LVFider(i);
        out << QStringLiteral("lv %1 %2 %3 %4").arg(lv.GUID).arg(lv.Name).arg(lv.OwnerGUID).arg(date(lv.Dkor));
        for (int n = 0; n < lv.CountNodes(); ++n) {
            const TLVNode& node = *lv.Node(n);
            out << QStringLiteral("  lvnode %1 %2 %3 %4 %5 %6 %7").arg(node.GUID).arg(node.Name).arg(node.info).arg(node.X)
                       .arg(node.Y).arg(node.TabOrder)
                       .arg(node.Consumer ? QStringLiteral("%1 %2 %3 %4 %5").arg(node.Consumer->onBalance).arg(node.Consumer->phase)
                                                .arg(node.Consumer->typeload).arg(node.Consumer->Pust).arg(node.Consumer->cosfi)
                                          : QStringLiteral("-"));
        }
        for (int l = 0; l < lv.CountLines(); ++l) {
            const TLVLine& line = *lv.Line(l);
            out << QStringLiteral("  lvline %1 %2-%3 %4 %5 %6 %7 %8").arg(line.GUID).arg(line.node1).arg(line.node2)
                       .arg(line.provodphase).arg(line.provodnull).arg(line.length).arg(line.phase).arg(line.structurte);
        }
        for (int g = 0; g < lv.Results.WResultsCount(); ++g) {
            const _TResultbyOwner& group = *lv.Results.WResult(g);
            QString items;
            for (const auto& item : group.Items())
                items += QStringLiteral(" %1=%2").arg(item.XName()).arg(item.Value);
            out << QStringLiteral("  lvresult %1 %2 %3%4").arg(group.Owner).arg(group.SampleIdent).arg(group.CalcType).arg(items);
        }
    }
    return out;
}

// Fixture on a generated demo network. Its tests load through RefData().SQLConnection, while row
// counts are queried through the test database's own connection.
class Loading : public ::testing::Test {
protected:
    TestDatabase db;
    ScriptedInteraction ui;

    void SetUp() override
    {
        // The test connection is closed after filling so that the loaders work over RefData's
        // connection, which is pointed at the same database file.
        FillDemoNetwork(db.connection(), DemoOptions{8, 5});
        db.connection().close();
        RefData().setDatabase(db.database());
    }
    // Closing RefData's connection after each test stops the next fixture from inheriting an
    // attachment to a file that is about to go.
    void TearDown() override { RefData().SQLConnection.close(); }

    // Returns every feeder GUID in ascending order, so the batch path and the one-by-one path are
    // given the feeders in the same order.
    std::vector<qint32> Feeders()
    {
        std::vector<qint32> keys;
        SqlStatement& s = db.connection().execute(R"(select GUID from "Fiders" order by GUID)");
        while (s.next())
            keys.push_back(IntValue(s.value(0)));
        return keys;
    }

    // Returns the single value produced by a counting query against the database.
    int Count(const QString& sql) { return db.scalar(sql); }

    // Everything loaded as an export would: sample dates of the database, the feeders, their samples
    // and results of all dates, the 0.38 kV results.
    void LoadEverything(TALLFiders& all, bool oneByOne)
    {
        // FileBD is set before OpenBD so that it opens this file. OpenBD also fills the model's
        // sample dates and periods, which the later reads use.
        all.FileBD = db.database();
        ASSERT_TRUE(OpenBD(RefData().SQLConnection, all, true));
        // Both flags go into Options before any reading starts.
        Include(all.Options, flSelectedSamples);
        Include(all.Options, flSelectedResults);
        // The one-by-one path reads each feeder separately. It then reads P and W samples, each
        // node's P and W loads, and P and W results per feeder, using the date lists built from
        // the matching checked flag. Finally it reads the results of each 0.38 kV feeder one at a
        // time.
        if (oneByOne) {
            for (qint32 guid : Feeders())
                AddFiderBD(RefData().SQLConnection, all, guid);
            for (int i = 0; i < all.CountFiders(); ++i) {
                TFiderClass& f = *all.Fider(i);
                // The P and W date lists are computed once per feeder and shared by the feeder's
                // samples and by the loads of all its nodes.
                const QString p = f.StringSamleDates(_CheckedP), w = f.StringSamleDates(_CheckedW);
                ReadPSamples(RefData().SQLConnection, f, p, false);
                ReadWSamples(RefData().SQLConnection, f, w, false);
                for (int n = 0; n < f.CountNodes(); ++n) {
                    ReadPLoads(RefData().SQLConnection, f, *f.NodeAt(n), p, false);
                    ReadWLoads(RefData().SQLConnection, f, *f.NodeAt(n), w, false);
                }
                ReadPResults(RefData().SQLConnection, f, f.StringSamleDates(_CheckedPr), false);
                ReadWResults(RefData().SQLConnection, f, f.StringSamleDates(_CheckedWr), false);
            }
            for (int i = 0; i < all.LVFiderCount(); ++i)
                ReadLVResults(RefData().SQLConnection, *all.LVFider(i), false);
        } else {
            // The batch path hands all GUIDs to one call, reads samples, loads and results through
            // RefreshMeasurements, and then reads the results of every 0.38 kV feeder in one call.
            AddFidersBD(RefData().SQLConnection, all, Feeders());
            RefreshMeasurements(RefData().SQLConnection, all);
            std::vector<TLVFider*> lines;
            for (int i = 0; i < all.LVFiderCount(); ++i)
                lines.push_back(all.LVFider(i));
            ReadLVResultsOf(RefData().SQLConnection, lines, false);
        }
    }
};

// Loads the same database twice, once in batch and once one by one, and requires identical
// descriptions. ASSERT_EQ stops at the first differing line and reports its index.
TEST_F(Loading, ManyFeedersAtOnceGiveTheModelOfOneByOne)
{
    TALLFiders batch;
    LoadEverything(batch, false);
    TALLFiders single;
    LoadEverything(single, true);
    const QStringList a = Describe(batch);
    const QStringList b = Describe(single);
    ASSERT_EQ(a.size(), b.size());
    // The size floor makes sure the comparison covered a real network and not two nearly empty
    // models.
    EXPECT_GT(a.size(), 2000) << "the demo network describes in many lines";
    for (qsizetype i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "line " << i;
    // No messages means neither path reported a problem.
    EXPECT_TRUE(ui.messages.empty());
}

// Totals of the loaded model are checked against counts taken straight from the tables.
TEST_F(Loading, TheModelHoldsWhatTheDatabaseHolds)
{
    TALLFiders all;
    LoadEverything(all, false);
    const std::vector<qint32> feeders = Feeders();
    ASSERT_EQ(all.CountFiders(), int(feeders.size()));
    int nodes = 0, lines = 0, sections = 0, links = 0, headSamples = 0, loads = 0;
    for (int i = 0; i < all.CountFiders(); ++i) {
        TFiderClass& f = *all.Fider(i);
        nodes += f.CountNodes();
        lines += f.CountLines();
        links += f.CountExLines();
        for (int l = 0; l < f.CountLines(); ++l)
            sections += f.LineAt(l)->Line().DLinesCount();
        for (int s = 0; s < f.CountSamples(); ++s)
            (f.SampleAt(s)->Sample().GUID == f.GUID() ? headSamples : loads) += 1;
        EXPECT_FALSE(f.SampleDates().empty()) << f.Name.toStdString();
    }
    EXPECT_EQ(nodes, Count(R"(select count(*) from "Nodes")"));
    EXPECT_EQ(lines, Count(R"(select count(*) from "Lines")"));
    EXPECT_EQ(sections, Count(R"(select count(*) from "DoubleLines")"));
    EXPECT_EQ(links, Count(R"(select count(*) from "ExLines")"));
    // rdb$database holds one row, so selecting from it turns the sum of subqueries into a single
    // value.
    EXPECT_EQ(headSamples, Count(R"(select (select count(*) from "PSamples")+(select count(*) from "WSamples") from rdb$database)"));
    EXPECT_EQ(loads, Count(R"(select (select count(*) from "PLoads")+(select count(*) from "WLoads")+)"
                           R"((select count(*) from "PLoadsGenerators")+(select count(*) from "WLoadsGenerators") from rdb$database)"));
    int lvNodes = 0, lvLines = 0, consumers = 0, lvGroups = 0;
    for (int i = 0; i < all.LVFiderCount(); ++i) {
        lvNodes += all.LVFider(i)->CountNodes();
        lvLines += all.LVFider(i)->CountLines();
        lvGroups += all.LVFider(i)->Results.WResultsCount();
        for (int n = 0; n < all.LVFider(i)->CountNodes(); ++n)
            consumers += all.LVFider(i)->Node(n)->Consumer ? 1 : 0;
    }
    EXPECT_EQ(all.LVFiderCount(), Count(R"(select count(*) from "LVFiders")"));
    EXPECT_EQ(lvNodes, Count(R"(select count(*) from "LVNodes")"));
    EXPECT_EQ(lvLines, Count(R"(select count(*) from "LVLines")"));
    EXPECT_EQ(consumers, Count(R"(select count(*) from "LVConsumers")"));
    EXPECT_EQ(lvGroups, Count(R"(select count(*) from "LVWResultsAdd")"));
    // Only sample dates with a positive Ident are expected in the model.
    EXPECT_EQ(all.CountSampleDates(), Count(R"(select count(*) from "SamplesDates" where "Ident">0)"));
    EXPECT_EQ(all.CountPeriods(), Count(R"(select count(*) from "Periods")"));
    // Sections count as owners only when at least one feeder belongs to them. Every company, PES,
    // RES and centre row counts.
    EXPECT_EQ(all.CountOwnersRead(), Count(R"(select (select count(*) from "AOEnergo")+(select count(*) from "PES")+)"
                                           R"((select count(*) from "RES")+(select count(*) from "Centers")+)"
                                           R"((select count(*) from "Sections" s where exists (select * from "Fiders" f where f."OwnerGUID"=s.GUID)) from rdb$database)"));
}

// A second load of a feeder already in the model must return without touching the database. After
// the model's connection is repointed to a file that does not exist, the load must not throw and
// the description must stay the same.
TEST_F(Loading, LoadingAFeederTwiceRunsNoStatement)
{
    TALLFiders all;
    const qint32 feeder = Feeders().front();
    AddFiderBD(RefData().SQLConnection, all, feeder);
    const QStringList before = Describe(all);
    RefData().setDatabase(db.database() + QStringLiteral(".absent")); // any statement would now fail
    EXPECT_NO_THROW(AddFiderBD(RefData().SQLConnection, all, feeder));
    EXPECT_EQ(Describe(all), before);
}

} // namespace

namespace {

// A small network built row by row, for the rules of reading a scheme.
class SchemeRules : public ::testing::Test {
protected:
    TestDatabase db;
    ScriptedInteraction ui;
    TALLFiders all;
    // The values follow the inserted GUIDs: company 1, PES 2, RES 3, centre 4, section 5, feeders
    // 100 and 200, and transformer types 900 and 901, so kT6 is 901.
    enum : qint32 { kCompany = 1, kPes, kRes, kCentre, kSection, kF1 = 100, kF2 = 200, kT10 = 900, kT6 };

    void SetUp() override
    {
        auto& c = db.connection();
        c.execute(R"(insert into "AOEnergo" (GUID,"Name") values (1,'АО'))");
        c.execute(R"(insert into "PES" (GUID,"Name","OwnerGUID") values (2,'ПЭС',1))");
        c.execute(R"(insert into "RES" (GUID,"Name","OwnerGUID") values (3,'РЭС',2))");
        c.execute(R"(insert into "Centers" (GUID,"Name","OwnerGUID") values (4,'ПС',3))");
        // The section's 10 kV is the voltage against which the transformers' high windings are
        // compared.
        c.execute(R"(insert into "Sections" (GUID,"Name","OwnerGUID","Unom") values (5,'1СШ',4,10))");
        c.execute(R"(insert into "Fiders" (GUID,"Name","OwnerGUID") values (100,'Ф-1',5))");
        c.execute(R"(insert into "Fiders" (GUID,"Name","OwnerGUID") values (200,'Ф-2',5))");
        // Type 900 has a 10 kV high winding and a 0.4 kV low winding. Type 901 has a 6 kV high
        // winding.
        c.execute(R"(insert into "Transforms2" ("Ident","TypeTR","Unom","Snom","UnomB","UnomH") values (900,'ТМ',10,400,10,0.4))");
        c.execute(R"(insert into "Transforms2" ("Ident","TypeTR","Unom","Snom","UnomB","UnomH") values (901,'ТМ',6,250,6,0.4))");
        // Feeder 1 has no row for its head node.
        const char* nodes[] = {
            R"(insert into "Nodes" (GUID,"OwnerGUID","Name","Transf","onBalance") values (101,100,'ТП-1 ВН',900,1))",
            R"(insert into "Nodes" (GUID,"OwnerGUID","Name","onBalance") values (102,100,'ТП-1 НН',1))",
            R"(insert into "Nodes" (GUID,"OwnerGUID","Name","Transf","onBalance") values (103,100,'ТП-2 ВН',901,1))",
            R"(insert into "Nodes" (GUID,"OwnerGUID","Name","onBalance") values (104,100,'ТП-2 НН',1))",
            R"(insert into "Nodes" (GUID,"OwnerGUID","Name","onBalance","TPType") values (200,200,'РУ',1,40000))",
        };
        // The node with TPType 40000 belongs to feeder 200. That out-of-range value is what
        // AValueOutOfRangeLeavesOnlyItsFeederWithoutScheme expects to be reported.
        for (const char* sql : nodes)
            c.execute(QString::fromUtf8(sql));
        c.execute(R"(insert into "Lines" (GUID,"OwnerGUID","Node1","Node2","Provod") values (110,100,101,102,-1))");
        c.execute(R"(insert into "Lines" (GUID,"OwnerGUID","Node1","Node2","Provod") values (111,100,103,104,-1))");
        c.execute(R"(insert into "Lines" (GUID,"OwnerGUID","Node1","Node2","Provod","LineLength") values (112,100,100,101,-2,1.5))");
        c.execute(R"(insert into "DoubleLines" (GUID,"Provod","LineLength") values (112,7,0.5))");
        c.execute(R"(insert into "DoubleLines" (GUID,"Provod","LineLength") values (112,8,1.0))");
        // Only GUID and owner are set, so every other column of this line is null.
        c.execute(R"(insert into "Lines" (GUID,"OwnerGUID") values (113,100))");
        // The test connection is closed before RefData is pointed at the file, and both feeders
        // are then loaded in one call. Messages raised while loading are therefore already in ui
        // when a test body starts.
        c.close();
        RefData().setDatabase(db.database());
        AddFidersBD(RefData().SQLConnection, all, {kF1, kF2});
    }
    void TearDown() override { RefData().SQLConnection.close(); }

    // Looks only in feeder 1.
    const TACNodeLoadInfo* Node(qint32 guid) { return all.FindFiderGuid(kF1)->FindNode(guid); }
    // Linear search of feeder 1's lines by GUID; returns nullptr when no line has that GUID.
    const TACLineLoadInfo* Line(qint32 guid)
    {
        TFiderClass& f = *all.FindFiderGuid(kF1);
        for (int i = 0; i < f.CountLines(); ++i)
            if (f.LineAt(i)->Line().si.GUID == guid)
                return &f.LineAt(i)->Line();
        return nullptr;
    }
};

// Node 100 has no row, yet the loader adds it as feeder 1's head node with empty name and info,
// type 0, and Transf -1.
TEST_F(SchemeRules, MissingHeadNodeIsAdded)
{
    const TACNodeLoadInfo* head = Node(kF1);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->si.OwnerGUID, kF1);
    EXPECT_EQ(head->si.Name, QString());
    EXPECT_EQ(head->si.TypeNode, 0);
    EXPECT_EQ(head->si.Transf(), -1);
    EXPECT_EQ(head->info, QString());
}

TEST_F(SchemeRules, TransformerSidesTakeTheirVoltages)
{
    // The high winding is the section's voltage: the low side gets the low winding's voltage.
    EXPECT_DOUBLE_EQ(Node(101)->Unom, 10);
    // The high side of ТП-1 points at its low-side node 102, which is the other end of branch 110.
    EXPECT_EQ(Node(101)->LVNode, 102);
    EXPECT_EQ(Node(101)->ReferenceType, 4);
    EXPECT_DOUBLE_EQ(Node(102)->Unom, 0.4);
    // A 6 kV high winding in a 10 kV section: both sides get 6.
    EXPECT_DOUBLE_EQ(Node(103)->Unom, 6);
    EXPECT_DOUBLE_EQ(Node(104)->Unom, 6);
    // Transformer branches are lines of the scheme too.
    EXPECT_EQ(Line(110)->si.Provod, -1);
}

// Sections keep the order of their rows, with wire 7 first and wire 8 second. The line's own
// length stays the stored 1.5.
TEST_F(SchemeRules, MultiSectionLineHasOneEntryPerSection)
{
    const TACLineLoadInfo* line = Line(112);
    ASSERT_TRUE(line);
    ASSERT_EQ(line->DLinesCount(), 2);
    EXPECT_EQ(line->DLine(0)->Provod, 7);
    EXPECT_DOUBLE_EQ(line->DLine(0)->LineLength, 0.5);
    EXPECT_EQ(line->DLine(1)->Provod, 8);
    EXPECT_DOUBLE_EQ(line->si.LineLength, 1.5);
}

TEST_F(SchemeRules, NullsReadAsZero)
{
    const TACLineLoadInfo* line = Line(113);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->si.node1, 0);
    EXPECT_EQ(line->si.node2, 0);
    EXPECT_EQ(line->si.Provod, 0);
    EXPECT_EQ(line->si.LineLength, 0);
    EXPECT_EQ(line->si.Kpl, 0);
    EXPECT_EQ(line->si.Idop1, 0);
    EXPECT_EQ(line->si.Idop2, 0);
    EXPECT_FALSE(line->si.DBB.isValid());
    EXPECT_EQ(line->si.Structure.Ident, 0) << "a line without a structure takes structure 0";
    // Structure 0 carries this fixed name.
    EXPECT_EQ(line->si.Structure.Name, QStringLiteral("Не задана"));
}

// Exactly one message is raised, and it names the bad value. Feeder 2 keeps its header but gets no
// nodes or lines. Feeder 1 has 5 nodes, its four rows plus the added head 100, and 4 lines, 110 to
// 113.
TEST_F(SchemeRules, AValueOutOfRangeLeavesOnlyItsFeederWithoutScheme)
{
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("40000"))) << ui.messages[0].text.toStdString();
    TFiderClass& bad = *all.FindFiderGuid(kF2);
    EXPECT_EQ(bad.CountNodes(), 0);
    EXPECT_EQ(bad.CountLines(), 0);
    EXPECT_EQ(bad.Name, QStringLiteral("Ф-2")) << "the header and owners stay";
    EXPECT_EQ(all.FindFiderGuid(kF1)->CountNodes(), 5);
    EXPECT_EQ(all.FindFiderGuid(kF1)->CountLines(), 4);
}

} // namespace

namespace {

// Results as the database keeps them, on a small network of one feeder with one 0.38 kV line.
class ResultsReading : public SchemeRules {
protected:
    // The base setup already loaded both feeders, so RefData's connection is closed while result
    // rows are added through the test connection. It is then pointed back at the file.
    void SetUp() override
    {
        SchemeRules::SetUp();
        RefData().SQLConnection.close();
        auto& c = db.connection();
        c.execute(R"(insert into "Periods" ("Ident","Name") values (1,'2024'))");
        c.execute(R"(insert into "SamplesDates" ("Ident","Name","Period") values (7,'Зима',1))");
        // Two result headers exist for the same feeder and sample. They differ only in calculation
        // type, 0 and 1, and in T, 8760 and 24. Each PResultsAdd row joins to a header by Ident
        // and carries Pgen 5 or 6 for balance 1.
        c.execute(R"(insert into "MVResults" ("Ident","CalcType","SampleIdent",GUID,T) values (1,0,7,100,8760))");
        c.execute(R"(insert into "MVResults" ("Ident","CalcType","SampleIdent",GUID,T) values (2,1,7,100,24))");
        c.execute(R"(insert into "PResultsAdd" ("Ident","Balance","Pgen") values (1,1,5))");
        c.execute(R"(insert into "PResultsAdd" ("Ident","Balance","Pgen") values (2,1,6))");
        // The 0.38 kV feeder 300 hangs on node 102, the low side of ТП-1 in feeder 1.
        c.execute(R"(insert into "LVFiders" (GUID,"OwnerGUID","Name") values (300,102,'Л-1'))");
        c.execute(R"(insert into "LVResults" ("Ident","CalcType","SampleIdent",GUID,"Kdp") values (1,0,7,300,1.1))");
        // Balance 1 gives dWa 10, Wafakt 100, Wrfakt 1000 and dP 3, and balance 2 doubles each
        // value.
        for (int balance : {1, 2}) {
            c.execute(QStringLiteral(R"(insert into "LVWResultsAdd" ("Ident","Balance","dWa","Wafakt","Wrfakt") values (1,%1,%2,%3,%4))")
                          .arg(balance).arg(balance * 10).arg(balance * 100).arg(balance * 1000));
            c.execute(QStringLiteral(R"(insert into "LVPResultsAdd" ("Ident","Balance","dP") values (1,%1,%2))")
                          .arg(balance).arg(balance * 3));
        }
        c.close();
        RefData().setDatabase(db.database());
        ReadLVFiders(RefData().SQLConnection, all, kF1); // the line was added after the feeders were loaded
    }

    // Returns the first P or W group with the given owner and calculation type, or nullptr when
    // there is none.
    const _TResultbyOwner* Group(const _TResult& r, bool power, qint32 owner, qint32 calcType)
    {
        for (int i = 0; i < (power ? r.PResultsCount() : r.WResultsCount()); ++i) {
            const _TResultbyOwner* g = power ? r.PResult(i) : r.WResult(i);
            if (g->Owner == owner && g->CalcType == calcType)
                return g;
        }
        return nullptr;
    }
};

// The date list "-1,7" includes sample 7. Both groups have owner 1, the balance, and are told
// apart only by calculation type. T comes from the header row, so the second group's T is 24.
TEST_F(ResultsReading, EachCalculationKindKeepsItsKind)
{
    TFiderClass& f = *all.FindFiderGuid(kF1);
    ReadPResults(RefData().SQLConnection, f, QStringLiteral("-1,7"), false);
    ASSERT_EQ(f.Rezults().PResultsCount(), 2);
    const _TResultbyOwner* plain = Group(f.Rezults(), true, 1, 0);
    const _TResultbyOwner* other = Group(f.Rezults(), true, 1, 1);
    ASSERT_TRUE(plain && other);
    EXPECT_EQ(plain->FindItem(QStringLiteral("Pgen"))->Value, 5);
    EXPECT_EQ(other->FindItem(QStringLiteral("Pgen"))->Value, 6);
    EXPECT_EQ(other->FindItem(QStringLiteral("T"))->Value, 24);
}

// Two W groups result, one per balance, each also holding the dP of the matching power row. The
// column Wafakt is read under the item name "Wafact", and Wrfakt under "Wrfact". kdp comes from
// the single LVResults header, so both groups show 1.1.
TEST_F(ResultsReading, LowVoltageGroupsCarryTheirOwnValuesUnderTheirResultNames)
{
    ASSERT_EQ(all.LVFiderCount(), 1);
    TLVFider& line = *all.LVFider(0);
    ReadLVResults(RefData().SQLConnection, line, false);
    ASSERT_EQ(line.Results.WResultsCount(), 2);
    for (int balance : {1, 2}) {
        const _TResultbyOwner* g = Group(line.Results, false, balance, 0);
        ASSERT_TRUE(g) << balance;
        EXPECT_EQ(g->FindItem(QStringLiteral("dWa"))->Value, balance * 10);
        EXPECT_EQ(g->FindItem(QStringLiteral("dP"))->Value, balance * 3) << "the power part of the same group";
        EXPECT_EQ(g->FindItem(QStringLiteral("Wafact"))->Value, balance * 100);
        EXPECT_EQ(g->FindItem(QStringLiteral("Wrfact"))->Value, balance * 1000);
        EXPECT_DOUBLE_EQ(g->FindItem(QStringLiteral("kdp"))->Value, 1.1);
    }
}

} // namespace

namespace {

// A small demo network with no RefData setup. TearDown releases the data modules so the next test
// starts with fresh connections.
class OpeningDatabase : public ::testing::Test {
protected:
    TestDatabase db;
    ScriptedInteraction ui;

    void SetUp() override
    {
        FillDemoNetwork(db.connection(), DemoOptions{2, 3});
        db.connection().close();
    }
    void TearDown() override { ReleaseDataModules(); }
};

// An empty file answer means a cancelled dialog: OpenBD returns false and FileBD stays empty. The
// dialog opens a file with the .gdb and .fdb filters and the default extension gdb.
TEST_F(OpeningDatabase, AsksForTheDatabaseOnceAndReadsItsSampleDates)
{
    TALLFiders all;
    DbConnection source;
    ui.fileAnswers.push_back(QString()); // cancelled
    EXPECT_FALSE(OpenBD(source, all, true));
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].filter, QStringLiteral("БД|*.gdb|БД|*.fdb"));
    EXPECT_EQ(ui.fileDialogs[0].defaultExtension, QStringLiteral("gdb"));
    EXPECT_FALSE(ui.fileDialogs[0].save);
    EXPECT_TRUE(all.FileBD.isEmpty());

    // The second answer opens the database. The source connection and FileBD take the chosen file,
    // while the main connection keeps no database and is not opened.
    ui.fileAnswers.push_back(db.database());
    ASSERT_TRUE(OpenBD(source, all, true));
    EXPECT_EQ(all.FileBD, db.database());
    EXPECT_EQ(source.params().database, db.database());
    EXPECT_TRUE(Data().Connection.params().database.isEmpty()) << "the main connection is not the source's";
    EXPECT_FALSE(Data().Connection.isOpen()) << "opening does not log in";
    EXPECT_EQ(all.CountSampleDates(), db.scalar(R"(select count(*) from "SamplesDates" where "Ident">0)"));
    EXPECT_GT(all.CountPeriods(), 0);
    // For every sample date, its P flag matches whether _CheckedP is in its selection, and its Wr
    // flag matches whether _CheckedWr is.
    for (const TSampleDate& date : all.AllSampleDates())
        EXPECT_TRUE(Has(date.selected, _CheckedP) == date.P && Has(date.selected, _CheckedWr) == date.Wr);

    // With FileBD already set and the last argument false, no third dialog is shown, so the count
    // stays at two.
    EXPECT_TRUE(OpenBD(source, all, false)) << "a database once chosen is not asked for again";
    EXPECT_EQ(ui.fileDialogs.size(), 2u);
}

// When the file cannot be read, OpenBD still reports success, and the model simply has no sample
// dates.
TEST_F(OpeningDatabase, AFailureWhileReadingDatesStillOpens)
{
    TALLFiders all;
    all.FileBD = db.database() + QStringLiteral(".absent");
    EXPECT_TRUE(OpenBD(RefData().SQLConnection, all, true));
    EXPECT_EQ(all.CountSampleDates(), 0);
}

} // namespace
