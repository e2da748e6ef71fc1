// Placing a file's objects in the target as drops in the import window do: the level rule, copies of
// whole subtrees with their owner records and path texts, a feeder whose name its section has, the
// voltage check, objects placed twice, and placement by the links of an earlier import.
#include "ImportFixture.h"

namespace {

class Placement : public Import {
protected:
    static FileObject* FirstOf(std::vector<std::unique_ptr<FileObject>>& level, int wanted)
    {
        for (auto& object : level) {
            if (object->level == wanted)
                return object.get();
            if (FileObject* found = FirstOf(object->children, wanted))
                return found;
        }
        return nullptr;
    }
    static int SelectedFiders(const TALLFiders& all)
    {
        int n = 0;
        for (int i = 0; i < all.CountFiders(); ++i)
            n += all.Fider(i)->selected ? 1 : 0;
        return n;
    }
    bool Shown(const QString& text) const
    {
        for (const auto& message : ui.messages)
            if (message.text == text)
                return true;
        return false;
    }
    // The demo file imported whole into the target (`links` receives the identifier map), then read
    // again into `again` for a second placement; the file's path.
    QString ImportedThenReadAgain(TGUIDEx& links, TALLFiders& again)
    {
        const QString file = Exported();
        {
            TALLFiders first;
            ReadAndPlace(first, file);
            EXPECT_TRUE(WriteBD_2(first));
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
    ImportPlacement plan(all);
    ASSERT_EQ(plan.TargetRoots().size(), 1u);
    TargetObject& company = *plan.TargetRoots().front();
    FileObject& fileCompany = *plan.FileRoots().front();
    FileObject* branch = FirstOf(plan.FileRoots(), kLevelBranch);
    FileObject* fider = FirstOf(plan.FileRoots(), kLevelFider);
    ASSERT_TRUE(branch && fider);

    // Only one level down: not a company onto a company, not a feeder onto a company.
    for (FileObject* wrong : {&fileCompany, fider}) {
        ui.messages.clear();
        EXPECT_EQ(plan.DropOn(*wrong, company), ImportPlacement::Drop::WrongLevel);
        EXPECT_TRUE(Shown(QStringLiteral("Ошибка в выборе уровня")));
    }
    EXPECT_EQ(SelectedFiders(all), 0);

    EXPECT_EQ(plan.DropOn(*branch, company), ImportPlacement::Drop::Copied);
    EXPECT_TRUE(fider->fider->selected);
    EXPECT_TRUE(fider->fider->NewOwnerIsNew);
    EXPECT_EQ(fider->fider->NewOwnerGUID, fider->fider->OwnerGUID);
    EXPECT_TRUE(fider->fider->strOwners.startsWith(QStringLiteral("Будет добавлен к  /") + fider->parent->caption))
        << fider->fider->strOwners.toStdString();
    EXPECT_TRUE(fider->fider->strOwners.endsWith(QStringLiteral("/Целевая компания"))) << fider->fider->strOwners.toStdString();
    // The write table: the company as it exists, each new level under its parent's key in the file.
    int newLevels = 0;
    for (int i = 0; i < all.CountOwnersWrite(); ++i) {
        const TOwnerItem& record = *all.OwnerWrite(i);
        if (record.Lvl == kLevelCompany) {
            EXPECT_FALSE(record.isNewGuid);
            EXPECT_EQ(record.GUID, company.guid);
            continue;
        }
        ++newLevels;
        EXPECT_TRUE(record.isNewGuid);
        EXPECT_EQ(record.isNewOwner, record.Lvl > kLevelBranch);
        int row = -1;
        EXPECT_EQ(record.OwnerGUID, record.Lvl == kLevelBranch ? company.guid : all.FindOwnerRecord(record.GUID, row, true)->OwnerGUID);
    }
    EXPECT_GE(newLevels, 4);

    const int records = all.CountOwnersWrite();
    const size_t copies = company.children.size();
    EXPECT_EQ(plan.DropOn(*branch, company), ImportPlacement::Drop::AlreadyPlaced);
    EXPECT_EQ(all.CountOwnersWrite(), records);
    EXPECT_EQ(company.children.size(), copies);

    // Whatever another branch holds is not placed, and is listed.
    const QStringList skipped = plan.Skipped();
    EXPECT_EQ(skipped.size(), all.CountFiders() - SelectedFiders(all) + [&] {
        int lines = 0;
        for (int i = 0; i < all.LVFiderCount(); ++i)
            lines += all.LVFider(i)->selected ? 0 : 1;
        return lines;
    }()) << skipped.join('\n').toStdString();
}

TEST_F(Placement, OntoAnImportedNetworkFeedersFindTheirNamesakesAndTheVoltageIsChecked)
{
    TGUIDEx links;
    TALLFiders all;
    const QString file = ImportedThenReadAgain(links, all);
    ImportPlacement plan(all);
    FileObject* section = FirstOf(plan.FileRoots(), kLevelSection);
    ASSERT_TRUE(section);
    ASSERT_GE(section->children.size(), 1u);
    FileObject& first = *section->children.front();
    TargetObject* existing = plan.FindTarget(links.FindMOX(first.guid()));
    ASSERT_TRUE(existing);
    ASSERT_EQ(existing->level, kLevelFider);
    TargetObject& targetSection = *existing->parent;

    // A feeder dropped on a section that has one of its name only brings samples and results there.
    EXPECT_EQ(plan.DropOn(first, targetSection), ImportPlacement::Drop::SamplesOnly);
    EXPECT_TRUE(first.fider->SamplesOnly);
    EXPECT_EQ(first.fider->SampleGUID, existing->guid);
    EXPECT_TRUE(existing->matched);

    // The section dropped on its centre is copied without the feeder taken already.
    TargetObject& centre = *targetSection.parent;
    EXPECT_EQ(plan.DropOn(*section, centre), ImportPlacement::Drop::Copied);
    TargetObject& copy = *centre.children.back();
    EXPECT_EQ(copy.copy, section);
    EXPECT_EQ(copy.children.size(), section->children.size() - 1);
    for (auto& child : copy.children)
        EXPECT_NE(child->copy, &first);

    // A feeder of another voltage than the section is refused.
    RefData().SQLConnection.close();
    target.connection().execute(QStringLiteral(R"(update "Sections" set "Unom"=35 where GUID=?)"), {QVariant(targetSection.guid)});
    target.connection().execute(QStringLiteral(R"(update "Fiders" set "Name"="Name"||' (прежний)' where "OwnerGUID"=?)"),
                                {QVariant(targetSection.guid)});
    target.connection().close();
    TALLFiders other;
    ReadForImport(other, file);
    ImportPlacement again(other);
    FileObject* fider = FirstOf(again.FileRoots(), kLevelFider);
    TargetObject* onSection = again.FindTarget(targetSection.guid);
    ASSERT_TRUE(fider && onSection);
    ui.messages.clear();
    EXPECT_EQ(again.DropOn(*fider, *onSection), ImportPlacement::Drop::VoltageMismatch);
    EXPECT_TRUE(Shown(QStringLiteral("Несоответствие Uном !")));
    EXPECT_FALSE(fider->fider->selected);
    EXPECT_TRUE(again.Skipped().contains(QStringLiteral("Фидер «%1»: Несоответствие Uном !").arg(fider->caption)));
}

TEST_F(Placement, TheLinksOfAnEarlierImportPlaceEveryFeederItCreated)
{
    TGUIDEx links;
    TALLFiders all;
    ImportedThenReadAgain(links, all);
    all.GUIDEx = links;
    ImportPlacement plan(all);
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
    ImportPlacement plan(all);
    EXPECT_THROW(plan.PlaceByNames(), std::runtime_error);
}

} // namespace
