// The import window as a person uses it: a demo network's exchange file opened, file nodes clicked and
// dropped onto the target's tree (real drop events carrying the file tree's own drag data), the Delete
// key and "Удалить", the window resized and its splitter dragged, "Импортировать". The main window's
// import command and the command-line start ("I", the database, the file) open it over the database.
#include "gui/ImportWindow.h"

#include "database/SettingsStore.h"
#include "gui/MainWindow.h"
#include "workflow/ImportPlacement.h"

#include "exchange/ExchangeFile.h"
#include "exchange/GUIDEx.h"
#include "exchange/ImportFixture.h"
#include "support/TestSettings.h"
#include "support/ViewDriving.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSplitter>
#include <QSplitterHandle>
#include <QToolBar>

#include <functional>
#include <memory>

namespace {

const QColor kGreen(0, 128, 0);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// The interaction of a test whose import windows are the real window, shown and handed to the test.
class WindowInteraction : public ScriptedInteraction {
public:
    std::function<void(TfrmImport&)> inWindow;

    int windows = 0; // import windows opened (after their login)

    bool showMerge(TALLFiders& all) override
    {
        ++merges;
        return ShowImportWindow(all, nullptr, [this](TfrmImport& window) {
            ++windows;
            window.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
            if (inWindow)
                inWindow(window);
            window.close();
            return int(QDialog::Rejected);
        });
    }
};

class ImportWindowTest : public Import {
protected:
    MemoryVault vault;
    std::unique_ptr<WindowInteraction> hand = std::make_unique<WindowInteraction>();
    std::unique_ptr<TfrmImport> window;
    TALLFiders all;
    QString file;

    // Two feeders on one section of one centre, district and branch; the target holds one company.
    void SetUp() override
    {
        // The person's user name and password are saved: the windows log in without the dialog.
        ClearTestSettings();
        WriteRegString(QStringLiteral("user_name"), DefaultUserName());
        vault.entries[QStringLiteral("Password")] = DefaultPassword();
        FillDemoNetwork(source.connection(), DemoOptions{2, 11});
        source.connection().close();
        target.connection().execute(QStringLiteral(R"(insert into "AOEnergo" (GUID, "Name") values (77, ?))"),
                                    {QVariant(QStringLiteral("Целевая компания"))});
        target.connection().close();
        file = Exported();
        all.FileBD = target.database();
    }
    void TearDown() override
    {
        window.reset();
        Import::TearDown();
    }

    // The window over the target, the exchange file opened by "Открыть файл".
    void Open(bool withFile = true)
    {
        ASSERT_TRUE(LogInToTarget(Data(), all.FileBD));
        window = std::make_unique<TfrmImport>(all, Data().Connection);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (withFile) {
            hand->fileAnswers.push_back(file);
            Press(window.get(), window->btnOpen);
            ASSERT_GT(window->FileModel().rowCount(), 0);
        }
    }

    static void Press(TfrmImport* w, QAction* action)
    {
        ASSERT_TRUE(action->isVisible() && action->isEnabled()) << action->text().toStdString();
        QTest::mouseClick(w->TBToolbar1->widgetForAction(action), Qt::LeftButton);
    }

    ImportPlacement& Placement() const { return window->Placement(); }

    // The first node of a level in tree order (every node read first), the `skip` ones before it left.
    static TTreeNode* First(TTreeNodes& tree, int level, int skip = 0)
    {
        tree.ExpandAll();
        for (TTreeNode* node : tree.AllNodes())
            if (node->Level() == level && skip-- == 0)
                return node;
        return nullptr;
    }
    TTreeNode* FileNode(int level, int skip = 0) { return First(Placement().FileTree(), level, skip); }
    TTreeNode* DbNode(int level, int skip = 0) { return First(Placement().DatabaseTree(), level, skip); }

    QModelIndex DbIndex(const TTreeNode* node) const { return window->DatabaseModel().IndexOf(node); }
    QModelIndex FileIndex(const TTreeNode* node) const { return window->FileModel().IndexOf(node); }

