// Placing a file's objects in the target as drops in the import window do: the level rule, copies of
// whole subtrees with their owner records and path texts, a feeder whose name its section has, the
// voltage check, objects placed twice, and placement by the links of an earlier import.
#include "exchange/ImportFixture.h"

#include <array>

namespace {

class Placement : public Import {
protected:
    // The first node of a level in the file tree, in tree order, the tree opened on the way.
    static TExchangeTreeNode* FirstOf(TExchangeFileTree& tree, int level)
    {
        tree.ExpandAll();
        for (TTreeNode* node : tree.AllNodes())
            if (node->Level() == level)
                return static_cast<TExchangeTreeNode*>(node);
        return nullptr;
    }
    static TmoxTreeNode& Parent(TTreeNode& node) { return static_cast<TmoxTreeNode&>(*node.Parent()); }
    static TmoxTreeNode& Last(TTreeNode& node) { return static_cast<TmoxTreeNode&>(*node.Item(node.Count() - 1)); }
    static int SelectedFiders(const TALLFiders& all)
    {
        int n = 0;
        for (int i = 0; i < all.CountFiders(); ++i)
            n += all.Fider(i)->selected ? 1 : 0;
        return n;
    }
    // The demo file imported whole into the target (`links` receives the identifier map), then read
    // again into `again` for a second placement; the file's path.
    QString ImportedThenReadAgain(TGUIDEx& links, TALLFiders& again)
    {
        const QString file = Exported();
        {
            TALLFiders first;
            ReadAndPlace(first, file);
            EXPECT_TRUE(WriteBD_2(RefData().SQLConnection, first));
            links = first.GUIDEx;
        }
        RefData().SQLConnection.close();
        ReadForImport(again, file);
        return file;
    }
};

TEST_F(Placement, ABranchDroppedOnACompanyCopiesEverythingBelowItOnce)
{
    const QString file = Exported();
    TALLFiders all;
    ReadForImport(all, file);
    ImportPlacement plan(all, RefData().SQLConnection);
    ASSERT_EQ(plan.DatabaseTree().Count(), 1);
    auto& company = static_cast<TmoxTreeNode&>(*plan.DatabaseTree().Item(0));
    auto& fileCompany = static_cast<TExchangeTreeNode&>(*plan.FileTree().Item(0));
    TExchangeTreeNode* branch = FirstOf(plan.FileTree(), kLevelBranch);
    TExchangeTreeNode* fider = FirstOf(plan.FileTree(), kLevelFider);
    ASSERT_TRUE(branch && fider);

    // Only one level down: not a company onto a company, not a feeder onto a company. The drop says
    // what the person is to be told and shows nothing itself.
    for (TExchangeTreeNode* wrong : {&fileCompany, fider}) {
        const ImportPlacement::TDropResult result = plan.DropOn(*wrong, company);
        EXPECT_EQ(result.kind, ImportPlacement::Drop::WrongLevel);
        EXPECT_EQ(result.message, QStringLiteral("Ошибка в выборе уровня"));
    }
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(SelectedFiders(all), 0);
    EXPECT_FALSE(plan.AnyPlaced());

    EXPECT_EQ(plan.DropOn(*branch, company).kind, ImportPlacement::Drop::Copied);
    EXPECT_EQ(ui.beeps, 0);
    EXPECT_TRUE(plan.IsPlaced(*branch) && plan.IsPlaced(*fider));
    EXPECT_TRUE(fider->Fider()->selected);
    EXPECT_TRUE(fider->Fider()->NewOwnerIsNew);
    EXPECT_EQ(fider->Fider()->NewOwnerGUID, fider->Fider()->OwnerGUID);
    EXPECT_TRUE(fider->Fider()->strOwners.startsWith(QStringLiteral("Будет добавлен к  /") + fider->Parent()->Text()))
        << fider->Fider()->strOwners.toStdString();
    EXPECT_TRUE(fider->Fider()->strOwners.endsWith(QStringLiteral("/Целевая компания"))) << fider->Fider()->strOwners.toStdString();
    // The copies in the database tree: the branch below the company, each standing for its file node
    // and drawn as taking part.
    TmoxTreeNode& branchCopy = Last(company);
    EXPECT_TRUE(branchCopy.Added());
    EXPECT_EQ(branchCopy.FileNode(), branch);
    EXPECT_EQ(branchCopy.Level(), kLevelBranch);
    EXPECT_TRUE(plan.TakesPart(branchCopy));
    EXPECT_FALSE(plan.TakesPart(company));
    // The write table: the company as it exists, each new level under its parent's key in the file.
    int newLevels = 0;
    for (int i = 0; i < all.CountOwnersWrite(); ++i) {
        const TOwnerItem& record = *all.OwnerWrite(i);
        if (record.Lvl == kLevelCompany) {
            EXPECT_FALSE(record.isNewGuid);
            EXPECT_EQ(record.GUID, company.GUID());
            continue;
        }
        ++newLevels;
        EXPECT_TRUE(record.isNewGuid);
        EXPECT_EQ(record.isNewOwner, record.Lvl > kLevelBranch);
        int row = -1;
        EXPECT_EQ(record.OwnerGUID, record.Lvl == kLevelBranch ? company.GUID() : all.FindOwnerRecord(record.GUID, row, true)->OwnerGUID);
        if (record.Lvl == kLevelSection) {
            EXPECT_FALSE(record.Name.contains(QLatin1Char('['))) << record.Name.toStdString();
        }
    }
    EXPECT_GE(newLevels, 4);

    const int records = all.CountOwnersWrite();
    const int copies = company.Count();
    EXPECT_EQ(plan.DropOn(*branch, company).kind, ImportPlacement::Drop::AlreadyPlaced);
    EXPECT_EQ(all.CountOwnersWrite(), records);
    EXPECT_EQ(company.Count(), copies);

    // Whatever another branch holds is not placed: counted, and not listed among the refusals.
    const TNotPlaced notPlaced = plan.NotPlaced();
    EXPECT_EQ(notPlaced.fiders, all.CountFiders() - SelectedFiders(all));
    EXPECT_EQ(notPlaced.lvFiders, [&] {
        int lines = 0;
        for (int i = 0; i < all.LVFiderCount(); ++i)
            lines += all.LVFider(i)->selected ? 0 : 1;
        return lines;
    }());
    EXPECT_EQ(plan.Skipped(), QStringList());
}

TEST_F(Placement, OntoAnImportedNetworkFeedersFindTheirNamesakesAndTheVoltageIsChecked)
{
    TGUIDEx links;
    TALLFiders all;
    const QString file = ImportedThenReadAgain(links, all);
    ImportPlacement plan(all, RefData().SQLConnection);
    TExchangeTreeNode* section = FirstOf(plan.FileTree(), kLevelSection);
    ASSERT_TRUE(section);
    plan.FileTree().CanExpand(section);
    ASSERT_GE(section->Count(), 1);
    auto& first = static_cast<TExchangeTreeNode&>(*section->FirstChild());
    TmoxTreeNode* existing = plan.FindTarget(links.FindMOX(first.Key()));
    ASSERT_TRUE(existing);
    ASSERT_EQ(existing->Level(), kLevelFider);
    TmoxTreeNode& targetSection = Parent(*existing);

    // A feeder dropped on a section that has one of its name only brings samples and results there.
    EXPECT_EQ(plan.DropOn(first, targetSection).kind, ImportPlacement::Drop::SamplesOnly);
    EXPECT_TRUE(first.Fider()->SamplesOnly);
    EXPECT_EQ(first.Fider()->SampleGUID, existing->GUID());
    EXPECT_TRUE(plan.TakesPart(*existing));
    EXPECT_TRUE(plan.IsPlaced(first));

    // The section dropped on its centre is copied without the feeder taken already.
    TmoxTreeNode& centre = Parent(targetSection);
    EXPECT_EQ(plan.DropOn(*section, centre).kind, ImportPlacement::Drop::Copied);
    TmoxTreeNode& copy = Last(centre);
    EXPECT_EQ(copy.FileNode(), section);
    EXPECT_EQ(copy.Count(), section->Count() - 1);
    for (int i = 0; i < copy.Count(); ++i)
        EXPECT_NE(static_cast<TmoxTreeNode*>(copy.Item(i))->FileNode(), &first);

    // A feeder of another voltage than the section is refused.
    RefData().SQLConnection.close();
    const qint32 sectionKey = targetSection.GUID();
    target.connection().execute(QStringLiteral(R"(update "Sections" set "Unom"=35 where GUID=?)"), {QVariant(sectionKey)});
    target.connection().execute(QStringLiteral(R"(update "Fiders" set "Name"="Name"||' (прежний)' where "OwnerGUID"=?)"),
                                {QVariant(sectionKey)});
    target.connection().close();
    TALLFiders other;
    ReadForImport(other, file);
    ImportPlacement again(other, RefData().SQLConnection);
    TExchangeTreeNode* fider = FirstOf(again.FileTree(), kLevelFider);
    TmoxTreeNode* onSection = again.FindTarget(sectionKey);
    ASSERT_TRUE(fider && onSection);
    const ImportPlacement::TDropResult refused = again.DropOn(*fider, *onSection);
    EXPECT_EQ(refused.kind, ImportPlacement::Drop::VoltageMismatch);
    EXPECT_EQ(refused.message, QStringLiteral("Несоответствие Uном !"));
    EXPECT_FALSE(fider->Fider()->selected);
    EXPECT_FALSE(again.IsPlaced(*fider));
    EXPECT_TRUE(again.Skipped().contains(QStringLiteral("Фидер «%1»: Несоответствие Uном !").arg(fider->Text())));
}

// A new section takes the voltage of the first feeder placed into it: a feeder of another voltage that
// comes with the copied levels stays behind and is named, and what is stored holds one voltage.
TEST_F(Placement, AFeederOfAnotherVoltageStaysOutOfTheNewSectionItsFirstFeederGaveItsVoltage)
{
    const QString file = Exported();
    ImportedRows rows(target.connection());
    rows.Choose(QStringLiteral("AOEnergo"), company);
    target.connection().close();
    TALLFiders all;
    ReadForImport(all, file);
    ChooseCompared(rows, all);
    ImportPlacement plan(all, RefData().SQLConnection);
    TExchangeTreeNode* section = FirstOf(plan.FileTree(), kLevelSection);
    ASSERT_TRUE(section && section->Count() >= 2);
    auto& odd = static_cast<TExchangeTreeNode&>(*section->Item(section->Count() - 1));
    ASSERT_EQ(odd.Fider()->Unom, 10);
    odd.Fider()->Unom = 6;

    plan.PlaceByNames();
    EXPECT_FALSE(odd.Fider()->selected);
    EXPECT_TRUE(plan.Skipped().contains(QStringLiteral("Фидер «%1»: Несоответствие Uном !").arg(odd.Text())))
        << plan.Skipped().join('\n').toStdString();
    // Dropped again onto the new section's copy, it is refused as well.
    TmoxTreeNode* copy = nullptr;
    for (TTreeNode* node : plan.DatabaseTree().AllNodes())
        if (node->Level() == kLevelSection && static_cast<TmoxTreeNode*>(node)->FileNode() == section)
            copy = static_cast<TmoxTreeNode*>(node);
    ASSERT_TRUE(copy);
    EXPECT_EQ(plan.DropOn(odd, *copy).kind, ImportPlacement::Drop::VoltageMismatch);

    ASSERT_TRUE(WriteBD_2(RefData().SQLConnection, all));
    RefData().SQLConnection.close();
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "Fiders")")), all.CountFiders() - 1);
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "Fiders" where "Name"=?)"), {QVariant(odd.Text())}), 0);
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "Sections" where "Unom"<>10)")), 0);
    const QStringList faults = rows.Faults(target.connection());
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The section's own feeders are read before the drop, however the section was opened: a feeder whose
// name is there is matched, never stored a second time.
TEST_F(Placement, AFeederDroppedOnASectionNeverOpenedFindsItsNamesake)
{
    TGUIDEx links;
    TALLFiders all;
    ImportedThenReadAgain(links, all);
    ImportPlacement plan(all, RefData().SQLConnection);
    TExchangeTreeNode* fider = FirstOf(plan.FileTree(), kLevelFider);
    ASSERT_TRUE(fider);
    // The section found by its key alone: its feeders are not read yet.
    const qint32 sectionKey = target.scalar(QStringLiteral(R"(select "OwnerGUID" from "Fiders" where GUID=?)"),
                                            {QVariant(links.FindMOX(fider->Key()))});
    target.connection().close();
    TmoxTreeNode* section = plan.FindTarget(sectionKey);
    ASSERT_TRUE(section);
    ASSERT_TRUE(section->HasPlaceholder());
    EXPECT_EQ(plan.DropOn(*fider, *section).kind, ImportPlacement::Drop::SamplesOnly);
    EXPECT_FALSE(section->HasPlaceholder());
    EXPECT_GT(section->Count(), 0);
}

