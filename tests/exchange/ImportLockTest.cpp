// One import at a time into a database: an import waits, telling the user so, while another holds the
// target's import lock; it holds the lock itself until its transaction has ended, however it ends; and
// once it has the lock it stores against what the other committed, so the same file imported twice
// brings every feeder, level and reference entry once.
#include "ImportFixture.h"

#include "database/ImportLock.h"

#include <optional>

namespace {

class ImportLockTest : public Import {
protected:
    // Whether another import could take the target's lock right now (one try: the probe gives up when
    // it would wait).
    bool LockIsFree()
    {
        struct Held {};
        try {
            ImportLock probe(target.params(), [] { throw Held{}; });
            return true;
        } catch (const Held&) {
            return false;
        }
    }

    // Every level of the target with its key.
    QStringList Levels()
    {
        return Lines(target.connection(), QStringLiteral(R"(select 'PES', GUID, "Name" from "PES" union all )"
                                                         R"(select 'RES', GUID, "Name" from "RES" union all )"
                                                         R"(select 'C', GUID, "Name" from "Centers" union all )"
                                                         R"(select 'S', GUID, "Name" from "Sections" order by 1, 2)"));
    }

    int Count(const char* table)
    {
        return target.scalar(QStringLiteral(R"(select count(*) from "%1")").arg(QLatin1String(table)));
    }
};

TEST_F(ImportLockTest, AnImportWaitsForTheLockAnotherHoldsAndThenStores)
{
    const QString file = Exported();
    TALLFiders all;
    ReadAndPlace(all, file);
    RefData().SQLConnection.close();

    const QStringList before = TableCounts(target.connection());
    target.connection().close();
    std::optional<ImportLock> other(std::in_place, target.params(), [] { ADD_FAILURE() << "nobody holds the lock yet"; });
    int waits = 0;
    ui.whenStatus = [&](const QString& text) {
        if (text != ImportLockWaitText())
            return;
        ++waits;
        // While it waits, nothing of the import is in the target and it has not even compared yet.
        EXPECT_EQ(TableCounts(target.connection()), before) << "wait " << waits;
        target.connection().close();
        EXPECT_TRUE(ui.comparisonTables.empty());
        if (waits == 2)
            other.reset(); // the other import ends
    };

    // While it stores, the import holds the lock itself.
    int stores = 0;
    ui.whenProgressStarts = [&] {
        if (stores++ > 0)
            return;
        EXPECT_GE(RefData().SQLConnection.transactionIndex(), 0) << "inside the write transaction";
        EXPECT_FALSE(LockIsFree());
    };

    ASSERT_TRUE(WriteBD_2(RefData().SQLConnection, all));
    RefData().SQLConnection.close();

    EXPECT_GT(stores, 0);
    EXPECT_EQ(waits, 2) << "it keeps trying until the lock is let go, and then stops waiting";
    ASSERT_FALSE(ui.statuses.empty());
    EXPECT_EQ(ui.statuses.back(), QString()) << "the waiting text is taken back";
    EXPECT_EQ(Count("Fiders"), source.scalar(QStringLiteral(R"(select count(*) from "Fiders")")));
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(LockIsFree()) << "released after the commit";
}

// However the import ends, the next one finds the lock free; a failure to take it ends the import
// before anything is written.
TEST_F(ImportLockTest, TheLockIsFreeAfterAnImportThatStoredNothing)
{
    const QString file = Exported();
    struct Case {
        const char* name;
        std::function<void(TALLFiders&)> arrange;
        QString told; // the start of the last message
    };
    const std::vector<Case> cases = {
        {"the comparison window cancelled",
         [this](TALLFiders& all) {
             all.SilentMode = false;
             ui.comparisonAnswers.push_back(std::nullopt);
         },
         QString()},
        {"a dry run", [](TALLFiders& all) { all.DryRun = true; },
         QStringLiteral("Пробный импорт: данные не сохранены, база данных осталась прежней.")},
        {"a store that fails", // a new section the target refuses, and a networks enterprise
         [this](TALLFiders&) {
             RefData().SQLConnection.close();
             target.connection().executeOnce(QStringLiteral(R"(alter table "PES" add constraint "NoPES" check ("Name" = ''))"));
             target.connection().close();
         },
         QStringLiteral("Данные не сохранены, база данных осталась прежней: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TALLFiders all;
        ReadAndPlace(all, file);
        c.arrange(all);
        ui.messages.clear();
        EXPECT_FALSE(WriteBD_2(RefData().SQLConnection, all) && !all.DryRun);
        RefData().SQLConnection.close();
        EXPECT_EQ(Count("Fiders"), 0);
        EXPECT_TRUE(LockIsFree());
        if (!c.told.isEmpty()) {
            ASSERT_FALSE(ui.messages.empty());
            EXPECT_TRUE(ui.messages.back().text.startsWith(c.told)) << ui.messages.back().text.toStdString();
        }
    }
}

TEST_F(ImportLockTest, ALockThatCannotBeTakenEndsTheImportWithTheTargetAsItWas)
{
    const QString file = Exported();
    TALLFiders all;
    ReadAndPlace(all, file);
    RefData().SQLConnection.close();
    // A database whose lock table is gone: the lock cannot be had, and waiting would not help.
    target.connection().executeOnce(QStringLiteral(R"(drop table "Locks")"));
    const QStringList before = TableCounts(target.connection());
    target.connection().close();

    EXPECT_FALSE(WriteBD_2(RefData().SQLConnection, all));
    RefData().SQLConnection.close();

    EXPECT_EQ(TableCounts(target.connection()), before);
    EXPECT_TRUE(ui.comparisonTables.empty());
    EXPECT_EQ(ui.beeps, 0);
    ASSERT_FALSE(ui.messages.empty());
    const QString told = ui.messages.back().text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("Данные не сохранены, база данных осталась прежней: "))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Locks"))) << told.toStdString();
}

TEST_F(ImportLockTest, ADatabaseWithoutTheLockRowGetsItFromItsFirstImport)
{
    const QString file = Exported();
    EXPECT_EQ(Count("Locks"), 1) << "a new database carries it";
    target.connection().execute(QStringLiteral(R"(delete from "Locks")"));
    target.connection().close();
    TALLFiders all;
    ReadAndPlace(all, file);

    ASSERT_TRUE(WriteBD_2(RefData().SQLConnection, all));
    RefData().SQLConnection.close();

    EXPECT_EQ(Count("Locks"), 1);
    EXPECT_GT(Count("Fiders"), 0);
    EXPECT_TRUE(LockIsFree());
}

// Two imports of one file placed against the empty target, stored one after the other (as two users
// who opened the import window at the same time): the second finds everything the first committed
// and only adds to it.
TEST_F(ImportLockTest, TheSecondOfTwoImportsPlacedTogetherBringsOnlySamples)
{
    const QString file = Exported();
    TALLFiders first;
    TALLFiders second;
    ReadAndPlace(first, file);
    ReadAndPlace(second, file);
    ASSERT_GT(first.LVFiderCount(), 0) << "the file holds 0.38 kV lines";

    ASSERT_TRUE(WriteBD_2(RefData().SQLConnection, first));
    RefData().SQLConnection.close();
    const QStringList once = TableCounts(target.connection()) + Content(target.connection());
    const int levels = Count("PES") + Count("RES") + Count("Centers") + Count("Sections");
    const int fiders = Count("Fiders");
    const int lines = Count("LVFiders");
    target.connection().close();
    EXPECT_EQ(first.Rechecked.fiders + first.Rechecked.levels + first.Rechecked.lvFiders, 0);

    ui.errorLists.clear();
    ASSERT_TRUE(WriteBD_2(RefData().SQLConnection, second));
    RefData().SQLConnection.close();

    EXPECT_EQ((TableCounts(target.connection()) + Content(target.connection())).join('\n').toStdString(),
              once.join('\n').toStdString());
    EXPECT_EQ(second.Rechecked.levels, levels);
    EXPECT_EQ(second.Rechecked.fiders, fiders);
    EXPECT_EQ(second.Rechecked.lvFiders, lines);
    ASSERT_EQ(ui.errorLists.size(), 1u);
    const QStringList& listed = ui.errorLists[0].lines;
    for (int i = 0; i < second.CountFiders(); ++i) {
        const QString line = QStringLiteral("Фидер «%1» уже есть в базе: записаны только его замеры и результаты").arg(second.Fider(i)->Name);
        EXPECT_TRUE(listed.contains(line)) << line.toStdString();
    }
}

// The levels another import made meanwhile are taken, not made twice, also for a feeder that is new:
// it goes below the level the target has.
TEST_F(ImportLockTest, ANewFeederGoesBelowTheLevelsAnotherImportMadeMeanwhile)
{
    const QString file = Exported();
    TALLFiders first;
    TALLFiders second;
    ReadAndPlace(first, file);
    ReadAndPlace(second, file);
    ASSERT_TRUE(WriteBD_2(RefData().SQLConnection, first));
    RefData().SQLConnection.close();
    // One feeder of the first import is deleted again: only the second brings it.
    const QString gone = first.Fider(0)->Name;
    const QString path = QStringLiteral(
        R"(select p."Name", r."Name", c."Name", s."Name" from "Fiders" f join "Sections" s on s.GUID=f."OwnerGUID" )"
        R"(join "Centers" c on c.GUID=s."OwnerGUID" join "RES" r on r.GUID=c."OwnerGUID" join "PES" p on p.GUID=r."OwnerGUID" where f."Name"=?)");
    const auto pathOf = [&] {
        SqlStatement& s = target.connection().execute(path, {QVariant(gone)});
        QStringList names;
        while (s.next())
            for (int i = 0; i < 4; ++i)
                names << s.value(i).toString();
        s.finish();
        return names;
    };
    const QStringList placed = pathOf();
    ASSERT_EQ(placed.size(), 4);
    target.connection().execute(QStringLiteral(R"(delete from "Fiders" where "Name"=?)"), {QVariant(gone)});
    const QStringList levels = Levels();
    const int fiders = Count("Fiders");
    target.connection().close();

    ASSERT_TRUE(WriteBD_2(RefData().SQLConnection, second));
    RefData().SQLConnection.close();

    EXPECT_EQ(Levels(), levels);
    EXPECT_EQ(Count("Fiders"), fiders + 1);
    EXPECT_EQ(pathOf(), placed);
    EXPECT_EQ(second.Rechecked.fiders, fiders);
}

} // namespace
