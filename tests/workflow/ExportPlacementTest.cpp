// What the export takes, as drops and removals in the export window make it: copies of database nodes
// with their ancestors, the refusals, the removal with the empty ancestors, the nodes drawn as copied,
// the choices of what goes along, and files saved, opened and begun anew.
#include "workflow/ExportPlacement.h"

#include "exchange/ExchangeFile.h"
#include "support/ExportFixture.h"

#include <cmath>
#include <memory>

#include <algorithm>

namespace {

class ExportPlacementTest : public ExportFixture {
protected:
    std::deque<TACOwner> handMade; // entries of database nodes a test adds by hand (outlive the trees)
    std::unique_ptr<TExportPlacement> placement;

    void SetUp() override
    {
        placement = std::make_unique<TExportPlacement>(RefData().SQLConnection);
        ASSERT_TRUE(placement->OpenDatabase(source.database()));
        placement->DatabaseTree().ExpandAll();
    }
    void TearDown() override
    {
        placement.reset();
        ExportFixture::TearDown();
    }

    TTreeNodes& Db() { return placement->DatabaseTree(); }
    TExportFileTree& File() { return placement->FileTree(); }
    TALLFiders& All() { return placement->Fiders(); }
    TTreeNode* DbFirst(int level, int skip = 0) { return FirstOf(Db(), level, skip); }