TEST_F(Placement, RemovingAnImportedSectionTakesBackItsFeedersLinesAndTheLevelsLeftEmpty)
{
    const QString file = Exported();
    TALLFiders all;
    ReadForImport(all, file);
    ImportPlacement plan(all, RefData().SQLConnection);
    auto& company = static_cast<TmoxTreeNode&>(*plan.DatabaseTree().Item(0));
    EXPECT_FALSE(plan.Remove(company)); // takes no part
    TExchangeTreeNode* branch = FirstOf(plan.FileTree(), kLevelBranch);
    ASSERT_EQ(plan.DropOn(*branch, company).kind, ImportPlacement::Drop::Copied);

    // The first copied section, alone in its copied centre once its sisters are removed.
    TmoxTreeNode* section = nullptr;
    for (TTreeNode* node : plan.DatabaseTree().AllNodes())
        if (node->Level() == kLevelSection && !section)
            section = static_cast<TmoxTreeNode*>(node);
    ASSERT_TRUE(section);
    TmoxTreeNode& centre = Parent(*section);
    while (centre.Count() > 1)
        ASSERT_TRUE(plan.Remove(Last(centre)));
    ASSERT_EQ(centre.Item(0), section);
    auto* fileSection = static_cast<TExchangeTreeNode*>(section->FileNode());
    auto* fileCentre = static_cast<TExchangeTreeNode*>(centre.FileNode());
    std::vector<TFiderClass*> fiders;
    std::vector<TLVFider*> lines;
    for (TTreeNode* node : plan.FileTree().AllNodes()) {
        const auto* n = static_cast<TExchangeTreeNode*>(node);
        for (const TTreeNode* up = node; up; up = up->Parent())
            if (up == fileSection) {
                if (n->Fider())
                    fiders.push_back(n->Fider());
                if (n->Line())
                    lines.push_back(n->Line());
            }
    }
    ASSERT_GE(fiders.size(), 2u);
    const auto recordOf = [&](const TExchangeTreeNode& n) {
        for (int i = 0; i < all.CountOwnersWrite(); ++i)
            if (all.OwnerWrite(i)->isNewGuid && all.OwnerWrite(i)->GUID == n.Key())
                return true;
        return false;
    };
    ASSERT_TRUE(recordOf(*fileSection) && recordOf(*fileCentre));

    const int companiesBefore = plan.DatabaseTree().Count();
    EXPECT_TRUE(plan.Remove(*section));
    for (TFiderClass* f : fiders) {
        EXPECT_FALSE(f->selected);
        EXPECT_EQ(f->NewOwnerGUID, -1);
    }
    for (TLVFider* line : lines)
        EXPECT_FALSE(line->selected);
    EXPECT_FALSE(recordOf(*fileSection));
    EXPECT_FALSE(recordOf(*fileCentre));
    EXPECT_FALSE(plan.IsPlaced(*fileSection) || plan.IsPlaced(*fileCentre));
    for (TTreeNode* node : plan.DatabaseTree().AllNodes()) {
        const auto* n = static_cast<TmoxTreeNode*>(node);
        EXPECT_TRUE(n->FileNode() != fileSection && n->FileNode() != fileCentre);
    }
    EXPECT_EQ(plan.DatabaseTree().Count(), companiesBefore); // the existing company stays
    // What was taken back can be placed again: the highest level removed, onto the copy that stayed.
    const auto copyOf = [&](const TTreeNode* fileNode) -> TmoxTreeNode* {
        for (TTreeNode* node : plan.DatabaseTree().AllNodes())
            if (static_cast<TmoxTreeNode*>(node)->FileNode() == fileNode)
                return static_cast<TmoxTreeNode*>(node);
        return nullptr;
    };
    TTreeNode* removed = fileCentre;
    while (removed->Level() > kLevelBranch && !copyOf(removed->Parent()))
        removed = removed->Parent();
    TmoxTreeNode& onto = removed->Level() == kLevelBranch ? company : *copyOf(removed->Parent());
    EXPECT_EQ(plan.DropOn(static_cast<TExchangeTreeNode&>(*removed), onto).kind, ImportPlacement::Drop::Copied);
    for (TFiderClass* f : fiders)
        EXPECT_TRUE(f->selected);
}

