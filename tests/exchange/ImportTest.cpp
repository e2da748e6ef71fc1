// A demo network exported to a file and imported into an empty target: the same feeders, schemes,
// 0.38 kV lines, samples and results, every key pointing at a row of the target; a second import of
// the same file only adds what is new; and an import that fails half-way leaves the target as it was.
#include "ImportFixture.h"

#include "workflow/ImportRun.h"

namespace {

TEST_F(Import, TheDemoNetworkArrivesWholeWithEveryKeyPointingAtATargetRow)
{
    const QString file = Exported();
    // The snapshot of the target is taken before the import. The rows the import may point at are
    // then chosen: the company here, and the compared reference rows after reading.
    ImportedRows rows(target.connection());
    rows.Choose(QStringLiteral("AOEnergo"), company);
    // Closed so that during the import the target is open only through RefData's connection.
    target.connection().close();
    TALLFiders all;
    ReadForImport(all, file);
    ChooseCompared(rows, all);
    ImportPlacement(all, RefData().SQLConnection).PlaceByNames();

    ASSERT_TRUE(WriteBD_2(RefData().SQLConnection, all));
    // An empty error list together with one beep marks a run that stored everything.
    EXPECT_TRUE(all.ErrList().isEmpty()) << all.ErrList().join('\n').toStdString();
    EXPECT_EQ(ui.beeps, 1);
    RefData().SQLConnection.close();
    const QStringList faults = rows.Faults(target.connection());
    // Faults, taken after the write, must list nothing: each stored key names a chosen or newly
    // written target row.
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();

    const QStringList expected = Content(source.connection());
    const QStringList stored = Content(target.connection());
    // More than ten lines shows the source produced content worth comparing; equal text then means
    // equal names and counts, not keys.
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
    // Each query counts rows whose reference finds no target row. Null references and a Provod or
    // ProvodPhase of zero or below are not checked, and a line's Provod may name a SwitchGR row
    // instead. The last query requires a Coors row for every node.
    for (const QString& sql : dangling)
        EXPECT_EQ(target.scalar(sql), 0) << sql.toStdString();
    // ExLines are compared by count because Content does not list them.
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "ExLines")")),
              source.scalar(QStringLiteral(R"(select count(*) from "ExLines")")));
}

TEST_F(Import, ASecondImportOfTheSameFileTakesEveryFeederAsSamplesOnlyAndAddsNoRows)
{
    const QString file = Exported();
    // links keeps the first import's node links after first goes out of scope at the closing
    // brace.
    TGUIDEx links;
    {
        TALLFiders first;
        ReadAndPlace(first, file);
        ASSERT_TRUE(WriteBD_2(RefData().SQLConnection, first));
        links = first.GUIDEx;
    }
    RefData().SQLConnection.close();
    // Counted after the first import, so the second must leave every table count unchanged.
    const QStringList before = TableCounts(target.connection());
    // Taken after the first import; the rows the second may reuse are chosen below.
    ImportedRows rows(target.connection());
    target.connection().close();

    TALLFiders second;
    ReadForImport(second, file);
    second.GUIDEx = links; // the node links the first import saved
    ChooseCompared(rows, second);
    ImportPlacement placement(second, RefData().SQLConnection);
    placement.PlaceByNames();
    // PlaceByNames must find every feeder in the target: selected, samples only, with a SampleGUID
    // equal to the key GUIDEx links to its file GUID. That key is chosen so Faults accepts rows
    // that point at it.
    for (int i = 0; i < second.CountFiders(); ++i) {
        const TFiderClass& f = *second.Fider(i);
        EXPECT_TRUE(f.selected && f.SamplesOnly) << f.Name.toStdString();
        EXPECT_EQ(f.SampleGUID, links.FindMOX(f.GUID())) << f.Name.toStdString();
        rows.Choose(QStringLiteral("Fiders"), f.SampleGUID);
    }
    rows.ChooseAll(QStringLiteral("SamplesDates")); // the first import's dates, found by their intervals
    // The lines of feeders that exist are left out, each named with the reason.
    const QStringList skipped = placement.Skipped();
    // One skipped line is expected per 0.38 kV feeder of the file, since every feeder already
    // exists.
    EXPECT_EQ(skipped.size(), second.LVFiderCount());
    for (const QString& line : skipped)
        EXPECT_TRUE(line.contains(QStringLiteral("получает только замеры и результаты"))) << line.toStdString();

    ASSERT_TRUE(WriteBD_2(RefData().SQLConnection, second));
    RefData().SQLConnection.close();
    EXPECT_EQ(TableCounts(target.connection()).join('\n').toStdString(), before.join('\n').toStdString());
    // Every sample was there already: each is listed as refused by the target, none went astray.
    EXPECT_FALSE(second.ErrList().isEmpty());
    // Each error line must be a duplicate-key refusal. A non-empty list shows the samples were
    // offered to the target.
    for (const QString& line : second.ErrList())
        EXPECT_TRUE(line.contains(QStringLiteral("уже есть запись с ключом"))) << line.toStdString();
    EXPECT_TRUE(rows.Faults(target.connection()).isEmpty());
}