    std::vector<TExportPlacement::TCopyResult> Drop(std::vector<TTreeNode*> nodes) { return placement->Drop(nodes); }
    TExportPlacement::Copy DropOne(TTreeNode* node)
    {
        const auto results = Drop({node});
        EXPECT_EQ(results.size(), 1u);
        return results.empty() ? TExportPlacement::Copy::NothingToCopy : results.front().kind;
    }
    // The exchange node standing for a database node.
    TExportTreeNode* CopyOf(const TTreeNode* dbNode) { return placement->CounterpartOf(dbNode->Level(), dbNode->Key()); }
    // The database nodes drawn as copied, as an outline.
    QStringList CopiedOutline()
    {
        QStringList lines;
        for (const TTreeNode* node : Db().AllNodes())
            if (placement->IsCopied(*node))
                lines << QString(node->Depth() * 2, QLatin1Char(' ')) + node->Text();
        return lines;
    }
    // Saves the exchange file from the placement and expects what the command-line export writes for the
    // feeders below `node`; the saved file's path.
    QString ExpectSavedAsTheRoadWrites(TTreeNode& node)
    {
        const QString saved = FilePath(QStringLiteral("saved.xml"));
        const QString road = FilePath(QStringLiteral("road.xml"));
        ui.fileAnswers.push_back(saved);
        EXPECT_TRUE(placement->Save(QString()));
        ExportByRoad(FeedersBelow(node), road);
        EXPECT_EQ(ContentOfFile(saved), ContentOfFile(road));
        return saved;
    }
    bool OnlyHint() { return File().Count() == 1 && static_cast<TExportTreeNode*>(File().Item(0))->IsHint(); }
};

TEST_F(ExportPlacementTest, StartsWithTheHintAloneAndNothingToSave)
{
    ASSERT_EQ(File().Count(), 1);
    EXPECT_TRUE(OnlyHint());
    EXPECT_EQ(File().Item(0)->Text(), QStringLiteral("перетащите объекты для экспорта"));
    EXPECT_FALSE(placement->HasCopies());
    EXPECT_FALSE(placement->CanSave());
    EXPECT_FALSE(placement->CanEditOptions());
    EXPECT_FALSE(placement->Changed());
    EXPECT_EQ(Db().Count(), 1);
    EXPECT_TRUE(CopiedOutline().isEmpty());
}

TEST_F(ExportPlacementTest, ACompanyDroppedIsCopiedWholeAndItsFeedersLoadUnderTheProgressWindow)
{
    TTreeNode* company = Db().Item(0);
    const std::vector<qint32> feeders = FeedersBelow(*company);
    ASSERT_EQ(feeders.size(), 24u);

    const auto results = Drop({company});
    // One result per branch, each copied.
    ASSERT_EQ(results.size(), size_t(company->Count()));
    for (const auto& r : results) {
        EXPECT_EQ(r.kind, TExportPlacement::Copy::Copied);
        EXPECT_TRUE(r.message.isEmpty());
    }
    EXPECT_FALSE(OnlyHint());
    // Every database node holds feeders: the exchange tree is the database tree, node for node, and
    // every database node is drawn as copied.
    EXPECT_EQ(Outline(File()), Outline(Db()));
    EXPECT_EQ(CopiedOutline(), Outline(Db()));
    EXPECT_EQ(All().CountFiders(), 24);
    for (qint32 key : feeders)
        EXPECT_TRUE(All().FindFiderGuid(key)) << key;
    EXPECT_GT(All().LVFiderCount(), 0);
    EXPECT_GT(All().CountOwnersRead(), 0);
    EXPECT_TRUE(placement->CanSave());
    EXPECT_TRUE(placement->Changed());
    // The progress window: opened for the 24 feeders, moved, closed.
    ASSERT_GE(ui.progress.size(), 3u);
    EXPECT_EQ(ui.progress.front(), -25);
    EXPECT_EQ(ui.progress[ui.progress.size() - 2], 24);
    EXPECT_EQ(ui.progress.back(), -1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.beeps, 1); // the drop is over
}

TEST_F(ExportPlacementTest, AFeederBringsItsAncestorsTopDownWithThePicturesOfTheirLevels)
{
    TTreeNode* first = DbFirst(kLevelFider);
    TTreeNode* second = DbFirst(kLevelFider, 1);
    ASSERT_TRUE(first && second && first->Parent() == second->Parent());
    EXPECT_EQ(DropOne(first), TExportPlacement::Copy::Copied);
    EXPECT_TRUE(ui.progress.empty()); // one feeder: no progress window

    QStringList path;
    for (TTreeNode* n = first; n; n = n->Parent())
        path.prepend(QString(n->Depth() * 2, QLatin1Char(' ')) + n->Text());
    EXPECT_EQ(Outline(File()), path);
    EXPECT_EQ(CopiedOutline(), path);
    // Pictures by the level of the parent copy: a root, below a company, branch, district, centre,
    // section.
    const std::vector<int> pictures{48, 50, 52, 54, 69, 56};
    const std::vector<TTreeNode*> copies = File().AllNodes();
    ASSERT_EQ(copies.size(), pictures.size());
    for (size_t i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(copies[i]->ImageIndex(), pictures[i]) << i;
        EXPECT_EQ(copies[i]->SelectedIndex(), pictures[i] + 1) << i;
        EXPECT_EQ(copies[i]->Level(), int(i));
    }
    ASSERT_EQ(All().CountFiders(), 1);
    EXPECT_EQ(All().Fider(0)->GUID(), first->Key());

    // A second feeder of the section joins the section copy: no second set of ancestors.
    EXPECT_EQ(DropOne(second), TExportPlacement::Copy::Copied);
    EXPECT_EQ(File().Count(), 1);
    TTreeNode* section = CopyOf(first->Parent());
    ASSERT_TRUE(section);
    ASSERT_EQ(section->Count(), 2);
    EXPECT_EQ(section->Item(1)->Text(), second->Text());
    EXPECT_EQ(All().CountFiders(), 2);
}

// Refusals leave the trees and the container as they were (the exchange counts as changed).
TEST_F(ExportPlacementTest, TheSameFeederTwiceIsRefusedByItsName)
{
    TTreeNode* feeder = DbFirst(kLevelFider);
    Drop({feeder});
    const QStringList before = Outline(File());
    const int lines = All().LVFiderCount();

    const auto results = Drop({feeder});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].kind, TExportPlacement::Copy::NameExists);
    EXPECT_EQ(results[0].message, QStringLiteral("Элемент с таким именем существует"));
    EXPECT_EQ(Outline(File()), before);
    EXPECT_EQ(All().CountFiders(), 1);
    EXPECT_EQ(All().LVFiderCount(), lines);
    EXPECT_TRUE(ui.messages.empty()); // the core only reports
}

