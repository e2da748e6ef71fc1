// The export window as a person uses it, over a demo database: nodes clicked in the database tree and
// dropped onto the exchange tree (real drop events carrying the tree's own drag data), the Delete key, nodes
// dragged back, the check boxes, the voltage filter, the toolbar's commands, and the file that a save
// writes. The main window's export command opens it for the database chosen.
#include "gui/ExportWindow.h"

#include "database/SettingsStore.h"
#include "gui/MainWindow.h"
#include "workflow/ExportPlacement.h"

#include "support/ExportFixture.h"
#include "support/ViewDriving.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <functional>
#include <memory>
#include <tuple>

namespace {

// Every test starts with an export window open over the fixture's source database. TearDown
// destroys the window before ExportFixture's own teardown runs, so the window is gone before
// anything the fixture releases.
class ExportWindowTest : public ExportFixture {
protected:
    std::unique_ptr<TfrmExport> window;

    void SetUp() override { Open(); }
    void TearDown() override
    {
        window.reset();
        ExportFixture::TearDown();
    }

    // Any earlier window is destroyed before the new one is built, so tests may call Open again to
    // start over; a failed ASSERT here ends only Open, not the calling test.
    void Open()
    {
        window.reset();
        window = std::make_unique<TfrmExport>(source.database());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    TExportPlacement& Placement() { return window->Placement(); }
    TTreeNodes& Db() { return Placement().DatabaseTree(); }
    TTreeNodes& File() { return Placement().FileTree(); }
    TTreeNode* DbFirst(int level, int skip = 0) { return FirstOf(Db(), level, skip); }

    static void Click(QTreeView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers = {})
    {
        ClickRow(view, index, modifiers);
    }
    void ClickDb(TTreeNode* node, Qt::KeyboardModifiers modifiers = {})
    {
        Click(window->TreeView1, window->DatabaseModel().IndexOf(node), modifiers);
    }
    void ClickFile(TTreeNode* node) { Click(window->TreeView2, window->FileModel().IndexOf(node)); }

    // Database nodes clicked (Ctrl adds) and dragged onto the exchange tree.
    bool DragToFile(std::initializer_list<TTreeNode*> nodes)
    {
        // The first node is clicked without modifiers so it replaces any earlier selection; Ctrl
        // adds the rest.
        bool first = true;
        for (TTreeNode* node : nodes) {
            ClickDb(node, first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
        // False when the database tree gives no drag data or the exchange tree refuses the drop.
        const auto data = DragOf(window->TreeView1);
        return data && DropOnto(window->TreeView2, data.get());
    }

    // How the database tree draws a node: bold, and its text colour (invalid: the view's own).
    std::pair<bool, QColor> Look(TTreeNode* node) { return LookOf(window->DatabaseModel().IndexOf(node)); }

    // The exchange tree holds nothing placed when its single node is the hint text.
    bool OnlyHint()
    {
        return File().Count() == 1 && File().Item(0)->Text() == QStringLiteral("перетащите объекты для экспорта");
    }

    // Typed key by key (QTest's own typing knows Latin letters only).
    static void TypeText(QWidget* widget, const QString& text)
    {
        // The character rides in each event's text with Key_unknown as its key, so no key code is
        // needed for it.
        widget->setFocus();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &release);
        }
    }

    // Waits for the caption labels to be painted.
    void WaitForNames() { QTest::qWait(250); }
};

// The text colour Look reports, together with bold, for database nodes that have a copy in the
// exchange tree.
const QColor kGreen(0, 128, 0);

TEST_F(ExportWindowTest, ShowsEveryControlWithItsCaptionAndStartsWithTheHint)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Экспорт данных"));
    EXPECT_EQ(window->size(), QSize(570, 638));
    // Each toolbar action with its text and whether it is visible; hidden actions still carry
    // their texts.
    const std::vector<std::tuple<QAction*, const char*, bool>> actions = {
        {window->btnSave, "Сохранить файл", true},
        {window->btnOpen, "Открыть файл", false},
        {window->btnNew, "Новый файл", false},
        {window->btnOptions, "Настройки", true},
        {window->btnHelp, "Помощь", false},
    };
    QStringList shown;
    // Only visible actions are listed, a separator as '|', so the shown toolbar reads Save,
    // separator, Options.
    for (QAction* action : window->TBToolbar1->actions())
        if (action->isVisible())
            shown << (action->isSeparator() ? QStringLiteral("|") : action->text());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Сохранить файл"), QStringLiteral("|"), QStringLiteral("Настройки")}));
    for (const auto& [action, text, visible] : actions) {
        EXPECT_EQ(action->text(), QString::fromUtf8(text));
        EXPECT_EQ(action->isVisible(), visible) << text;
    }
    // Both start disabled: nothing is placed yet and neither samples nor results are chosen.
    EXPECT_FALSE(window->btnSave->isEnabled());
    EXPECT_FALSE(window->btnOptions->isEnabled());

