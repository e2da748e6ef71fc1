// Storing samples, loads, results and sample dates into a target database during an import.
#include "exchange/SampleWriting.h"

#include "database/DataModules.h"
#include "demo/DemoNetwork.h"

#include "support/QtPrinters.h"
#include "support/SampleDates.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Each test writes straight into the demo target through RefData().SQLConnection: SetUp reads the
// lowest-keyed feeder, one of its nodes, a 0.38 kV line with a node and the first positively keyed
// sample date, then points RefData at the same database and ticks samples and results in `all`.
class SampleWriting : public ::testing::Test {
protected:
    TestDatabase db;
    ScriptedInteraction ui;
    TALLFiders all;
    qint32 fiderKey = 0; // a feeder of the target with a node of its own
    qint32 nodeKey = 0;
    qint32 lvKey = 0; // a 0.38 kV line with a node
    qint32 lvNodeKey = 0;
    qint32 dateKey = 0; // a sample date of the target, its interval and period
    QDateTime dateFrom, dateTo;
    qint32 period = 0;

    void SetUp() override
    {
        FillDemoNetwork(db.connection(), DemoOptions{2, 5});
        fiderKey = db.scalar(QStringLiteral(R"(select min(GUID) from "Fiders")"));
        // GUID<>%1 leaves out the row keyed by the feeder itself, so nodeKey names a node other
        // than the head and its samples go to the load tables rather than the head tables.
        nodeKey = db.scalar(QStringLiteral(R"(select min(GUID) from "Nodes" where "OwnerGUID"=%1 and GUID<>%1)").arg(fiderKey));
        lvKey = db.scalar(QStringLiteral(R"(select min(GUID) from "LVFiders")"));
        lvNodeKey = db.scalar(QStringLiteral(R"(select min(GUID) from "LVNodes" where "OwnerGUID"=%1)").arg(lvKey));
        // "first 1" with "Ident">0 and the ordering picks the lowest positive date key; its
        // interval and period are what the tests reuse as a known interval.
        SqlStatement& d = db.connection().execute(
            QStringLiteral(R"(select first 1 "Ident","SampleDate1","SampleDate2","Period" from "SamplesDates" where "Ident">0 order by "Ident")"));
        EXPECT_TRUE(d.next());
        dateKey = IntValue(d.value(0));
        dateFrom = d.value(1).toDateTime();
        dateTo = d.value(2).toDateTime();
        period = IntValue(d.value(3));
        // The statement is finished and the fixture's connection closed before RefData opens the
        // same database on its own connection.
        d.finish();
        db.connection().close();
        RefData().setDatabase(db.database());
        Include(all.Options, flSelectedSamples);
        Include(all.Options, flSelectedResults);
    }
    // RefData's connection stays open across writes and counts within a test, so it is closed only
    // here.
    void TearDown() override { RefData().SQLConnection.close(); }

    // A date of the import with a new interval (none of the target's).
    TSampleDate NewDate(qint32 ident, int day)
    {
        // The interval is in 2030, so it runs from 00:00 on `day` to 00:00 the next day; for
        // example, day 3 gives 2030-01-03 to 2030-01-04. The period is the target's, so only the
        // interval is new.
        TSampleDate date = MakeDate(ident, true, true, {_CheckedP, _CheckedW});
        date.SampleDate1 = QDateTime(QDate(2030, 1, day), QTime(0, 0));
        date.SampleDate2 = QDateTime(QDate(2030, 1, day + 1), QTime(0, 0));
        date.Period.Ident = period;
        return date;
    }

    // The holder is marked UpdatedGuid, as an import marks what it has still to store; the writers
    // clear the mark on what they handle, and the tests read it back. The reference returned is
    // the sample inside the holder, so callers can set values after adding it.
    TSample& Sample(TFiderClass& f, TTypeOfSample kind, qint32 guid, qint32 date)
    {
        auto s = std::make_unique<TSample>();
        s->TypeOfSample = kind;
        s->GUID = guid;
        s->SampleIdent = date;
        s->LoadType = 1;
        TSampleClass* holder = f.AddSample(std::move(s));
        holder->UpdatedGuid = true;
        return holder->Sample();
    }

    // Returns the first column of the first row as an integer, or 0 when there is no row; this
    // serves both count(*) and max().
    static int Count(const QString& sql)
    {
        SqlStatement& s = RefData().SQLConnection.execute(sql);
        const int n = s.next() ? IntValue(s.value(0)) : 0;
        s.finish();
        return n;
    }
    int Rows(const char* table, qint32 date) { return Count(QStringLiteral(R"(select count(*) from "%1" where "SampleIdent"=%2)").arg(QLatin1String(table)).arg(date)); }
};