    // File nodes clicked (Ctrl adds) and dropped onto a database node; true when the drop was taken.
    bool Drag(std::initializer_list<TTreeNode*> nodes, TTreeNode* onto)
    {
        bool first = true;
        for (TTreeNode* node : nodes) {
            ClickRow(window->TreeView2, FileIndex(node), first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
        const auto data = DragOf(window->TreeView2);
        return data && DropOnRow(window->TreeView1, DbIndex(onto), data.get());
    }

    std::pair<bool, QColor> FileLook(const TTreeNode* node) const { return LookOf(FileIndex(node)); }
    std::pair<bool, QColor> DbLook(const TTreeNode* node) const { return LookOf(DbIndex(node)); }

    // The target holds the file already, imported by names as the command line imports it.
    void ImportedBefore()
    {
        TALLFiders before;
        ReadAndPlace(before, file);
        ASSERT_TRUE(WriteBD_2(RefData().SQLConnection, before));
        RefData().SQLConnection.close();
    }

    static QStringList Texts(const TTreeNode* node)
    {
        QStringList texts;
        for (int i = 0; i < node->Count(); ++i)
            texts << node->Item(i)->Text();
        return texts;
    }
};

TEST_F(ImportWindowTest, ShowsEveryControlWithItsCaptionAndTheFileNamesOnceAFileIsOpen)
{
    Open(false);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Импорт данных"));
    struct Item {
        QAction* action;
        const char* text;
        bool visible;
    };
    for (const Item& item : {Item{window->btnSave, "Импортировать", true}, Item{window->btnOpen, "Открыть файл", true},
                             Item{window->btnOptions, "Настройки", false}, Item{window->btnHelp, "Помощь", false},
                             Item{window->TBItem1, "Сохранить связи узлов", false},
                             Item{window->TBItem2, "Прочитать связи узлов", false}, Item{window->cb_genCoors, "Координаты", true}}) {
        EXPECT_EQ(item.action->text(), QString::fromUtf8(item.text));
        EXPECT_EQ(item.action->isVisible(), item.visible) << item.text;
    }
    EXPECT_FALSE(window->btnSave->isEnabled());
    EXPECT_TRUE(window->cb_genCoors->isCheckable());
    EXPECT_FALSE(window->btnAuto->isVisible());
    EXPECT_FALSE(window->btn_CopyAll->isVisible());
    EXPECT_FALSE(window->cb_genCoors_->isVisible());
    EXPECT_TRUE(window->btnDel->isVisible());
    EXPECT_FALSE(window->btnDel->isEnabled());
    EXPECT_EQ(window->btnDel->text(), QStringLiteral("Удалить"));
    EXPECT_FALSE(window->GroupBox1->isVisible());
    EXPECT_EQ(window->GroupBox2->title(), QStringLiteral("Настройки"));
    EXPECT_TRUE(window->cbflTopology->isChecked());
    EXPECT_FALSE(window->cbflSamples->isChecked());
    EXPECT_FALSE(window->cbflResults->isChecked());
    EXPECT_EQ(window->cbflSamples->text(), QStringLiteral("Импорт замеров"));
    EXPECT_EQ(window->LabelCapLeft->text(), QStringLiteral("  База данных"));
    EXPECT_EQ(window->LabelCapRight->text(), QStringLiteral("  Файл обмена"));
    EXPECT_EQ(window->Panel2->width(), 249);
    EXPECT_EQ(window->Panel6->width(), window->StripWidth());
    EXPECT_GE(window->StripWidth(), 98);
    EXPECT_GE(window->StripWidth(), window->btn_CopyAll->sizeHint().width());
    // The target's companies; no file yet.
    EXPECT_EQ(window->DatabaseModel().rowCount(), 1);
    EXPECT_EQ(window->FileModel().rowCount(), 0);

    hand->fileAnswers.push_back(file);
    Press(window.get(), window->btnOpen);
    ASSERT_EQ(hand->fileDialogs.size(), 1u);
    EXPECT_EQ(hand->fileDialogs[0].filter, QStringLiteral("XML|*.xml"));
    EXPECT_EQ(window->FileModel().rowCount(), 1);
    QTest::qWait(250);
    EXPECT_EQ(window->LabelCapLeft->FileName(), target.database());
    EXPECT_EQ(window->LabelCapRight->FileName(), file);
}

TEST_F(ImportWindowTest, AFeederIsRedUntilDroppedAndAWrongLevelIsRefusedWhileTheNextNodeGoesOn)
{
    Open();
    TTreeNode* feeder = FileNode(kLevelFider);
    TTreeNode* branch = FileNode(kLevelBranch);
    TTreeNode* company = DbNode(kLevelCompany);
    EXPECT_EQ(FileLook(feeder), std::make_pair(false, kRed));

    // A feeder onto a company: refused, nothing copied.
    EXPECT_FALSE(Drag({feeder}, company));
    EXPECT_TRUE(hand->sawMessage(QStringLiteral("Ошибка в выборе уровня")));
    EXPECT_EQ(company->Count(), 0);
    EXPECT_FALSE(window->btnSave->isEnabled());

    // The feeder refused, the branch after it copied with all it holds.
    hand->messages.clear();
    EXPECT_TRUE(Drag({feeder, branch}, company));
    EXPECT_EQ(hand->countMessages(MessageKind::Information), 1);
    ASSERT_EQ(company->Count(), 1);
    EXPECT_EQ(company->Item(0)->Text(), branch->Text());
    EXPECT_EQ(hand->beeps, 1);
    EXPECT_EQ(FileLook(feeder), std::make_pair(true, kGreen));
    EXPECT_EQ(FileLook(branch), std::make_pair(true, kGreen));
    EXPECT_EQ(DbLook(company->Item(0)), std::make_pair(true, kGreen));
    EXPECT_EQ(DbLook(company), std::make_pair(false, QColor()));
    EXPECT_TRUE(window->btnSave->isEnabled());
    // Every 0.38 kV line is red, placed or not.
    if (TTreeNode* line = FileNode(kLevelLVFider)) {
        EXPECT_EQ(FileLook(line), std::make_pair(true, kRed));
    }

    // The information of a feeder clicked in the file tree.
    ClickRow(window->TreeView2, FileIndex(feeder));
    EXPECT_TRUE(window->Linf1->text().startsWith(QStringLiteral("Фидер: ") + feeder->Text() + QStringLiteral(" (")));
    EXPECT_EQ(window->Linf2->text(), QStringLiteral("Импортированные данные: "));
    EXPECT_TRUE(window->Linf3->text().startsWith(QStringLiteral("Будет добавлен к  /"))) << window->Linf3->text().toStdString();
}

TEST_F(ImportWindowTest, AFeederOfAnExistingNameBringsOnlySamplesAndIsDrawnBlueWithTheExistingFeederGreen)
{
    ImportedBefore();
    Open();
    TTreeNode* feeder = FileNode(kLevelFider);
    TTreeNode* section = DbNode(kLevelSection);
    const QStringList before = Texts(section);
    ASSERT_TRUE(before.contains(feeder->Text()));

    EXPECT_TRUE(Drag({feeder}, section));
    EXPECT_EQ(Texts(section), before); // nothing copied
    auto& f = *static_cast<TExchangeTreeNode*>(feeder)->Fider();
    EXPECT_TRUE(f.selected);
    EXPECT_TRUE(f.SamplesOnly);
    TTreeNode* existing = section->Item(int(before.indexOf(feeder->Text())));
    EXPECT_EQ(f.SampleGUID, static_cast<TmoxTreeNode*>(existing)->GUID());
    EXPECT_EQ(FileLook(feeder), std::make_pair(true, kBlue));
    EXPECT_EQ(DbLook(existing), std::make_pair(true, kGreen));
    // Its section holds a feeder not placed yet: the section is drawn blue once it is placed.
    ClickRow(window->TreeView2, FileIndex(feeder));
    EXPECT_EQ(window->Linf2->text(), QStringLiteral("Импортированные данные: Замеры и результаты расчетов"));

    // The file section onto the existing centre: a new section with only the feeder not placed yet.
    TTreeNode* fileSection = feeder->Parent();
    TTreeNode* centre = section->Parent();
    const int centreChildren = centre->Count();
    EXPECT_TRUE(Drag({fileSection}, centre));
    ASSERT_EQ(centre->Count(), centreChildren + 1);
    TTreeNode* copy = centre->Item(centre->Count() - 1);
    QStringList copied;
    for (int i = 0; i < copy->Count(); ++i)
        if (copy->Item(i)->Level() == kLevelFider)
            copied << copy->Item(i)->Text();
    QStringList others;
    for (int i = 0; i < fileSection->Count(); ++i)
        if (fileSection->Item(i) != feeder)
            others << fileSection->Item(i)->Text();
    EXPECT_EQ(copied, others);
    EXPECT_EQ(FileLook(fileSection), std::make_pair(true, kGreen));

    // The same section again: refused without a word.
    hand->messages.clear();
    const int beeps = hand->beeps;
    EXPECT_FALSE(Drag({fileSection}, centre));
    EXPECT_TRUE(hand->messages.empty());
    EXPECT_EQ(centre->Count(), centreChildren + 1);
    EXPECT_EQ(hand->beeps, beeps);
}

TEST_F(ImportWindowTest, DeletingACopiedSectionFreesItsFeedersAndTakesItsEmptyOwnersAlong)
{
    Open();
    TTreeNode* company = DbNode(kLevelCompany);
    ASSERT_TRUE(Drag({FileNode(kLevelBranch)}, company));
    TTreeNode* section = DbNode(kLevelSection);
    int feeders = 0;
    for (int i = 0; i < section->Count(); ++i)
        feeders += section->Item(i)->Level() == kLevelFider ? 1 : 0;
    EXPECT_EQ(feeders, 2);

    // Selecting a copy offers "Удалить"; entering the file tree takes it back.
    ClickRow(window->TreeView1, DbIndex(section));
    EXPECT_TRUE(window->btnDel->isEnabled());
    ClickRow(window->TreeView2, FileIndex(FileNode(kLevelCompany)));
    EXPECT_FALSE(window->btnDel->isEnabled());
    ClickRow(window->TreeView1, DbIndex(section));
    window->TreeView1->setFocus();
    QTest::keyClick(window->TreeView1, Qt::Key_Delete);

    // The centre, district and branch were left empty: gone too.
    EXPECT_EQ(company->Count(), 0);
    for (int i = 0; i < all.CountFiders(); ++i) {
        EXPECT_FALSE(all.Fider(i)->selected);
        EXPECT_EQ(all.Fider(i)->NewOwnerGUID, -1);
    }
    for (int i = 0; i < all.CountOwnersWrite(); ++i)
        EXPECT_FALSE(all.OwnerWrite(i)->isNewGuid) << all.OwnerWrite(i)->Name.toStdString();
    EXPECT_FALSE(window->btnSave->isEnabled());
    EXPECT_EQ(FileLook(FileNode(kLevelFider)), std::make_pair(false, kRed));

    // "Удалить" takes one copied feeder back; its section stays with the other one.
    ASSERT_TRUE(Drag({FileNode(kLevelBranch)}, company));
    TTreeNode* copiedFeeder = DbNode(kLevelFider);
    TTreeNode* copiedSection = copiedFeeder->Parent();
    const QString name = copiedFeeder->Text();
    ClickRow(window->TreeView1, DbIndex(copiedFeeder));
    QTest::mouseClick(window->btnDel, Qt::LeftButton);
    EXPECT_FALSE(Texts(copiedSection).contains(name));
    EXPECT_EQ(company->Count(), 1);
    EXPECT_TRUE(window->btnSave->isEnabled());
    // The row that became current after it is offered for removal as well when it is a copy.
    const TTreeNode* current = window->DatabaseModel().NodeAt(window->TreeView1->currentIndex());
    EXPECT_EQ(window->btnDel->isEnabled(), current && Placement().TakesPart(*current));
}

TEST_F(ImportWindowTest, TheDatabaseTreeKeepsItsShareOfTheWindowAndTheStripKeepsItsWidth)
{
    Open(false);
    ASSERT_EQ(window->width(), 628);
    ASSERT_EQ(window->Panel2->width(), 249);
    window->resize(1256, window->height());
    QApplication::processEvents();
    EXPECT_EQ(window->Panel2->width(), 498);
    EXPECT_EQ(window->Panel6->width(), window->StripWidth());

    // Dragging the handle right of the strip by 40 moves the edge of the database tree instead.
    QSplitterHandle* handle = window->Splitter1->handle(2);
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(40, 0)), handle->mapToGlobal(QPointF(from + QPoint(40, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 0));
    QApplication::processEvents();
    EXPECT_EQ(window->Panel6->width(), window->StripWidth());
    EXPECT_EQ(window->Panel2->width(), 538);
}

TEST_F(ImportWindowTest, TheCheckBoxesChooseWhatGoesAlongForEveryFeeder)
{
    Open();
    window->cbflTopology->click();
    for (int i = 0; i < all.CountFiders(); ++i)
        EXPECT_FALSE(Has(all.Fider(i)->Options, flTopology));
    EXPECT_FALSE(Has(all.Options, flTopology));

    // Ticking samples opens the options of samples; Cancel there leaves the options as they were.
    hand->optionsAnswers.push_back(std::nullopt);
    window->cbflSamples->click();
    EXPECT_EQ(hand->optionsWindows, 1);
    for (int i = 0; i < all.CountFiders(); ++i)
        EXPECT_TRUE(Has(all.Fider(i)->Options, flSelectedSamples));

    // A double-click on the company opens the options of the feeders below it.
    hand->optionsAnswers.push_back(std::nullopt);
    const QModelIndex company = DbIndex(DbNode(kLevelCompany));
    ClickRow(window->TreeView1, company);
    QTest::mouseDClick(window->TreeView1->viewport(), Qt::LeftButton, {}, window->TreeView1->visualRect(company).center());
    EXPECT_EQ(hand->optionsWindows, 2);

    // Neither box ticked: a double-click opens nothing.
    window->cbflSamples->click();
    QTest::mouseDClick(window->TreeView1->viewport(), Qt::LeftButton, {}, window->TreeView1->visualRect(company).center());
    EXPECT_EQ(hand->optionsWindows, 2);
}

// `moxexchange import` of the file into a fresh target with one company, samples and results.
QString ImportByTool(const QString& database, const QString& file)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("ISC_USER"))) {
        env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
        env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("masterkey"));
    }
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(MOX_EXCHANGE_TOOL),
               {QStringLiteral("import"), database, file, QStringLiteral("--samples"), QStringLiteral("--results")});
    EXPECT_TRUE(tool.waitForFinished(300000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

TEST_F(ImportWindowTest, StartedWithIItImportsThroughTheWindowTheRowsTheCommandLineImports)
{
    TestDatabase other;
    other.connection().execute(QStringLiteral(R"(insert into "AOEnergo" (GUID, "Name") values (77, ?))"),
                               {QVariant(QStringLiteral("Целевая компания"))});
    other.connection().close();

    QStringList summary;
    bool storedTree = false;
    hand->inWindow = [&](TfrmImport& w) {
        // Loaded from the file, samples ticked, "Перенести все" offered.
        EXPECT_EQ(w.FileModel().rowCount(), 1);
        EXPECT_TRUE(w.cbflSamples->isChecked());
        EXPECT_TRUE(w.btn_CopyAll->isVisible());
        EXPECT_FALSE(w.cb_genCoors->isVisible());
        EXPECT_EQ(hand->optionsWindows, 0);
        w.cbflResults->click();
        QTest::mouseClick(w.btn_CopyAll, Qt::LeftButton);
        ASSERT_TRUE(w.btnSave->isEnabled());
        Press(&w, w.btnSave);
        ASSERT_FALSE(hand->errorLists.empty());
        EXPECT_EQ(hand->errorLists.back().caption, QStringLiteral("Данные сохранены."));
        summary = hand->errorLists.back().lines;
        // The database tree shows what was stored; nothing is placed any more.
        TTreeNodes& db = w.Placement().DatabaseTree();
        db.ExpandAll();
        int fiders = 0;
        for (TTreeNode* node : db.AllNodes())
            fiders += node->Level() == kLevelFider && !static_cast<TmoxTreeNode*>(node)->Added() ? 1 : 0;
        storedTree = fiders == 2 && !w.Placement().AnyPlaced() && !w.btnSave->isEnabled();
    };
    TfrmCreateXML main;
    const QChar separator = DecimalSeparator();
    EXPECT_TRUE(main.FormShow({QStringLiteral("I"), target.database(), file}));
    EXPECT_TRUE(main.SMode);
    EXPECT_EQ(hand->merges, 1);
    EXPECT_TRUE(storedTree);
    EXPECT_EQ(DecimalSeparator(), separator);
    RefData().SQLConnection.close();
    ReleaseDataModules();

    const QString printed = ImportByTool(other.database(), file);
    for (const QString& line : summary) {
        if (!line.startsWith(QStringLiteral("Записи справочников"))) {
            EXPECT_TRUE(printed.contains(line)) << line.toStdString() << "\n" << printed.toStdString();
        }
    }
    EXPECT_EQ(Content(target.connection()), Content(other.connection()));
    EXPECT_EQ(TableCounts(target.connection()), TableCounts(other.connection()));
}

TEST_F(ImportWindowTest, AnyOtherFirstArgumentStartsTheMainWindowAndAMissingDatabaseIsAskedFor)
{
    TfrmCreateXML main;
    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("i"), target.database(), file},
                                         QStringList{QStringLiteral("export")}}) {
        EXPECT_FALSE(main.FormShow(arguments)) << arguments.join(' ').toStdString();
        EXPECT_FALSE(main.SMode);
    }
    EXPECT_EQ(hand->merges, 0);

    // A database that does not exist: asked for; cancelled, the program ends without the window.
    hand->fileAnswers.push_back(QString());
    EXPECT_TRUE(main.FormShow({QStringLiteral("I"), folder.filePath(QStringLiteral("missing.fdb")), file}));
    EXPECT_EQ(hand->fileDialogs.size(), 1u);
    EXPECT_EQ(hand->merges, 0);
}