// Keys of new levels are the source's and keys of existing ones the target's: the same number may
// stand for both, and a feeder placed into the existing section must stay there.
TEST_F(Import, AFeederPlacedIntoAnExistingSectionStaysThereWhenANewSectionHadTheSameKeyInTheFile)
{
    const QString file = Exported();
    TALLFiders all;
    ReadForImport(all, file);
    ImportPlacement plan(all, RefData().SQLConnection);
    // The file tree is walked down its first branch, with CanExpand called on each node before its
    // first child is taken, until a section is reached.
    TTreeNode* node = plan.FileTree().Item(0);
    while (node->Level() < kLevelSection) {
        plan.FileTree().CanExpand(node);
        node = node->FirstChild();
    }
    auto& section = static_cast<TExchangeTreeNode&>(*node);
    plan.FileTree().CanExpand(&section);
    // At least two feeders are needed: one is dropped alone into the existing section, and the
    // rest travel with their section into the centre.
    ASSERT_GE(section.Count(), 2);
    auto& alone = static_cast<TExchangeTreeNode&>(*section.FirstChild());
    // The target: a centre holding a section whose key is the file section's.
    const qint32 key = section.Key();
    // The keys 900001 to 900003 chain a PES, a RES and a centre below the company. The section
    // under them takes the file section's key, so one number names both an existing section and a
    // new one.
    target.connection().execute(QStringLiteral(R"(insert into "PES" (GUID, "Name", "OwnerGUID") values (900001, 'П', ?))"), {QVariant(company)});
    target.connection().execute(QStringLiteral(R"(insert into "RES" (GUID, "Name", "OwnerGUID") values (900002, 'Р', 900001))"));
    target.connection().execute(QStringLiteral(R"(insert into "Centers" (GUID, "Name", "OwnerGUID") values (900003, 'Ц', 900002))"));
    target.connection().execute(QStringLiteral(R"(insert into "Sections" (GUID, "Name", "OwnerGUID", "Unom") values (?, 'С', 900003, ?))"),
                                {QVariant(key), QVariant(alone.Fider()->Unom)});
    target.connection().close();
    RefData().SQLConnection.close();

    // The snapshot is taken after the new rows exist, and each of them is chosen, so Faults
    // accepts feeders placed below them.
    ImportedRows rows(target.connection());
    rows.Choose(QStringLiteral("AOEnergo"), company).Choose(QStringLiteral("PES"), 900001).Choose(QStringLiteral("RES"), 900002);
    rows.Choose(QStringLiteral("Centers"), 900003).Choose(QStringLiteral("Sections"), key);
    target.connection().close();
    ChooseCompared(rows, all);
    TmoxTreeNode* existing = plan.FindTarget(key);
    ASSERT_TRUE(existing);
    // The lone feeder is dropped on the existing section, and the file section with its remaining
    // feeders on that section's parent centre. Both drops must report Copied.
    ASSERT_EQ(plan.DropOn(alone, *existing).kind, ImportPlacement::Drop::Copied);
    ASSERT_EQ(plan.DropOn(section, static_cast<TmoxTreeNode&>(*existing->Parent())).kind, ImportPlacement::Drop::Copied);
    ASSERT_TRUE(WriteBD_2(RefData().SQLConnection, all));
    RefData().SQLConnection.close();

    // Only the lone feeder may sit under the shared key. The file section's other feeders must
    // arrive under a new section with the file's name in the same centre, not in the existing one.
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "Fiders" where "OwnerGUID"=?)"), {QVariant(key)}), 1);
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "Fiders" f join "Sections" s on s.GUID=f."OwnerGUID" )"
                                           R"(where s."Name"=? and s."OwnerGUID"=900003)"),
                            {QVariant(section.OwnerRecord()->Name)}),
              section.Count() - 1);
    const QStringList faults = rows.Faults(target.connection());
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_F(Import, TheImportWindowDecidesWhatIsStored)
{
    const QString file = Exported();
    const QString fiders = QStringLiteral(R"(select count(*) from "Fiders")");
    {
        TALLFiders all;
        ReadForImport(all, file);
        all.Fider(0)->selected = true; // a choice left from before is forgotten
        // The pushed answer is used for the one window shown. Inside it, the earlier selection
        // must already be cleared and no owners marked for writing.
        ui.mergeAnswers.push_back([](TALLFiders& shown) {
            EXPECT_FALSE(shown.Fider(0)->selected);
            EXPECT_EQ(shown.CountOwnersWrite(), 0);
            ImportPlacement(shown, RefData().SQLConnection).PlaceByNames();
            return false; // closed without OK
        });
        // WriteBD shows the import window before storing, and it returns false when that window is
        // not confirmed.
        EXPECT_FALSE(WriteBD(RefData().SQLConnection, all));
    }
    RefData().SQLConnection.close();
    EXPECT_EQ(target.scalar(fiders), 0);
    target.connection().close();
    {
        TALLFiders all;
        ReadForImport(all, file);
        all.CanWriteBD = false; // the file's reference check failed: no window
        EXPECT_FALSE(WriteBD(RefData().SQLConnection, all));
        // Still one window: with CanWriteBD false, the window is never shown.
        EXPECT_EQ(ui.merges, 1);
    }
    {
        TALLFiders all;
        ReadForImport(all, file);
        ui.mergeAnswers.push_back([](TALLFiders& shown) {
            ImportPlacement(shown, RefData().SQLConnection).PlaceByNames();
            return true;
        });
        EXPECT_TRUE(WriteBD(RefData().SQLConnection, all));
        // StoredRows reports the Fiders rows written, which must equal the file's feeder count.
        EXPECT_EQ(all.StoredRows()[QStringLiteral("Fiders")], all.CountFiders());
    }
    RefData().SQLConnection.close();
    // Only the third case stored feeders, so every feeder in the target comes from it.
    EXPECT_EQ(target.scalar(fiders), 3);
}