// A known interval returns the existing key whatever ident the date carries. A new one inserts
// exactly one row, whose key is then the highest. The same new interval under another ident (902
// after 901) returns that key again and inserts nothing.
TEST_F(SampleWriting, AKnownIntervalKeepsItsRowAndANewOneGetsTheInsertedKey)
{
    TSampleDate known = NewDate(900, 1);
    known.SampleDate1 = dateFrom;
    known.SampleDate2 = dateTo;
    EXPECT_EQ(EnsureSampleDate(RefData().SQLConnection, known), dateKey);
    const int before = Count(QStringLiteral(R"(select count(*) from "SamplesDates")"));
    const qint32 fresh = EnsureSampleDate(RefData().SQLConnection, NewDate(901, 3));
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "SamplesDates")")), before + 1);
    EXPECT_EQ(Count(QStringLiteral(R"(select max("Ident") from "SamplesDates")")), fresh);
    EXPECT_EQ(EnsureSampleDate(RefData().SQLConnection, NewDate(902, 3)), fresh) << "the same interval again";
}

// The keys cross: the import's dateKey+1000 becomes the target's dateKey, while the import's
// dateKey gets a new key. A sample re-keyed once to dateKey must not be taken again for the
// import's dateKey and moved to `second`.
TEST_F(SampleWriting, DatesAreReKeyedOnceEvenWhenANewKeyIsAnotherDatesOldKey)
{
    // The import's date `dateKey` + 1000 is the target's date `dateKey`; the import's date `dateKey`
    // is new there.
    TSampleDate first = NewDate(dateKey + 1000, 1);
    first.SampleDate1 = dateFrom;
    first.SampleDate2 = dateTo;
    all.AddSampleDate(first);
    all.AddSampleDate(NewDate(dateKey, 5));
    TSampleDate unticked = NewDate(777, 9);
    unticked.selected = 0;
    all.AddSampleDate(unticked);
    TFiderClass& f = *all.NewFider(fiderKey);
    Sample(f, _PSamples, fiderKey, dateKey + 1000);
    Sample(f, _PSamples, fiderKey, dateKey);
    Sample(f, _PSamples, fiderKey, 777);

    WriteSampleDatesToBD(RefData().SQLConnection, all);

    // Index 1 is the second date added, the one whose import key was dateKey.
    const qint32 second = all.AllSampleDates()[1].Ident;
    EXPECT_NE(second, dateKey);
    EXPECT_EQ(f.SampleAt(0)->Sample().SampleIdent, dateKey);
    EXPECT_EQ(f.SampleAt(1)->Sample().SampleIdent, second);
    // An unticked date is not stored, and its samples go nowhere: no date of the import (now the
    // target's keys) is theirs.
    EXPECT_FALSE(SampleDateKnown(all, f.SampleAt(2)->Sample().SampleIdent)) << f.SampleAt(2)->Sample().SampleIdent;
}

TEST_F(SampleWriting, EachKindGoesToItsTableAndRefusedRowsAreListed)
{
    const TSampleDate date = NewDate(dateKey, 1); // the key is the target's; the rows are new
    all.AddSampleDate(date);
    const qint32 fresh = EnsureSampleDate(RefData().SQLConnection, NewDate(0, 11));
    // The import's date takes the freshly inserted key, so every sample below keyed `fresh`
    // belongs to a date of the import with an empty target interval.
    all.AllSampleDates()[0].Ident = fresh;
    TFiderClass& f = *all.NewFider(fiderKey);
    f.Unom = 10;
    Sample(f, _PSamples, fiderKey, fresh).P = 5;       // the head: a sample
    Sample(f, _PSamples, nodeKey, fresh).P = 2;        // a node: a load
    Sample(f, _WSamples, fiderKey, fresh).Wa = 100;
    Sample(f, _WLoads, nodeKey, fresh).Wa = 7;
    Sample(f, _PGen, nodeKey, fresh).P = 3;
    Sample(f, _WGen, nodeKey, fresh).Wa = 9;
    // The object and date repeat the first head sample; the first row is stored, and this one is
    // refused with an error naming the PSamples table.
    Sample(f, _PSamples, fiderKey, fresh).P = 6;       // a second head sample of the date: refused
    Sample(f, _PSamples, fiderKey, 424242).P = 1;      // a date the import does not carry: left alone

    WriteFiderSamples(RefData().SQLConnection, all, f);

    // Each table gets exactly one row for the date. The head's GUID selects PSamples and WSamples;
    // the node's GUID sends _PSamples to PLoads.
    EXPECT_EQ(Rows("PSamples", fresh), 1);
    EXPECT_EQ(Rows("PLoads", fresh), 1);
    EXPECT_EQ(Rows("WSamples", fresh), 1);
    EXPECT_EQ(Rows("WLoads", fresh), 1);
    EXPECT_EQ(Rows("PLoadsGenerators", fresh), 1);
    EXPECT_EQ(Rows("WLoadsGenerators", fresh), 1);
    ASSERT_EQ(all.ErrList().size(), 1) << all.ErrList().join('\n').toStdString();
    EXPECT_TRUE(all.ErrList().front().contains(QStringLiteral("PSamples"))) << all.ErrList().front().toStdString();
    // The first seven, including the refused one, have their mark cleared; only the sample on the
    // unknown date 424242 keeps it.
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(f.SampleAt(i)->UpdatedGuid) << i;
    EXPECT_TRUE(f.SampleAt(7)->UpdatedGuid) << "its date is not known";
    // Zero values are stored as NULL, values always written are not.
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "PSamples" where "SampleIdent"=%1 and "Wa" is null and "Uby"=0)").arg(fresh)), 1);
}