TEST_F(ImportWindowTest, ImportXmlAsksForTheDatabaseAndShowsWhatTheImportReports)
{
    TfrmCreateXML main;
    main.show();
    ASSERT_TRUE(main.Button6->isEnabled());
    // Cancelled: nothing opens.
    hand->databaseAnswers.push_back(QString());
    QTest::mouseClick(main.Button6, Qt::LeftButton);
    EXPECT_EQ(hand->merges, 0);

    // The window opens over the database chosen, without a file; the person opens one and imports.
    hand->inWindow = [&](TfrmImport& w) {
        EXPECT_EQ(w.FileModel().rowCount(), 0);
        EXPECT_FALSE(w.btn_CopyAll->isVisible());
        hand->fileAnswers.push_back(file);
        Press(&w, w.btnOpen);
        TTreeNodes& files = w.Placement().FileTree();
        files.ExpandAll();
        ClickRow(w.TreeView2, w.FileModel().IndexOf(First(files, kLevelBranch)));
        const auto data = DragOf(w.TreeView2);
        EXPECT_TRUE(DropOnRow(w.TreeView1, w.DatabaseModel().index(0, 0), data.get()));
        hand->comparisonAnswers.push_back(ScriptedInteraction::ComparisonAnswer{});
        Press(&w, w.btnSave);
    };
    hand->databaseAnswers.push_back(target.database());
    QTest::mouseClick(main.Button6, Qt::LeftButton);
    EXPECT_EQ(hand->merges, 1);
    EXPECT_EQ(RecentDatabases().value(0), target.database());
    EXPECT_EQ(Lines(target.connection(), QStringLiteral(R"(select count(*) from "Fiders")")), QStringList{QStringLiteral("2")});
}