TEST_F(ExportPlacementTest, ExchangeNodesDroppedOntoTheExchangeTreeChangeNothing)
{
    // The hint alone, then a copy: neither is taken as something to copy.
    EXPECT_TRUE(Drop({File().Item(0)}).empty());
    EXPECT_TRUE(OnlyHint());
    EXPECT_FALSE(placement->CanSave());
    TTreeNode* feeder = DbFirst(kLevelFider);
    Drop({feeder});
    const QStringList before = Outline(File());
    EXPECT_TRUE(Drop({CopyOf(feeder), File().Item(0)}).empty());
    EXPECT_EQ(Outline(File()), before);
    EXPECT_EQ(All().CountFiders(), 1);
    EXPECT_EQ(ui.beeps, 1);
}

TEST_F(ExportPlacementTest, TheSameCompanyTwiceMakesASecondEmptyCopyAndRefusesEachBranch)
{
    TTreeNode* company = Db().Item(0);
    Drop({company});
    const QStringList once = Outline(File());

    const auto results = Drop({company});
    ASSERT_EQ(results.size(), size_t(company->Count()));
    for (const auto& r : results) {
        EXPECT_EQ(r.kind, TExportPlacement::Copy::AlreadyCopied);
        EXPECT_EQ(r.message, QStringLiteral("Элемент скопирован"));
    }
    ASSERT_EQ(File().Count(), 2);
    EXPECT_EQ(File().Item(1)->Text(), company->Text());
    EXPECT_EQ(File().Item(1)->Count(), 0);
    EXPECT_EQ(Outline(File()), once + QStringList{company->Text()});
    EXPECT_EQ(All().CountFiders(), 24);

    // Taking the empty copy away keeps what the first copy's feeders need: a file saved afterwards holds
    // all they hold.
    ASSERT_TRUE(placement->Remove(*File().Item(1)));
    EXPECT_EQ(Outline(File()), once);
    EXPECT_EQ(CopiedOutline(), Outline(Db()));
    const QString saved = ExpectSavedAsTheRoadWrites(*company);
    TImportRun read{QString()};
    read.ReadFile(saved, true);
    EXPECT_TRUE(read.Container().ErrList().isEmpty()) << read.Container().ErrList().join('\n').toStdString();
    int companies = 0;
    for (int i = 0; i < read.Container().CountOwnersRead(); ++i)
        companies += read.Container().OwnerRead(i)->Lvl == kLevelCompany ? 1 : 0;
    EXPECT_EQ(companies, 1);
}

TEST_F(ExportPlacementTest, ADistrictWhoseCentresHaveNoFeedersCopiesOnlyItsAncestors)
{
    // The database tree lists owners of feeders only; a district whose centre and section hold no
    // feeder is added to it by hand, below the first branch.
    TTreeNode* branch = DbFirst(kLevelBranch);
    ASSERT_TRUE(branch);
    handMade.push_back({900001, branch->Key(), QStringLiteral("Пустой РЭС"), kLevelDistrict, kNotSet, false});
    TTreeNode* district = Db().Add(branch, std::make_unique<TACTreeNode>(&handMade.back()));
    handMade.push_back({900002, 900001, QStringLiteral("ПС без фидеров"), kLevelCentre, kNotSet, false});
    TTreeNode* centre = Db().Add(district, std::make_unique<TACTreeNode>(&handMade.back()));
    handMade.push_back({900003, 900002, QStringLiteral("1 СШ"), kLevelSection, 10, false});
    Db().Add(centre, std::make_unique<TACTreeNode>(&handMade.back()));

    const auto results = Drop({district});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].kind, TExportPlacement::Copy::NothingToCopy);
    EXPECT_TRUE(results[0].message.isEmpty());
    EXPECT_EQ(Outline(File()), (QStringList{Db().Item(0)->Text(), QStringLiteral("  ") + branch->Text()}));
    EXPECT_EQ(CopiedOutline(), (QStringList{Db().Item(0)->Text(), QStringLiteral("  ") + branch->Text()}));
    EXPECT_FALSE(placement->IsCopied(*district));
    EXPECT_EQ(All().CountFiders(), 0);
    EXPECT_TRUE(placement->CanSave());
}