// With GenCoors set, one head power sample of a 6 kV feeder also yields a WSamples row with Wa and
// Wr of -1, T of 8760, U equal to Unom (6), Kzap of 0.5 and SampleType 2.
TEST_F(SampleWriting, GeneratedCoordinatesAddTheComputedFromLoadsMarker)
{
    const qint32 fresh = EnsureSampleDate(RefData().SQLConnection, NewDate(0, 13));
    TSampleDate date = NewDate(fresh, 13);
    all.AddSampleDate(date);
    all.GenCoors = true;
    TFiderClass& f = *all.NewFider(fiderKey);
    f.Unom = 6;
    Sample(f, _PSamples, fiderKey, fresh).P = 5;

    WriteFiderSamples(RefData().SQLConnection, all, f);

    SqlStatement& w = RefData().SQLConnection.execute(
        QStringLiteral(R"(select "Wa","Wr","T","U","Kzap","SampleType" from "WSamples" where "SampleIdent"=%1 and GUID=%2)").arg(fresh).arg(fiderKey));
    ASSERT_TRUE(w.next());
    EXPECT_EQ(RealValue(w.value(0)), -1);
    EXPECT_EQ(RealValue(w.value(1)), -1);
    EXPECT_EQ(RealValue(w.value(2)), 8760);
    EXPECT_EQ(RealValue(w.value(3)), 6);
    EXPECT_EQ(RealValue(w.value(4)), 0.5);
    EXPECT_EQ(IntValue(w.value(5)), 2);
    w.finish();
}

// Two power results (balances 1 and 2) and one energy result of one date and object share one
// MVResults head row with CalcType 0. The energy result is found first, so T=744 is taken from it.
TEST_F(SampleWriting, ResultsGetOneHeadRowPerKindDateAndObject)
{
    const qint32 fresh = EnsureSampleDate(RefData().SQLConnection, NewDate(0, 15));
    all.AddSampleDate(NewDate(fresh, 15));
    TFiderClass& f = *all.NewFider(fiderKey);
    _TResult& r = f.Rezults();
    r.FiderIdent = fiderKey;
    r.UpdatedGuid = true;
    for (qint32 balance : {1, 2}) {
        _TResultbyOwner& p = *r.FindPResult(balance, fresh, 0);
        p.AdItem(QStringLiteral("T"))->Value = 744;
        p.AdItem(QStringLiteral("dP_line_cu"))->Value = 1.5 * balance;
    }
    _TResultbyOwner& w = *r.FindWResult(1, fresh, 0); // energy first: its values fill the head row
    w.AdItem(QStringLiteral("T"))->Value = 744;
    w.AdItem(QStringLiteral("DWa_line_cu"))->Value = 12;

    WriteFiderResults(RefData().SQLConnection, all, f);

    EXPECT_TRUE(all.ErrList().isEmpty()) << all.ErrList().join('\n').toStdString();
    // The writer clears UpdatedGuid on the results, which is why it is set again before the second
    // write.
    EXPECT_FALSE(r.UpdatedGuid);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "MVResults" where "SampleIdent"=%1 and GUID=%2 and "CalcType"=0)")
                        .arg(fresh).arg(fiderKey)), 1);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "MVResults" where "SampleIdent"=%1 and "WeatherConditions"=0 and "Imax" is null and T=744)")
                        .arg(fresh)), 1);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "PResultsAdd" a join "MVResults" m on m."Ident"=a."Ident" where m."SampleIdent"=%1 and a."Qgen"=0)").arg(fresh)), 2);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "WResultsAdd" a join "MVResults" m on m."Ident"=a."Ident" where m."SampleIdent"=%1 and a."DWa_line_cu"=12)").arg(fresh)), 1);

    // Written again (a second import): the head row is found, the repeated rows are refused and listed.
    r.UpdatedGuid = true;
    WriteFiderResults(RefData().SQLConnection, all, f);
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "MVResults" where "SampleIdent"=%1)").arg(fresh)), 1);
    // The head row is reused, and the two PResultsAdd rows and one WResultsAdd row already stored
    // are each refused, giving three errors.
    EXPECT_EQ(all.ErrList().size(), 3) << all.ErrList().join('\n').toStdString();
}