TEST_F(Placement, RemovingAMatchedFeederFreesTheFileFeederAndKeepsTheDatabaseOne)
{
    TGUIDEx links;
    TALLFiders all;
    ImportedThenReadAgain(links, all);
    ImportPlacement plan(all, RefData().SQLConnection);
    TExchangeTreeNode* fider = FirstOf(plan.FileTree(), kLevelFider);
    ASSERT_TRUE(fider);
    TmoxTreeNode* existing = plan.FindTarget(links.FindMOX(fider->Key()));
    ASSERT_TRUE(existing);
    TmoxTreeNode& section = Parent(*existing);
    ASSERT_EQ(plan.DropOn(*fider, section).kind, ImportPlacement::Drop::SamplesOnly);
    const int feeders = section.Count();

    EXPECT_TRUE(plan.Remove(*existing));
    EXPECT_FALSE(fider->Fider()->selected);
    EXPECT_FALSE(fider->Fider()->SamplesOnly);
    EXPECT_FALSE(plan.TakesPart(*existing));
    EXPECT_FALSE(plan.IsPlaced(*fider));
    EXPECT_EQ(section.Count(), feeders);
    EXPECT_EQ(plan.DropOn(*fider, section).kind, ImportPlacement::Drop::SamplesOnly);
}

TEST_F(Placement, TheLinksOfAnEarlierImportPlaceEveryFeederItCreated)
{
    TGUIDEx links;
    TALLFiders all;
    ImportedThenReadAgain(links, all);
    all.GUIDEx = links;
    ImportPlacement plan(all, RefData().SQLConnection);
    EXPECT_EQ(plan.PlaceByLinks(), all.CountFiders());
    for (int i = 0; i < all.CountFiders(); ++i)
        EXPECT_TRUE(all.Fider(i)->SamplesOnly && all.Fider(i)->SampleGUID == links.FindMOX(all.Fider(i)->GUID()));
}