    EXPECT_EQ(window->Label1->text(), QStringLiteral("   База данных"));
    EXPECT_EQ(window->Label2->text(), QStringLiteral("   Обменный файл"));
    EXPECT_EQ(window->TreeView1->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(window->TreeView2->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(window->Splitter1->sizes().front(), 280);
    EXPECT_EQ(window->GroupBox1->title(), QStringLiteral("Настройки"));
    EXPECT_EQ(window->Label4->text(), QStringLiteral("Фильтр напряжения фидера, кВ"));
    EXPECT_EQ(window->cbflTopology->text(), QStringLiteral("Экспорт схемы фидера"));
    EXPECT_EQ(window->cbflSamples->text(), QStringLiteral("Экспорт замеров"));
    EXPECT_EQ(window->cbflResults->text(), QStringLiteral("Экспорт результатов"));
    EXPECT_TRUE(window->cbflTopology->isChecked());
    EXPECT_FALSE(window->cbflSamples->isChecked());
    EXPECT_FALSE(window->cbflResults->isChecked());
    EXPECT_EQ(window->Label5->text(), QStringLiteral("ID БД"));
    EXPECT_TRUE(window->Edit1->text().isEmpty());
    QStringList voltages;
    for (int i = 0; i < window->ComboUnom->count(); ++i)
        voltages << window->ComboUnom->itemText(i);
    EXPECT_EQ(voltages, (QStringList{QStringLiteral("Все"), QStringLiteral("6"), QStringLiteral("10")}));
    EXPECT_EQ(window->ComboUnom->currentIndex(), 0);

    // The trees as the views show them: the company, and the hint alone.
    ASSERT_EQ(window->DatabaseModel().rowCount(), 1);
    EXPECT_TRUE(window->DatabaseModel().hasChildren(window->DatabaseModel().index(0, 0)));
    ASSERT_EQ(window->FileModel().rowCount(), 1);
    EXPECT_EQ(window->FileModel().index(0, 0).data().toString(), QStringLiteral("перетащите объекты для экспорта"));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ExportWindowTest, TheFileNamesArePaintedIntoTheCaptionsShortenedInTheMiddleWhenNarrow)
{
    // The captions paint their file names later, so each check waits first; the exchange file has
    // no name until it is saved.
    WaitForNames();
    EXPECT_EQ(window->Label1->FileName(), source.database());
    EXPECT_TRUE(window->Label2->FileName().isEmpty());
    const QString name = source.database();
    const QString end = name.right(4);

    // The left panel made wide enough, then narrow.
    window->resize(1800, 638);
    // With 1400 pixels the left caption shows the whole name; with 200 it is cut in the middle
    // with an ellipsis, keeping the first two characters and the last four.
    window->Splitter1->setSizes({1400, 400});
    WaitForNames();
    EXPECT_EQ(window->Label1->ShownFileName(), name);

    window->Splitter1->setSizes({200, 1600});
    WaitForNames();
    const QString shown = window->Label1->ShownFileName();
    EXPECT_LT(shown.size(), name.size());
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(end)) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(name.left(2))) << shown.toStdString();
    // The shortened name fits in the caption's width less 80 pixels.
    EXPECT_LE(window->Label1->fontMetrics().horizontalAdvance(shown), window->Label1->width() - 80);
}

TEST_F(ExportWindowTest, ACompanyDroppedIsCopiedWholeAndDrawnBoldGreen)
{
    TTreeNode* company = Db().Item(0);
    // Dragging the company copies its whole subtree, so both trees have the same outline and all
    // 24 feeders are loaded; every database node then turns bold green.
    ASSERT_TRUE(DragToFile({company}));
    EXPECT_FALSE(OnlyHint());
    EXPECT_EQ(Outline(File()), Outline(Db()));
    EXPECT_EQ(Placement().Fiders().CountFiders(), 24);
    for (TTreeNode* node : Db().AllNodes())
        EXPECT_EQ(Look(node), std::make_pair(true, kGreen)) << node->Text().toStdString();
    EXPECT_TRUE(window->btnSave->isEnabled());
    EXPECT_FALSE(window->btnOptions->isEnabled());
    EXPECT_EQ(ui.beeps, 1);
    // The loading of the feeders was shown as progress.
    ASSERT_FALSE(ui.progress.empty());
    // The progress values recorded begin with -25 and end with -1.
    EXPECT_EQ(ui.progress.front(), -25);
    EXPECT_EQ(ui.progress.back(), -1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ExportWindowTest, SelectedFeedersAreDroppedTogetherAndOnlyTheyAndTheirOwnersTurnGreen)
{
    // skip picks the first and third feeders and leaves the second, which must stay plain while
    // the chosen ones, their parent and the company turn bold green.
    TTreeNode* a = DbFirst(kLevelFider);
    TTreeNode* b = DbFirst(kLevelFider, 2);
    TTreeNode* skipped = DbFirst(kLevelFider, 1);
    ASSERT_TRUE(DragToFile({a, b}));
    EXPECT_EQ(Placement().Fiders().CountFiders(), 2);
    for (TTreeNode* node : {a, b, a->Parent(), Db().Item(0)})
        EXPECT_EQ(Look(node), std::make_pair(true, kGreen)) << node->Text().toStdString();
    EXPECT_EQ(Look(skipped), std::make_pair(false, QColor()));
    EXPECT_EQ(Look(DbFirst(kLevelSection, 1)), std::make_pair(false, QColor()));
}

TEST_F(ExportWindowTest, RefusedDropsShowTheirMessages)
{
    struct Case {
        const char* name;
        std::function<TTreeNode*()> node;
        QString message;
        int times;
    };
    // Each case drops a node twice; the first drop must show nothing, the second the case's
    // message the given number of times, and the feeder count must not change.
    const Case cases[] = {
        {"the same feeder twice", [this] { return DbFirst(kLevelFider, 3); },
         QStringLiteral("Элемент с таким именем существует"), 1},
        {"the same company twice: once per branch", [this] { return Db().Item(0); }, QStringLiteral("Элемент скопирован"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Open gives each case a fresh window, and the messages are cleared so only this case's
        // are counted.
        Open();
        ui.messages.clear();
        ASSERT_TRUE(DragToFile({c.node()}));
        EXPECT_TRUE(ui.messages.empty());
        const int feeders = Placement().Fiders().CountFiders();
        ASSERT_TRUE(DragToFile({c.node()}));
        int seen = 0;
        for (const auto& m : ui.messages)
            seen += m.text == c.message ? 1 : 0;
        EXPECT_EQ(seen, c.times);
        EXPECT_EQ(int(ui.messages.size()), c.times);
        EXPECT_EQ(Placement().Fiders().CountFiders(), feeders);
    }
}

TEST_F(ExportWindowTest, DeleteTakesTheOnlyFeederOutWithItsEmptyOwnersAndBringsTheHintBack)
{
    // The copy of the sixth feeder is found by level and key, selected in the exchange tree and
    // deleted with the Delete key.
    TTreeNode* feeder = DbFirst(kLevelFider, 5);
    ASSERT_TRUE(DragToFile({feeder}));
    TTreeNode* copy = Placement().CounterpartOf(kLevelFider, feeder->Key());
    ASSERT_TRUE(copy);
    ClickFile(copy);
    QTest::keyClick(window->TreeView2, Qt::Key_Delete);
    // With its only feeder gone, the emptied owners go too and the hint is the single row again;
    // nothing is left to save and no database node stays marked.
    EXPECT_TRUE(OnlyHint());
    EXPECT_EQ(window->FileModel().rowCount(), 1);
    EXPECT_EQ(Placement().Fiders().CountFiders(), 0);
    EXPECT_FALSE(window->btnSave->isEnabled());
    for (TTreeNode* node : Db().AllNodes())
        EXPECT_EQ(Look(node), std::make_pair(false, QColor())) << node->Text().toStdString();

    // Delete on the hint takes nothing.
    ClickFile(File().Item(0));
    QTest::keyClick(window->TreeView2, Qt::Key_Delete);
    EXPECT_TRUE(OnlyHint());
}

TEST_F(ExportWindowTest, AnExchangeNodeDraggedBackOntoTheDatabaseTreeIsTakenOut)
{
    // Two sections are placed, then the copy of the first is dragged from the exchange tree onto
    // the database tree: it is taken out, the second stays, and the feeder count falls to the
    // second section's number of children.
    TTreeNode* first = DbFirst(kLevelSection);
    TTreeNode* second = DbFirst(kLevelSection, 1);
    ASSERT_TRUE(DragToFile({first, second}));
    ClickFile(Placement().CounterpartOf(kLevelSection, first->Key()));
    const auto data = DragOf(window->TreeView2);
    ASSERT_TRUE(data);
    EXPECT_TRUE(DropOnto(window->TreeView1, data.get()));
    EXPECT_FALSE(Placement().CounterpartOf(kLevelSection, first->Key()));
    EXPECT_TRUE(Placement().CounterpartOf(kLevelSection, second->Key()));
    EXPECT_EQ(Placement().Fiders().CountFiders(), second->Count());
    EXPECT_EQ(Look(first), std::make_pair(false, QColor()));
    EXPECT_EQ(Look(second), std::make_pair(true, kGreen));
    EXPECT_TRUE(window->btnSave->isEnabled());

    // Database nodes dropped onto the database tree are not taken.
    ClickDb(second);
    const auto own = DragOf(window->TreeView1);
    EXPECT_FALSE(DropOnto(window->TreeView1, own.get()));
    EXPECT_TRUE(Placement().CounterpartOf(kLevelSection, second->Key()));
}

TEST_F(ExportWindowTest, TheCheckBoxesChooseWhatGoesAlongAndEnableTheOptions)
{
    TTreeNode* section = DbFirst(kLevelSection);
    ASSERT_TRUE(DragToFile({section}));
    TALLFiders& all = Placement().Fiders();
    // Queues the answer for the next options window: the current options with the given part
    // added. Queued answers are handed out in order, one per options window opened.
    auto answer = [&](TReadOptions part) {
        flOption options = all.Options;
        Include(options, part);
        ui.optionsAnswers.push_back(ScriptedInteraction::OptionsAnswer{options, {}});
    };

    // The topology box toggles its flag straight away and opens no options window.
    QTest::mouseClick(window->cbflTopology, Qt::LeftButton);
    EXPECT_FALSE(Has(all.Options, flTopology));
    QTest::mouseClick(window->cbflTopology, Qt::LeftButton);
    EXPECT_TRUE(Has(all.Options, flTopology));

    answer(flSelectedSamples);
    // Checking samples opens the options window once and applies its answer to the shared options
    // and to the first feeder's own.
    QTest::mouseClick(window->cbflSamples, Qt::LeftButton);
    EXPECT_EQ(ui.optionsWindows, 1);
    EXPECT_TRUE(window->btnOptions->isEnabled());
    EXPECT_TRUE(Has(all.Options, flSelectedSamples));
    EXPECT_TRUE(Has(all.Fider(0)->Options, flSelectedSamples));

    // "Настройки": the options of all feeders.
    ui.optionsAnswers.push_back(ScriptedInteraction::OptionsAnswer{all.Options, {}});
    window->btnOptions->trigger();
    EXPECT_EQ(ui.optionsWindows, 2);

    // A double click on a feeder: its own options.
    TTreeNode* feederCopy = Placement().CounterpartOf(kLevelFider, section->Item(0)->Key());
    ASSERT_TRUE(feederCopy);
    ClickFile(feederCopy);
    flOption own = all.Options;
    Exclude(own, flTopology);
    ui.optionsAnswers.push_back(ScriptedInteraction::OptionsAnswer{own, {}});
    const QModelIndex index = window->FileModel().IndexOf(feederCopy);
    // A double click on the feeder's copy opens the options for that feeder alone; the answer
    // without topology is stored on it.
    QTest::mouseDClick(window->TreeView2->viewport(), Qt::LeftButton, {}, window->TreeView2->visualRect(index).center());
    EXPECT_EQ(ui.optionsWindows, 3);
    EXPECT_EQ(all.FindFiderGuid(feederCopy->Key())->Options, own);

    answer(flSelectedResults);
    QTest::mouseClick(window->cbflResults, Qt::LeftButton);
    EXPECT_EQ(ui.optionsWindows, 4);
    EXPECT_TRUE(Has(all.LVFider(0)->Options, flSelectedResults));

    // Both cleared: no options to set, a double click opens nothing.
    QTest::mouseClick(window->cbflSamples, Qt::LeftButton);
    QTest::mouseClick(window->cbflResults, Qt::LeftButton);
    EXPECT_FALSE(window->btnOptions->isEnabled());
    EXPECT_FALSE(Has(all.Options, flSelectedSamples));
    EXPECT_FALSE(Has(all.Options, flSelectedResults));
    QTest::mouseDClick(window->TreeView2->viewport(), Qt::LeftButton, {}, window->TreeView2->visualRect(index).center());
    EXPECT_EQ(ui.optionsWindows, 4);
    EXPECT_TRUE(ui.optionsAnswers.empty());
}

TEST_F(ExportWindowTest, TheVoltageFilterNarrowsTheDatabaseTreeAndAllBringsItBack)
{
    TTreeNode* feeder = DbFirst(kLevelFider);
    const qint32 key = feeder->Key(); // the tree is read anew: its nodes go
    ASSERT_TRUE(DragToFile({feeder}));
    // Counts feeder nodes after expanding every node of the database tree.
    auto feeders = [&] {
        Db().ExpandAll();
        int n = 0;
        for (TTreeNode* node : Db().AllNodes())
            n += node->Level() == kLevelFider ? 1 : 0;
        return n;
    };
    window->ComboUnom->setFocus();
    struct Step {
        Qt::Key key;
        const char* shown;
        int feeders;
    };
    // Down from Все gives 6 kV with 8 feeders, Down again 10 kV with 16, Home back to Все with all
    // 24, which is 8 plus 16. Each time the tree keeps its one company and the combo its three
    // entries.
    for (const Step step : {Step{Qt::Key_Down, "6", 8}, Step{Qt::Key_Down, "10", 16}, Step{Qt::Key_Home, "Все", 24}}) {
        SCOPED_TRACE(step.shown);
        QTest::keyClick(window->ComboUnom, step.key);
        EXPECT_EQ(window->ComboUnom->currentText(), QString::fromUtf8(step.shown));
        EXPECT_EQ(feeders(), step.feeders);
        EXPECT_EQ(window->DatabaseModel().rowCount(), 1);
        EXPECT_EQ(window->ComboUnom->count(), 3); // every voltage stays selectable
    }
    // The copy is drawn as such in the tree read anew.
    TTreeNode* again = DbFirst(kLevelFider);
    EXPECT_EQ(again->Key(), key);
    EXPECT_EQ(Look(again), std::make_pair(true, kGreen));
}

TEST_F(ExportWindowTest, SavingWritesWhatTheCommandLineWritesOfTheSameFeeders)
{
    TTreeNode* company = Db().Item(0);
    ASSERT_TRUE(DragToFile({company}));
    ui.optionsAnswers.push_back(std::nullopt); // the options window closed with Cancel: the choice stays
    QTest::mouseClick(window->cbflSamples, Qt::LeftButton);
    ui.optionsAnswers.push_back(std::nullopt);
    QTest::mouseClick(window->cbflResults, Qt::LeftButton);
    TypeText(window->Edit1, QStringLiteral("РЭС-7"));

    // The save takes its file name from the scripted file answer, then reports success, disables
    // Save and shows the name in the exchange caption.
    const QString saved = FilePath(QStringLiteral("window.xml"));
    ui.fileAnswers.push_back(saved);
    window->btnSave->trigger();
    EXPECT_TRUE(ui.sawMessage(QStringLiteral("Данные сохранены.")));
    EXPECT_FALSE(window->btnSave->isEnabled());
    WaitForNames();
    EXPECT_EQ(window->Label2->FileName(), saved);

    const QString road = FilePath(QStringLiteral("road.xml"));
    // The same feeders written by ExportByRoad with both flags true must give the same content as
    // the window's save.
    ExportByRoad(FeedersBelow(*company), road, true, true);
    const QString content = ContentOfFile(saved);
    EXPECT_EQ(content, ContentOfFile(road));
    EXPECT_TRUE(content.startsWith(QStringLiteral("фидеры 24, "))) << content.toStdString();
    EXPECT_FALSE(content.contains(QStringLiteral("замеры 0,"))) << content.toStdString();
    // Reading the saved file back gives the database ID typed into the window.
    TImportRun read{QString()};
    read.ReadFile(saved, true);
    EXPECT_EQ(read.Container().IDBD, QStringLiteral("РЭС-7"));

    // A new file after a change offers to save it first.
    ASSERT_TRUE(DragToFile({company}));
    ui.yesNoAnswers.push_back(false);
    window->btnNew->trigger();
    EXPECT_EQ(ui.questions, std::vector<QString>{QStringLiteral("Cохранить изменения?")});
    EXPECT_TRUE(OnlyHint());
    EXPECT_FALSE(window->btnSave->isEnabled());
    WaitForNames();
    EXPECT_TRUE(window->Label2->FileName().isEmpty());
}

TEST_F(ExportWindowTest, SizeAndSplitterAreRememberedBetweenRuns)
{
    // The splitter's first size is read back rather than taken as 400, since the splitter may
    // adjust the sizes it is given; reject closes the window, and the next window opened must come
    // up with that size and splitter.
    window->resize(800, 500);
    window->Splitter1->setSizes({400, 400});
    const int left = window->Splitter1->sizes().front();
    window->reject();
    Open();
    EXPECT_EQ(window->size(), QSize(800, 500));
    EXPECT_EQ(window->Splitter1->sizes().front(), left);
}

// The main window's export command: the database chosen opens the export window and is remembered.
TEST_F(ExportWindowTest, ExportXmlAsksForTheDatabaseAndOpensTheExportWindowOverIt)
{
    // The fixture's window is destroyed first so that any export window found later is the one
    // Button4 opened.
    window.reset();
    TfrmCreateXML main;
    main.show();
    EXPECT_TRUE(main.Button4->isEnabled());
    EXPECT_TRUE(main.Button6->isEnabled());
    RememberDatabase(QStringLiteral("/data/older.fdb"));

    // Cancelled: nothing opens, nothing is remembered.
    ui.databaseAnswers.push_back(QString());
    QTest::mouseClick(main.Button4, Qt::LeftButton);
    EXPECT_EQ(RecentDatabases(), QStringList{QStringLiteral("/data/older.fdb")});

    QString title;
    int companies = -1;
    // This timer reads the export window and closes it from inside its loop, which lets the
    // Button4 click return before the checks below.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* export_ = qobject_cast<TfrmExport*>(w); export_ && export_->isVisible()) {
                title = export_->windowTitle();
                companies = export_->DatabaseModel().rowCount();
                export_->reject();
            }
    });
    ui.databaseAnswers.push_back(source.database());
    QTest::mouseClick(main.Button4, Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("Экспорт данных"));
    EXPECT_EQ(companies, 1);
    // The second ask is offered the recent list unchanged, the cancelled first ask having
    // remembered nothing; afterwards the chosen database comes first.
    ASSERT_EQ(ui.databaseChoices.size(), 2u);
    EXPECT_EQ(ui.databaseChoices[1], QStringList{QStringLiteral("/data/older.fdb")});
    EXPECT_EQ(RecentDatabases(), (QStringList{source.database(), QStringLiteral("/data/older.fdb")}));
    // The window was freed when it closed.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TfrmExport*>(w));
}

} // namespace