// A 0.38 kV load with P=3 and Q=4 is stored with LoadType 3, Param1 equal to P and Param2 equal to
// the power factor 3/√(3²+4²)=0.6. The energy result's dWa and dP go to the two add tables, and
// kdp goes to the head row's Kdp.
TEST_F(SampleWriting, LowVoltageLoadsAndResultsKeepBothPartsOfARow)
{
    const qint32 fresh = EnsureSampleDate(RefData().SQLConnection, NewDate(0, 17));
    all.AddSampleDate(NewDate(fresh, 17));
    TLVFider& lv = *all.NewLVFider();
    lv.GUID = lvKey;
    auto node = std::make_unique<TLVNode>();
    node->GUID = lvNodeKey;
    auto load = std::make_unique<TLVPLoadClass>();
    load->SampleIdent = fresh;
    load->SampleType = 1;
    load->P = 3;
    load->Q = 4;
    node->PLoads.InsertItem(std::move(load));
    lv.AddNode(std::move(node));
    lv.Results.UpdatedGuid = true;
    _TResultbyOwner& row = *lv.Results.FindWResult(1, fresh, 0);
    row.AdItem(QStringLiteral("dWa"))->Value = 0.17;
    row.AdItem(QStringLiteral("dP"))->Value = 1.05;
    row.AdItem(QStringLiteral("kdp"))->Value = 1.22; // stored in the column "Kdp"

    WriteLVSamples(RefData().SQLConnection, all, lv);
    WriteLVResults(RefData().SQLConnection, all, lv);

    EXPECT_TRUE(all.ErrList().isEmpty()) << all.ErrList().join('\n').toStdString();
    SqlStatement& l = RefData().SQLConnection.execute(
        QStringLiteral(R"(select "LoadType","Param1","Param2" from "LVPLoads" where "SampleIdent"=%1)").arg(fresh));
    ASSERT_TRUE(l.next());
    EXPECT_EQ(IntValue(l.value(0)), 3);
    EXPECT_DOUBLE_EQ(RealValue(l.value(1)), 3);
    EXPECT_NEAR(RealValue(l.value(2)), 0.6, 1e-9);
    l.finish();
    // Read back as the export reads 0.38 kV results: the row needs both of its parts.
    EXPECT_EQ(Count(QStringLiteral(R"(select count(*) from "LVResults" r join "LVWResultsAdd" w on w."Ident"=r."Ident" )"
                                   R"(join "LVPResultsAdd" p on p."Ident"=r."Ident" where r."SampleIdent"=%1 and p."dP"=1.05 )"
                                   R"(and w."dWa"=0.17 and r."Kdp"=1.22 and r.GUID=%2)").arg(fresh).arg(lvKey)), 1);
}

// The factor is |p|/√(p²+q²): (3,4) and (-3,4) both give 0.6. Whenever p or q is zero the result
// is 1, so even a purely reactive load (0,4) gets 1 rather than 0.
TEST(LoadPowerFactor, IsTheCosineOfTheLoadAngleOrOne)
{
    const struct {
        double p, q, factor;
    } cases[] = {{3, 4, 0.6}, {5, 0, 1}, {0, 4, 1}, {0, 0, 1}, {-3, 4, 0.6}};
    for (const auto& c : cases)
        EXPECT_NEAR(LoadPowerFactor(c.p, c.q), c.factor, 1e-12) << c.p << " " << c.q;
}

} // namespace