TEST_F(Placement, ATargetWithoutACompanyHasNowhereToPlace)
{
    const QString file = Exported();
    target.connection().execute(QStringLiteral(R"(delete from "AOEnergo")"));
    target.connection().close();
    TALLFiders all;
    ReadForImport(all, file);
    ImportPlacement plan(all, RefData().SQLConnection);
    EXPECT_THROW(plan.PlaceByNames(), std::runtime_error);
}

TEST_F(Placement, AutoPlacesFeedersWhoseFeederSectionAndCentreCaptionsTheTargetHasLetterCaseAside)
{
    TGUIDEx links;
    TALLFiders all;
    ImportedThenReadAgain(links, all);
    // One target feeder in other letters, one under another name.
    SqlStatement& names = RefData().SQLConnection.execute(QStringLiteral(R"(select GUID, "Name" from "Fiders" order by GUID)"));
    std::vector<std::pair<qint32, QString>> feeders;
    while (names.next())
        feeders.emplace_back(IntValue(names.value(0)), names.value(1).toString());
    names.finish();
    ASSERT_GE(feeders.size(), 2u);
    RefData().SQLConnection.execute(QStringLiteral(R"(update "Fiders" set "Name"=? where GUID=?)"),
                                    {QVariant(feeders[0].second.toUpper()), QVariant(feeders[0].first)});
    RefData().SQLConnection.execute(QStringLiteral(R"(update "Fiders" set "Name"=? where GUID=?)"),
                                    {QVariant(QStringLiteral("Другой")), QVariant(feeders[1].first)});
    ImportPlacement plan(all, RefData().SQLConnection);
    EXPECT_EQ(plan.AutoMatch(), all.CountFiders() - 1);
    // The matched feeders go to their namesakes' sections: those of exactly the same name bring only
    // samples, the one whose name differs in letter case is copied there beside it.
    for (int i = 0; i < all.CountFiders(); ++i) {
        const TFiderClass& f = *all.Fider(i);
        if (f.Name == feeders[1].second) {
            EXPECT_FALSE(f.selected);
        } else if (f.Name == feeders[0].second) {
            EXPECT_TRUE(f.selected && !f.SamplesOnly) << f.Name.toStdString();
            EXPECT_FALSE(f.NewOwnerIsNew);
        } else {
            EXPECT_TRUE(f.selected && f.SamplesOnly) << f.Name.toStdString();
            EXPECT_EQ(f.SampleGUID, links.FindMOX(f.GUID()));
        }
    }
}