// A server that refuses the built-in account the export opens its source with asks for a login to that
// database instead: a wrong password shows the server's reason and the dialog again, the right one
// shows the tree; Cancel leaves the window empty without a message.
TEST_F(ExportWindowTest, ASourceThatRefusesTheBuiltInAccountAsksForALogin)
{
    const QString user = qEnvironmentVariable("MOX_TEST_OTHER_USER");
    const QString password = qEnvironmentVariable("MOX_TEST_OTHER_PASSWORD");
    // Needs a server and a second account from the environment.
    if (TestServer().isEmpty() || user.isEmpty())
        GTEST_SKIP() << "the embedded engine checks no password";
    // Closes the window and prefixes the built-in password with "not", so the next Open is refused
    // with the built-in account.
    const auto refuseBuiltIn = [this] {
        window.reset();
        ConnectionParams refused = RefData().SQLConnection.params();
        refused.password = QStringLiteral("not") + refused.password;
        RefData().SQLConnection.setParams(refused);
    };
    refuseBuiltIn();
    // Two login answers queued, a wrong password and then the right one; the window asks twice and
    // shows a message only for the wrong typed one.
    ui.loginAnswers.push_back(ScriptedInteraction::LoginAnswer{user, QStringLiteral("not") + password, false});
    ui.loginAnswers.push_back(ScriptedInteraction::LoginAnswer{user, password, false});
    Open();
    ASSERT_EQ(ui.loginDialogs.size(), 2u);
    EXPECT_EQ(ui.loginDialogs[0].databaseName, source.database());
    ASSERT_EQ(ui.messages.size(), 1u) << "the built-in account's refusal is not shown, the typed one's is";
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Ошибка при подключении к базе данных\r"
                                                  "сервер базы данных не принял имя пользователя или пароль"));
    EXPECT_GT(Db().Count(), 0) << "the source's tree";
    // After the right login the connection keeps the user typed in.
    EXPECT_EQ(RefData().SQLConnection.params().userName, user);

    refuseBuiltIn();
    ui.messages.clear();
    // A cancelled login: a third dialog, no message, and an empty database tree.
    ui.loginAnswers.push_back(std::nullopt);
    Open();
    EXPECT_EQ(ui.loginDialogs.size(), 3u);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Db().Count(), 0);
}