TEST_F(ImportWindowTest, TheLinesOfAnImportClosedWithoutStoringAreShownInOneMoxBox)
{
    // A file that lacks a conductor its lines name: the reference check lists it.
    pugi::xml_document document;
    LoadExchangeDocument(document, file);
    pugi::xml_node conductors = document.document_element().child("Reference").child("Provods");
    conductors.remove_child(conductors.first_child());
    const QString lacking = folder.filePath(QStringLiteral("lacking.xml"));
    SaveExchangeDocument(document, lacking);

    TfrmCreateXML main;
    main.show();
    hand->inWindow = [&](TfrmImport& w) {
        hand->fileAnswers.push_back(lacking);
        Press(&w, w.btnOpen);
        EXPECT_EQ(hand->errorLists.size(), 1u); // the check's own window
    };
    hand->databaseAnswers.push_back(target.database());
    QTest::mouseClick(main.Button6, Qt::LeftButton);
    ASSERT_FALSE(hand->messages.empty());
    const ScriptedInteraction::Message& box = hand->messages.back();
    EXPECT_EQ(box.caption, QStringLiteral("MOX 3"));
    EXPECT_EQ(box.text, hand->errorLists.front().lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Провод"))) << box.text.toStdString();
}

TEST_F(ImportWindowTest, TheCoordinatesItemReachesTheStoreAndTransferAllReportsWhatStopsIt)
{
    Open();
    ASSERT_TRUE(Drag({FileNode(kLevelBranch)}, DbNode(kLevelCompany)));
    Press(window.get(), window->cb_genCoors);
    EXPECT_TRUE(window->cb_genCoors->isChecked());
    hand->comparisonAnswers.push_back(ScriptedInteraction::ComparisonAnswer{});
    Press(window.get(), window->btnSave);
    EXPECT_TRUE(all.GenCoors);
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "Fiders")")), 2);

}