TEST_F(Placement, TransferAllPutsTheFirstFileBranchOnTheFirstCompany)
{
    TALLFiders all;
    ReadForImport(all, Exported());
    ImportPlacement plan(all, RefData().SQLConnection);
    TmoxTreeNode* company = plan.CopyAll();
    ASSERT_TRUE(company);
    EXPECT_EQ(company, plan.DatabaseTree().Item(0));
    ASSERT_GE(company->Count(), 1);
    TTreeNode* branch = FirstOf(plan.FileTree(), kLevelBranch);
    EXPECT_EQ(Last(*company).Text(), branch->Text());
    // The demo network has one branch: every feeder goes.
    EXPECT_EQ(SelectedFiders(all), all.CountFiders());
}

TEST_F(Placement, NodesAreDrawnAsWhatIsPlacedAndTheInformationSaysWhereAFeederGoes)
{
    TALLFiders all;
    ReadForImport(all, Exported());
    ImportPlacement plan(all, RefData().SQLConnection);
    using Color = ImportPlacement::TPaintColor;
    using Paint = ImportPlacement::TPaint;
    TExchangeTreeNode* branch = FirstOf(plan.FileTree(), kLevelBranch);
    TExchangeTreeNode* fider = FirstOf(plan.FileTree(), kLevelFider);
    TExchangeTreeNode* line = FirstOf(plan.FileTree(), kLevelLVFider);
    auto& company = static_cast<TmoxTreeNode&>(*plan.DatabaseTree().Item(0));
    EXPECT_EQ(plan.FilePaint(*branch), Paint{});
    EXPECT_EQ(plan.FilePaint(*fider), (Paint{false, Color::Red}));
    if (line) {
        EXPECT_EQ(plan.FilePaint(*line), (Paint{false, Color::Red}));
    }
    EXPECT_EQ(plan.Information(fider)[2], QStringLiteral("Не будет добавлен"));
    EXPECT_EQ(plan.Information(branch), (std::array<QString, 3>{}));

    ASSERT_TRUE(plan.DropOn(*branch, company).Placed());
    EXPECT_EQ(plan.FilePaint(*branch), (Paint{true, Color::Green}));
    EXPECT_EQ(plan.FilePaint(*fider), (Paint{true, Color::Green}));
    if (line) {
        EXPECT_EQ(plan.FilePaint(*line), (Paint{true, Color::Red}));
    }
    EXPECT_EQ(plan.DatabasePaint(Last(company)), (Paint{true, Color::Green}));
    EXPECT_EQ(plan.DatabasePaint(company), Paint{});
    const auto information = plan.Information(fider);
    EXPECT_EQ(information[0], QStringLiteral("Фидер: %1 (%2 кВ)").arg(fider->Text(), FloatToText(fider->Fider()->Unom)));
    EXPECT_EQ(information[1], QStringLiteral("Импортированные данные: "));
    EXPECT_EQ(information[2], fider->Fider()->strOwners);
    EXPECT_TRUE(information[2].startsWith(QStringLiteral("Будет добавлен к  /")));

    // One feeder's copy taken back: the levels above it still hold a feeder not placed, drawn blue.
    plan.DatabaseTree().ExpandAll();
    TTreeNode* copy = nullptr;
    for (TTreeNode* node : plan.DatabaseTree().AllNodes())
        if (node->Level() == kLevelFider && node->Text() == fider->Text())
            copy = node;
    ASSERT_TRUE(copy);
    ASSERT_TRUE(plan.Remove(static_cast<TmoxTreeNode&>(*copy)));
    EXPECT_EQ(plan.FilePaint(*fider), (Paint{false, Color::Red}));
    EXPECT_EQ(plan.FilePaint(*branch), (Paint{true, Color::Blue}));
}

} // namespace