TEST_F(Import, AFailureHalfWayLeavesTheTargetAsItWasAndSaysWhy)
{
    const QString file = Exported();
    // The trigger refuses a coordinate row whose X is 777 by raising the named exception.
    target.connection().executeOnce(QStringLiteral(R"(CREATE EXCEPTION "NoMoreCoordinates" 'refused by the test')"));
    target.connection().executeOnce(QStringLiteral(
        "CREATE TRIGGER \"Coors_Refuse\" FOR \"Coors\" BEFORE INSERT AS BEGIN IF (NEW.\"X\" = 777) THEN "
        "EXCEPTION \"NoMoreCoordinates\"; END"));
    // Counted through rdb$database, Firebird's one-row table, so the six counts form a single line
    // to compare afterwards.
    const QStringList before = Lines(target.connection(), QStringLiteral(
        R"(select (select count(*) from "PES"), (select count(*) from "Fiders"), (select count(*) from "Nodes"),)"
        R"( (select count(*) from "Provods"), (select count(*) from "Owners"), (select count(*) from "SamplesDates") from rdb$database)"));
    target.connection().close();
    TALLFiders all;
    ReadAndPlace(all, file);
    TFiderClass& last = *all.Fider(all.CountFiders() - 1);
    // The last node of the last feeder gets that X, so the refusal comes late in the file's order.
    last.NodeAt(last.CountNodes() - 1)->Node().si.X = 777;

    EXPECT_FALSE(WriteBD_2(RefData().SQLConnection, all));
    RefData().SQLConnection.close();

    ASSERT_FALSE(ui.messages.empty());
    // The exception's text must reach the message shown, and the beep that marks a finished import
    // must not sound.
    EXPECT_TRUE(ui.messages.back().text.contains(QStringLiteral("refused by the test"))) << ui.messages.back().text.toStdString();
    EXPECT_EQ(ui.beeps, 0);
    EXPECT_EQ(Lines(target.connection(), QStringLiteral(
                  R"(select (select count(*) from "PES"), (select count(*) from "Fiders"), (select count(*) from "Nodes"),)"
                  R"( (select count(*) from "Provods"), (select count(*) from "Owners"), (select count(*) from "SamplesDates") from rdb$database)")),
              before);
}

} // namespace