TEST_F(ImportWindowTest, TransferAllReportsWhatStopsIt)
{
    // A file whose first company holds nothing: its next node is the second company, which no company
    // takes.
    pugi::xml_document document;
    LoadExchangeDocument(document, file);
    pugi::xml_node owners = document.document_element().child("Owners");
    pugi::xml_node empty = owners.prepend_child("OwnerItem");
    empty.append_child("Name").text().set("А-компания без сетей");
    empty.append_child("GUID").text().set(999999);
    empty.append_child("OwnerGUID").text().set(-1);
    file = folder.filePath(QStringLiteral("empty-company.xml"));
    SaveExchangeDocument(document, file);
    Open();
    ASSERT_EQ(window->FileModel().rowCount(), 2);
    ASSERT_EQ(Placement().FileTree().Item(0)->Text(), QStringLiteral("А-компания без сетей"));

    QTest::mouseClick(window->btn_CopyAll, Qt::LeftButton); // hidden outside the command-line import
    ASSERT_FALSE(hand->messages.empty());
    EXPECT_EQ(hand->messages.back().text, QStringLiteral("Ошибка автоматического переноса данных. Укажите объекты для переноса вручную."));
    EXPECT_EQ(hand->messages.back().caption, QString());
    EXPECT_FALSE(window->btnSave->isEnabled());
}