TEST_F(ExportPlacementTest, AFeederIsRefusedBySectionCopiesHoldingAnotherVoltageAndTakenByEmptyOnes)
{
    // A file of the first section's feeders, as if their voltage had been 35 kV when it was written.
    TTreeNode* section = DbFirst(kLevelSection);
    ASSERT_TRUE(section && section->Count() >= 2);
    TTreeNode* stays = section->Item(section->Count() - 1);
    std::vector<qint32> inFile = FeedersBelow(*section);
    inFile.pop_back();
    const QString file = FilePath(QStringLiteral("35kv.xml"));
    ExportByRoad(inFile, file);
    {
        pugi::xml_document document;
        pugi::xml_node root = LoadExchangeDocument(document, file);
        for (pugi::xml_node fider : root.child("Fiders").children("Fider"))
            fider.child("Unom").text().set("35");
        SaveExchangeDocument(document, file);
    }
    ui.fileAnswers.push_back(file);
    ASSERT_TRUE(placement->OpenFile());
    const QStringList opened = Outline(File());
    ASSERT_TRUE(CopyOf(section));
    EXPECT_EQ(CopyOf(section)->Count(), int(inFile.size()));

    const auto results = Drop({stays});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].kind, TExportPlacement::Copy::VoltageMismatch);
    EXPECT_EQ(results[0].message, QStringLiteral("Несоответствие Uном !"));
    EXPECT_EQ(Outline(File()), opened);
    EXPECT_FALSE(All().FindFiderGuid(stays->Key()));

    // The same feeder onto an empty section copy (made for it) is taken.
    ui.yesNoAnswers.push_back(false); // unsaved changes: not saved
    placement->NewFile();
    EXPECT_EQ(DropOne(stays), TExportPlacement::Copy::Copied);
    ASSERT_TRUE(CopyOf(stays));
    EXPECT_EQ(CopyOf(stays)->Parent(), CopyOf(section));
}

TEST_F(ExportPlacementTest, DeletingTheOnlyFeederOfASectionTakesTheEmptyCopiesAndBringsTheHintBack)
{
    TTreeNode* feeder = DbFirst(kLevelFider);
    Drop({feeder});
    ASSERT_GT(All().LVFiderCount(), 0);
    ASSERT_TRUE(placement->Remove(*CopyOf(feeder)));
    EXPECT_TRUE(OnlyHint());
    EXPECT_TRUE(CopiedOutline().isEmpty());
    EXPECT_FALSE(placement->HasCopies());
    EXPECT_FALSE(placement->CanSave());
    EXPECT_TRUE(placement->Changed());
    EXPECT_EQ(All().CountFiders(), 0);
    EXPECT_EQ(All().LVFiderCount(), 0);
    EXPECT_EQ(All().CountOwnersRead(), 0);
    // The hint cannot be taken away.
    EXPECT_FALSE(placement->Remove(*File().Item(0)));
    EXPECT_TRUE(OnlyHint());
}

TEST_F(ExportPlacementTest, RemovingKeepsWhatTheRestNeedsAndAFeederTakenAgainIsNotDoubled)
{
    TTreeNode* company = Db().Item(0);
    TTreeNode* section = DbFirst(kLevelSection);
    TTreeNode* feeder = section->Item(0);
    Drop({company});
    const QStringList whole = Outline(File());

    // One feeder out: its section stays with the others, only it is drawn plain.
    ASSERT_TRUE(placement->Remove(*CopyOf(feeder)));
    EXPECT_FALSE(placement->IsCopied(*feeder));
    EXPECT_TRUE(placement->IsCopied(*section));
    EXPECT_EQ(CopyOf(section)->Count(), section->Count() - 1);
    EXPECT_EQ(All().CountFiders(), 23);
    EXPECT_TRUE(placement->CanSave());

    // A whole section out: the centre stays for its other section.
    ASSERT_TRUE(placement->Remove(*CopyOf(section)));
    EXPECT_FALSE(placement->IsCopied(*section));
    EXPECT_TRUE(placement->IsCopied(*section->Parent()));
    EXPECT_EQ(All().CountFiders(), 24 - section->Count());

    // The tree holds every feeder once, and a file of it holds what the command line's export of all
    // feeders holds (no 0.38 kV line twice, no owner missing).
    // Both back: the section brings the feeder with it, and the feeder dropped after it is refused by
    // its name.
    EXPECT_EQ(DropOne(section), TExportPlacement::Copy::Copied);
    EXPECT_EQ(DropOne(feeder), TExportPlacement::Copy::NameExists);
    EXPECT_EQ(All().CountFiders(), 24);
    EXPECT_EQ(CopiedOutline(), Outline(Db()));
    ExpectSavedAsTheRoadWrites(*company);
    EXPECT_EQ(whole.size(), Outline(File()).size());
}