TEST_F(ImportWindowTest, TheHiddenLinkItemsWriteAndReadTheNodeLinksAndAutoUsesThem)
{
    // The file imported once: its node links name the feeders it made.
    Open();
    ASSERT_TRUE(Drag({FileNode(kLevelBranch)}, DbNode(kLevelCompany)));
    hand->comparisonAnswers.push_back(ScriptedInteraction::ComparisonAnswer{});
    Press(window.get(), window->btnSave);
    ASSERT_GT(all.GUIDEx.Count(), 0);
    const int links = all.GUIDEx.Count();
    const QString saved = folder.filePath(QStringLiteral("links.xml"));
    hand->fileAnswers.push_back(saved);
    window->TBItem1->setVisible(true);
    Press(window.get(), window->TBItem1);
    EXPECT_TRUE(hand->sawMessage(QStringLiteral("Данные сохранены.")));

    all.GUIDEx = TGUIDEx();
    hand->fileAnswers.push_back(saved);
    window->TBItem2->setVisible(true);
    Press(window.get(), window->TBItem2);
    ASSERT_FALSE(hand->messages.empty());
    EXPECT_EQ(hand->messages.back().text, QStringLiteral("Прочитано записей: %1").arg(links));
    EXPECT_EQ(hand->messages.back().caption, QStringLiteral("MOX 3"));

    // "Авто" (hidden) places every feeder onto the one it became: samples only.
    QTest::mouseClick(window->btnAuto, Qt::LeftButton);
    for (int i = 0; i < all.CountFiders(); ++i)
        EXPECT_TRUE(all.Fider(i)->selected && all.Fider(i)->SamplesOnly);
    EXPECT_TRUE(window->btnSave->isEnabled());
}

} // namespace

// The import window logs in to its target as the person says, before it opens: the login dialog of a
// fresh settings store, a refused login with the server's reason, a saved password and the Shift key, and
// Cancel. On a server the test run's ordinary user logs in; the embedded engine takes any name.
class ImportLoginTest : public ImportWindowTest {
protected:
    TfrmCreateXML main;

    void SetUp() override
    {
        ImportWindowTest::SetUp();
        // Nothing saved: the first login asks.
        ClearTestSettings();
        vault.entries.clear();
        main.show();
    }

    static QString User()
    {
        const QString other = qEnvironmentVariable("MOX_TEST_OTHER_USER");
        return other.isEmpty() || TestServer().isEmpty() ? QStringLiteral("OPERATOR") : other;
    }
    static QString Password()
    {
        const QString other = qEnvironmentVariable("MOX_TEST_OTHER_PASSWORD");
        return other.isEmpty() || TestServer().isEmpty() ? QStringLiteral("any") : other;
    }

    // "ИмпортXML" over the target, as the person starts the import.
    void StartImport()
    {
        hand->databaseAnswers.push_back(target.database());
        QTest::mouseClick(main.Button6, Qt::LeftButton);
    }

    // The user the main connection works as.
    static QString ConnectedUser()
    {
        SqlStatement& who = Data().Connection.statement(QStringLiteral("select current_user from rdb$database"));
        who.exec();
        const QString user = who.next() ? who.value(0).toString().trimmed() : QString();
        who.finish();
        return user;
    }
};