TEST_F(ExportPlacementTest, TheVoltageFilterNarrowsTheTreeAndAllBringsEveryFeederBackCopiesStayCopied)
{
    TTreeNode* feeder = DbFirst(kLevelFider);
    const double unom = dynamic_cast<TACTreeNode*>(feeder)->ACOwner()->Unom;
    const QString feederText = feeder->Text();
    Drop({feeder});
    EXPECT_EQ(placement->Voltages(), (std::vector<double>{6, 10}));

    struct Case {
        double filter;
        int feeders;
    };
    for (const Case c : {Case{6, 8}, Case{10, 16}, Case{kNotSet, 24}, Case{35, 0}}) {
        SCOPED_TRACE(c.filter);
        placement->FilterVoltage(c.filter);
        Db().ExpandAll();
        int shown = 0;
        bool copiedShown = false;
        for (TTreeNode* node : Db().AllNodes()) {
            if (node->Level() != kLevelFider)
                continue;
            ++shown;
            const double u = dynamic_cast<TACTreeNode*>(node)->ACOwner()->Unom;
            EXPECT_TRUE(std::isnan(c.filter) || u == c.filter);
            if (node->Text() == feederText && u == unom) {
                copiedShown = true;
                EXPECT_TRUE(placement->IsCopied(*node));
            }
        }
        EXPECT_EQ(shown, c.feeders);
        EXPECT_EQ(copiedShown, std::isnan(c.filter) || c.filter == unom);
    }
    // The list of voltages stays the database's.
    placement->FilterVoltage(kNotSet);
    EXPECT_EQ(placement->Voltages(), (std::vector<double>{6, 10}));
}

TEST_F(ExportPlacementTest, SavingWritesTheIdentifierGivenEvenAnEmptyOneAndReadsBackAsTheCommandLineWrites)
{
    TTreeNode* district = DbFirst(kLevelDistrict);
    Drop({district});
    for (const QString& idbd : {QString(), QStringLiteral("ПС-1 архив")}) {
        SCOPED_TRACE(idbd.toStdString());
        const QString saved = FilePath(QStringLiteral("saved-%1.xml").arg(idbd.size()));
        All().FileXML.clear();
        ui.fileAnswers.push_back(saved);
        Drop({DbFirst(kLevelFider, 20)}); // something changed since the last save
        ASSERT_TRUE(placement->CanSave());
        ASSERT_TRUE(placement->Save(idbd));
        EXPECT_FALSE(placement->Changed());
        EXPECT_FALSE(placement->CanSave());
        TImportRun read{QString()};
        read.ReadFile(saved, true);
        EXPECT_EQ(read.Container().IDBD, idbd);
    }
    const QString road = FilePath(QStringLiteral("road.xml"));
    std::vector<qint32> feeders;
    for (int i = 0; i < All().CountFiders(); ++i)
        feeders.push_back(All().Fider(i)->GUID());
    ExportByRoad(feeders, road);
    EXPECT_EQ(ContentOfFile(FilePath(QStringLiteral("saved-0.xml"))), ContentOfFile(road));

    // A cancelled choice of the file changes nothing.
    All().FileXML.clear();
    Drop({DbFirst(kLevelFider, 21)});
    ui.fileAnswers.push_back(QString());
    EXPECT_FALSE(placement->Save(QString()));
    EXPECT_TRUE(placement->Changed());
    EXPECT_TRUE(placement->CanSave());
}

TEST_F(ExportPlacementTest, TheCheckBoxesChooseWhatGoesAlongAndTheBoxTickedOpensItsOptions)
{
    Drop({DbFirst(kLevelSection)});
    ASSERT_GT(All().CountFiders(), 0);
    ASSERT_GT(All().LVFiderCount(), 0);
    struct Case {
        const char* name;
        bool samplesClicked;
        bool samples, results;
        bool window; // the options window opens
    };
    const Case cases[] = {
        {"samples ticked", true, true, false, true},
        {"results ticked too", false, true, true, true},
        {"samples cleared", true, false, true, false},
        {"results cleared", false, false, false, false},
        {"results ticked alone", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int windows = ui.optionsWindows;
        if (c.window) {
            // The window gives back the options it was opened with: the box's part chosen.
            flOption given = All().Options;
            Include(given, c.samplesClicked ? flSelectedSamples : flSelectedResults);
            ui.optionsAnswers.push_back(ScriptedInteraction::OptionsAnswer{given, {}});
        }
        c.samplesClicked ? placement->ChooseSamples(c.samples, c.results) : placement->ChooseResults(c.samples, c.results);
        EXPECT_EQ(ui.optionsWindows - windows, c.window ? 1 : 0);
        EXPECT_EQ(placement->CanEditOptions(), c.samples || c.results);
        for (const flOption options : {All().Options, All().Fider(0)->Options, All().LVFider(0)->Options}) {
            EXPECT_EQ(Has(options, flSelectedSamples), c.samples);
            EXPECT_EQ(Has(options, flSelectedResults), c.results);
        }
    }
    placement->SetTopology(false);
    EXPECT_FALSE(Has(All().Options, flTopology));
    placement->SetTopology(true);
    EXPECT_TRUE(Has(All().Options, flTopology));
}

TEST_F(ExportPlacementTest, ADoubleClickOpensTheOptionsOfTheNodeChosen)
{
    TTreeNode* section = DbFirst(kLevelSection);
    Drop({section});
    Drop({DbFirst(kLevelSection, 2)});
    TTreeNode* sectionCopy = CopyOf(section);
    TTreeNode* feederCopy = sectionCopy->Item(0);

    // Neither samples nor results: nothing opens.
    EXPECT_FALSE(placement->EditOptionsOf(feederCopy));
    EXPECT_EQ(ui.optionsWindows, 0);

    ui.optionsAnswers.push_back(ScriptedInteraction::OptionsAnswer{All().Options, {}});
    placement->ChooseResults(false, true);
    const flOption chosen = All().Options & ~flOption(1u << flPRezults);
    struct Case {
        const char* name;
        TTreeNode* node;
        int changed; // feeders given the options chosen
    };
    const Case cases[] = {
        {"a feeder: its own", feederCopy, 1},
        {"a section: the feeders below it", sectionCopy, sectionCopy->Count()},
        {"no node: every feeder", nullptr, All().CountFiders()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < All().CountFiders(); ++i)
            All().Fider(i)->Options = All().Options;
        ui.optionsAnswers.push_back(ScriptedInteraction::OptionsAnswer{chosen, {}});
        EXPECT_TRUE(placement->EditOptionsOf(c.node));
        int changed = 0;
        for (int i = 0; i < All().CountFiders(); ++i)
            changed += All().Fider(i)->Options == chosen ? 1 : 0;
        EXPECT_EQ(changed, c.changed);
    }
    // The hint carries nothing to set.
    ui.yesNoAnswers.push_back(false); // unsaved changes: not saved
    placement->NewFile();
    const int windows = ui.optionsWindows;
    EXPECT_FALSE(placement->EditOptionsOf(File().Item(0)));
    EXPECT_EQ(ui.optionsWindows, windows);
}

TEST_F(ExportPlacementTest, AnOpenedFileIsTiedToTheDatabaseTreeByKeysEvenPastANodeTheDatabaseLacks)
{
    // A file of the first branch's feeders; its first feeder carries a key the database does not have.
    TTreeNode* branch = DbFirst(kLevelBranch);
    const std::vector<qint32> feeders = FeedersBelow(*branch);
    const QString file = FilePath(QStringLiteral("branch.xml"));
    ExportByRoad(feeders, file);
    {
        pugi::xml_document document;
        pugi::xml_node root = LoadExchangeDocument(document, file);
        root.child("Fiders").child("Fider").child("GUID").text().set(987654);
        SaveExchangeDocument(document, file);
    }
    Drop({DbFirst(kLevelFider, 23)}); // something of the other branch, replaced by the file

    ui.fileAnswers.push_back(file);
    ui.yesNoAnswers.push_back(false); // unsaved changes: not saved
    ASSERT_TRUE(placement->OpenFile());
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_FALSE(ui.fileDialogs[0].save);
    EXPECT_EQ(ui.fileDialogs[0].filter, QStringLiteral("XML|*.xml"));
    EXPECT_EQ(ui.fileDialogs[0].defaultExtension, QStringLiteral("XML"));
    EXPECT_FALSE(Has(All().Options, flXML_Write));
    EXPECT_EQ(All().FileXML, file);
    EXPECT_EQ(All().CountFiders(), int(feeders.size()));
    EXPECT_FALSE(placement->Changed());
    EXPECT_FALSE(placement->CanSave());
    // Everything of the branch is drawn as copied but the feeder whose key the file changed; nothing of
    // the other branch.
    for (TTreeNode* node : Db().AllNodes()) {
        const bool inBranch = [&] {
            for (TTreeNode* n = node; n; n = n->Parent())
                if (n == branch)
                    return true;
            return false;
        }();
        const bool changedKey = node->Key() == feeders.front();
        EXPECT_EQ(placement->IsCopied(*node), (inBranch || node == Db().Item(0)) && !changedKey) << node->Text().toStdString();
    }
    // The tie was shown as progress over every node of the exchange tree (after the reading's own).
    ASSERT_GE(ui.progress.size(), 2u);
    EXPECT_NE(std::find(ui.progress.begin(), ui.progress.end(), -int(File().AllNodes().size()) - 1), ui.progress.end());
    EXPECT_EQ(ui.progress.back(), -1);

    // Drops onto a tied tree: a feeder of the file and the branch are there by name; so is the feeder
    // whose key the file changed (the name is checked before the copy).
    TTreeNode* second = FirstOf(Db(), kLevelFider, 1);
    EXPECT_EQ(DropOne(second), TExportPlacement::Copy::NameExists);
    EXPECT_EQ(DropOne(branch), TExportPlacement::Copy::NameExists);
    EXPECT_EQ(DropOne(FirstOf(Db(), kLevelFider)), TExportPlacement::Copy::NameExists);
}

TEST_F(ExportPlacementTest, AFeederDroppedOntoAnOpenedFileJoinsItsTiedSection)
{
    TTreeNode* section = DbFirst(kLevelSection);
    std::vector<qint32> feeders = FeedersBelow(*section);
    feeders.pop_back();
    const QString file = FilePath(QStringLiteral("section.xml"));
    ExportByRoad(feeders, file);
    ui.fileAnswers.push_back(file);
    ASSERT_TRUE(placement->OpenFile());
    const int sections = [&] {
        int n = 0;
        for (TTreeNode* node : File().AllNodes())
            n += node->Level() == kLevelSection ? 1 : 0;
        return n;
    }();
    ASSERT_EQ(sections, 1);

    TTreeNode* last = section->Item(section->Count() - 1);
    EXPECT_EQ(DropOne(last), TExportPlacement::Copy::Copied);
    EXPECT_EQ(CopyOf(last)->Parent(), CopyOf(section));
    EXPECT_EQ(CopyOf(section)->Count(), section->Count());
    EXPECT_TRUE(placement->Changed());

    // Taken out again, then the file's own feeders: the tied levels go with the last of them.
    ASSERT_TRUE(placement->Remove(*CopyOf(last)));
    while (CopyOf(section) && CopyOf(section)->Count() > 1)
        ASSERT_TRUE(placement->Remove(*CopyOf(section)->Item(0)));
    ASSERT_TRUE(placement->Remove(*CopyOf(section)->Item(0)));
    EXPECT_TRUE(OnlyHint());
    EXPECT_EQ(All().CountFiders(), 0);
    EXPECT_EQ(All().LVFiderCount(), 0);
    EXPECT_EQ(All().CountOwnersRead(), 0);
}

TEST_F(ExportPlacementTest, OpeningIsCancelledOrFailsWithoutLosingTrackOfWhatTheContainerHolds)
{
    Drop({DbFirst(kLevelFider)});
    const QStringList before = Outline(File());
    ui.fileAnswers.push_back(QString());
    ui.yesNoAnswers.push_back(false); // unsaved changes: not saved
    EXPECT_FALSE(placement->OpenFile());
    EXPECT_EQ(Outline(File()), before);
    EXPECT_FALSE(Has(All().Options, flXML_Write));

    const QString broken = FilePath(QStringLiteral("broken.xml"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><MOXStorage><INFO>");
    }
    ui.fileAnswers.push_back(broken);
    ui.yesNoAnswers.push_back(false); // unsaved changes: not saved
    EXPECT_THROW(placement->OpenFile(), std::exception);
    EXPECT_FALSE(Has(All().Options, flXML_Write));
    EXPECT_NE(All().FileXML, broken);
    // The container was emptied by the reading that failed; the tree says so.
    EXPECT_EQ(All().CountFiders(), 0);
    EXPECT_EQ(All().LVFiderCount(), 0);
    EXPECT_TRUE(OnlyHint());
}

TEST_F(ExportPlacementTest, ANewFileEmptiesTheTreeAndTheContainerButKeepsTheChosenDates)
{
    Drop({DbFirst(kLevelSection)});
    All().FileXML = FilePath(QStringLiteral("old.xml"));
    const int dates = All().CountSampleDates();
    ASSERT_GT(dates, 0);
    ui.yesNoAnswers.push_back(false); // unsaved changes: not saved
    placement->NewFile();
    EXPECT_TRUE(OnlyHint());
    EXPECT_TRUE(CopiedOutline().isEmpty());
    EXPECT_EQ(All().CountFiders(), 0);
    EXPECT_EQ(All().LVFiderCount(), 0);
    EXPECT_EQ(All().CountOwnersRead(), 0);
    EXPECT_TRUE(All().FileXML.isEmpty());
    EXPECT_EQ(All().CountSampleDates(), dates);
    EXPECT_TRUE(Has(All().Options, flXML_Write));
    EXPECT_FALSE(placement->Changed());
    EXPECT_FALSE(placement->CanSave());
    // A drop after it loads from the database again.
    EXPECT_EQ(DropOne(DbFirst(kLevelFider)), TExportPlacement::Copy::Copied);
    EXPECT_FALSE(Has(All().Options, flXML_Write));
}

// A new file and an opened one replace what the exchange tree holds: unsaved changes are offered to be
// saved first ("Cохранить изменения?", its first letter a Latin C), and Yes saves them.
TEST_F(ExportPlacementTest, ReplacingUnsavedChangesAsksToSaveThemFirst)
{
    const QString question = QStringLiteral("Cохранить изменения?");
    ASSERT_EQ(question.at(0), QLatin1Char('C'));
    const QString other = FilePath(QStringLiteral("other.xml"));
    ExportByRoad({FirstOf(Db(), kLevelFider, 5)->Key()}, other);
    struct Case {
        const char* name;
        bool open;    // open a file; else begin a new one
        bool change;  // drop a feeder first
        bool yes;     // the answer to the question
    };
    const Case cases[] = {
        {"new, nothing changed", false, false, false},
        {"new, changes not saved", false, true, false},
        {"new, changes saved", false, true, true},
        {"open, nothing changed", true, false, false},
        {"open, changes not saved", true, true, false},
        {"open, changes saved", true, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.questions.clear();
        ui.messages.clear();
        placement->NewFile(); // nothing changed since the last case ended
        const QString saved = FilePath(QStringLiteral("saved-%1.xml").arg(++n));
        if (c.change)
            Drop({DbFirst(kLevelFider)});
        if (c.change)
            ui.yesNoAnswers.push_back(c.yes);
        if (c.yes)
            ui.fileAnswers.push_back(saved);
        if (c.open) {
            ui.fileAnswers.push_back(other);
            ASSERT_TRUE(placement->OpenFile(QStringLiteral("ИД")));
            EXPECT_EQ(All().CountFiders(), 1);
            EXPECT_EQ(All().FileXML, other);
        } else {
            placement->NewFile(QStringLiteral("ИД"));
            EXPECT_TRUE(OnlyHint());
        }
        EXPECT_EQ(ui.questions, c.change ? std::vector<QString>{question} : std::vector<QString>{});
        EXPECT_EQ(QFile::exists(saved), c.yes);
        EXPECT_EQ(ui.sawMessage(QStringLiteral("Данные сохранены.")), c.yes);
        if (c.yes) {
            TImportRun read{QString()};
            read.ReadFile(saved, true);
            EXPECT_EQ(read.Container().CountFiders(), 1);
            EXPECT_EQ(read.Container().IDBD, QStringLiteral("ИД"));
        }
        EXPECT_FALSE(placement->Changed());
        EXPECT_TRUE(ui.yesNoAnswers.empty());
        EXPECT_TRUE(ui.fileAnswers.empty());
    }
}

} // namespace