TEST_F(ImportLoginTest, AFreshSettingsStoreAsksForTheLoginAndTheWindowWorksAsTheUserWhoLoggedIn)
{
    hand->loginAnswers.push_back(ScriptedInteraction::LoginAnswer{User(), Password(), false});
    int companies = -1;
    QString connectedAs;
    hand->inWindow = [&](TfrmImport& w) {
        companies = w.DatabaseModel().rowCount();
        connectedAs = ConnectedUser();
    };
    StartImport();
    ASSERT_EQ(hand->loginDialogs.size(), 1u);
    EXPECT_EQ(hand->loginDialogs[0].databaseName, QStringLiteral("FBConnection"));
    EXPECT_TRUE(hand->loginDialogs[0].userName.isEmpty());
    EXPECT_FALSE(hand->loginDialogs[0].userNameReadOnly);
    EXPECT_EQ(hand->windows, 1);
    EXPECT_EQ(companies, 1) << "the target's tree shows its company";
    EXPECT_EQ(connectedAs, User().toUpper());
    EXPECT_TRUE(hand->messages.empty());
    EXPECT_EQ(ReadRegString(QStringLiteral("user_name")), User());
    EXPECT_TRUE(vault.entries.empty()) << "the password is saved only when asked to";
    EXPECT_EQ(Lines(target.connection(), QStringLiteral(R"(select "UserName" from "UsersInfo")")).size(), 1)
        << "the login's connection record";
}

TEST_F(ImportLoginTest, ARefusedLoginShowsTheServersReasonAndTheDialogAgain)
{
    if (TestServer().isEmpty())
        GTEST_SKIP() << "the embedded engine checks no password";
    hand->loginAnswers.push_back(ScriptedInteraction::LoginAnswer{User(), QStringLiteral("not") + Password(), false});
    hand->loginAnswers.push_back(ScriptedInteraction::LoginAnswer{User(), Password(), false});
    QString connectedAs;
    hand->inWindow = [&](TfrmImport&) { connectedAs = ConnectedUser(); };
    StartImport();
    ASSERT_EQ(hand->messages.size(), 1u);
    EXPECT_EQ(hand->messages[0].kind, MessageKind::Error);
    EXPECT_EQ(hand->messages[0].text, QStringLiteral("Ошибка при подключении к базе данных\r"
                                                     "сервер базы данных не принял имя пользователя или пароль"));
    EXPECT_EQ(hand->loginDialogs.size(), 2u);
    EXPECT_EQ(hand->windows, 1);
    EXPECT_EQ(connectedAs, User().toUpper());
}

TEST_F(ImportLoginTest, ASavedPasswordLogsInWithoutTheDialogAndShiftBringsItBack)
{
    hand->loginAnswers.push_back(ScriptedInteraction::LoginAnswer{User(), Password(), true});
    StartImport();
    EXPECT_EQ(hand->loginDialogs.size(), 1u);
    EXPECT_EQ(vault.entries[QStringLiteral("Password")], Password());

    StartImport();
    EXPECT_EQ(hand->loginDialogs.size(), 1u) << "no dialog with the user name and password saved";
    EXPECT_EQ(hand->windows, 2);

    hand->shiftPressed = true;
    hand->loginAnswers.push_back(ScriptedInteraction::LoginAnswer{User(), Password(), false});
    StartImport();
    ASSERT_EQ(hand->loginDialogs.size(), 2u);
    EXPECT_EQ(hand->loginDialogs[1].userName, User());
    EXPECT_EQ(hand->loginDialogs[1].password, Password()) << "filled in with what is saved";
    EXPECT_EQ(hand->windows, 3);
    EXPECT_TRUE(hand->messages.empty());
}

TEST_F(ImportLoginTest, CancelEndsTheImportWithoutTheWindowOrAMessage)
{
    hand->loginAnswers.push_back(std::nullopt);
    StartImport();
    EXPECT_EQ(hand->loginDialogs.size(), 1u);
    EXPECT_EQ(hand->merges, 1);
    EXPECT_EQ(hand->windows, 0);
    EXPECT_TRUE(hand->messages.empty());
    EXPECT_TRUE(hand->errorLists.empty());
    EXPECT_TRUE(ReadRegString(QStringLiteral("user_name")).isEmpty());
    EXPECT_EQ(Lines(target.connection(), QStringLiteral(R"(select count(*) from "UsersInfo")")), QStringList{QStringLiteral("0")});
}
