// The comparison window "Сравнение справочников" as a person uses it: clicks on the grid's cells, the
// drop-down button of the "Действие" cell and its menu, keys on the grid and the menu, OK and Cancel;
// opened modally by the desktop interaction. One test goes the whole road of an import whose target
// holds a conductor with other data, the action switched to "обновление" in the window.
#include "gui/CompareWindow.h"

#include "gui/GuiInteraction.h"
#include "models/CompareTableModel.h"

#include "exchange/ImportFixture.h"
#include "references/RefCollection.h"
#include "support/CompareRows.h"
#include "support/ModalAnswer.h"
#include "support/TestSettings.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

constexpr int kSame = 0;
constexpr int kExists = 1;
constexpr int kMissing = 2;

// A balance the target has as it stands, a conductor it has with other data, a transformer it lacks.
TCompareTable ThreeStatuses()
{
    return {CompareRow(kTypeRefBalance, QStringLiteral("Баланс"), QStringLiteral("Сетевая компания"), kSyncSame, kActionNone, 1, 4),
            CompareRow(1, QStringLiteral("провод или кабель"), QStringLiteral("АС-95(10кВ)"), kSyncExists, kActionAdd, -1, 12),
            CompareRow(4, QStringLiteral("двухобмоточный трансформатор"), QStringLiteral("ТМ-400/10"), kSyncMissing, kActionAdd, -1, -1)};
}

// What a row may change: its action and decision.
QStringList Decisions(const TCompareTable& table)
{
    QStringList lines;
    for (const TCompareRow& row : table)
        lines << QStringLiteral("%1 %2 %3 %4").arg(row.Sync, row.Sync2).arg(row.SyncID).arg(row.IDBD);
    return lines;
}


QRect Cell(TFrmBD& w, int row, int column) { return w.DBGridEh1->visualRect(w.Model->index(row, column)); }

void ClickCell(TFrmBD& w, int row, int column)
{
    QTest::mouseClick(w.DBGridEh1->viewport(), Qt::LeftButton, {}, Cell(w, row, column).center());
    ASSERT_EQ(w.DBGridEh1->currentIndex().row(), row);
}

// The drop-down button is shown on the current row's "Действие" cell.
void ExpectButtonOnActionCell(TFrmBD& w, int row)
{
    ASSERT_TRUE(w.ButtonAction->isVisible());
    const QRect cell = Cell(w, row, TCompareTableModel::ColAction);
    EXPECT_TRUE(cell.contains(w.ButtonAction->geometry())) << "the button lies in the cell";
    EXPECT_EQ(w.ButtonAction->geometry().right(), cell.right()) << "at the cell's right edge";
}

void ClickMenuItem(QMenu* menu, QAction* item)
{
    ASSERT_TRUE(menu->isVisible()) << "the action menu is open";
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    EXPECT_FALSE(menu->isVisible());
}

// Lets `person` act in the comparison window that opens next, modally, once the event loop runs; the
// window is closed should the person leave it open. `shown` tells whether a window was there.
void AnswerComparisonWindow(const std::function<void(TFrmBD&)>& person, bool& shown)
{
    AnswerModalWindow<TFrmBD>(person, &shown);
}

class CompareWindow : public SettingsTest {
protected:
    GuiInteraction gui;
    TCompareTable table = ThreeStatuses();

    // Opens the window through the desktop interaction while `person` acts in it (the window is closed
    // should the person leave it open); what the interaction answered.
    bool CompareAnswering(const std::function<void(TFrmBD&)>& person)
    {
        bool shown = false;
        AnswerComparisonWindow(person, shown);
        const bool answer = gui.compareReferences(table);
        EXPECT_TRUE(shown) << "the comparison window was shown";
        return answer;
    }
};

// What a person does in the window, named for the test's name.
struct WindowStep {
    const char* name;
    std::function<void(TFrmBD&)> act;
};

void PrintTo(const WindowStep& c, std::ostream* os) { *os << c.name; }

// The same choice by mouse alone and by keys alone: "обновление" for the row that exists, then OK.
class CompareWindowChoice : public CompareWindow, public ::testing::WithParamInterface<WindowStep> {};

TEST_P(CompareWindowChoice, UpdateChosenForTheRowThatExistsComesBackOnOK)
{
    const bool confirmed = CompareAnswering([](TFrmBD& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Сравнение справочников"));
        GetParam().act(w);
        EXPECT_EQ(w.Model->index(kExists, TCompareTableModel::ColAction).data().toString(), QStringLiteral("обновление"))
            << "the grid shows the choice";
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    });
    ASSERT_TRUE(confirmed);
    TCompareTable expected = ThreeStatuses();
    expected[kExists].Sync2 = QStringLiteral("обновление");
    expected[kExists].SyncID = 0;
    EXPECT_EQ(Decisions(table), Decisions(expected));
}

INSTANTIATE_TEST_SUITE_P(
    ByMouseAndByKeys, CompareWindowChoice,
    ::testing::Values(
        WindowStep{"Mouse",
                   [](TFrmBD& w) {
                       ClickCell(w, kExists, TCompareTableModel::ColType);
                       ExpectButtonOnActionCell(w, kExists);
                       QTest::mouseClick(w.ButtonAction, Qt::LeftButton);
                       EXPECT_EQ(w.PopupMenu1->activeAction(), w.N1) << "the menu opens on the row's action";
                       EXPECT_EQ(w.N1->text(), QStringLiteral("добавление"));
                       EXPECT_EQ(w.N2->text(), QStringLiteral("обновление"));
                       ClickMenuItem(w.PopupMenu1, w.N2);
                   }},
        WindowStep{"Keys",
                   [](TFrmBD& w) {
                       ClickCell(w, kSame, TCompareTableModel::ColName);
                       QTest::keyClick(w.DBGridEh1, Qt::Key_Down);
                       ASSERT_EQ(w.DBGridEh1->currentIndex().row(), kExists);
                       ExpectButtonOnActionCell(w, kExists);
                       QTest::keyClick(w.DBGridEh1, Qt::Key_Down, Qt::AltModifier);
                       ASSERT_TRUE(w.PopupMenu1->isVisible());
                       QTest::keyClick(w.PopupMenu1, Qt::Key_Down);
                       QTest::keyClick(w.PopupMenu1, Qt::Key_Return);
                       EXPECT_FALSE(w.PopupMenu1->isVisible());
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompareWindow, RowsThatDoNotExistOfferNoButtonAndNoMenu)
{
    const bool confirmed = CompareAnswering([](TFrmBD& w) {
        for (int row : {kSame, kMissing}) {
            SCOPED_TRACE(row);
            ClickCell(w, kExists, TCompareTableModel::ColSync);
            ASSERT_TRUE(w.ButtonAction->isVisible());
            ClickCell(w, row, TCompareTableModel::ColAction);
            EXPECT_FALSE(w.ButtonAction->isVisible()) << "the button goes with the row";
            // Where the button would be, double clicks, and every key that opens the menu or edits.
            const QRect cell = Cell(w, row, TCompareTableModel::ColAction);
            QTest::mouseClick(w.DBGridEh1->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
            QTest::mouseDClick(w.DBGridEh1->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::keyClick(w.DBGridEh1, Qt::Key_Down, Qt::AltModifier);
            QTest::keyClick(w.DBGridEh1, Qt::Key_F4);
            QTest::keyClick(w.DBGridEh1, Qt::Key_F2);
            QTest::keyClick(w.DBGridEh1, Qt::Key_Space);
            QTest::keyClicks(w.DBGridEh1, QStringLiteral("a"));
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu";
            EXPECT_FALSE(w.PopupMenu1->isVisible());
            const QList<QWidget*> inGrid = w.DBGridEh1->viewport()->findChildren<QWidget*>();
            EXPECT_EQ(inGrid, QList<QWidget*>({w.ButtonAction})) << "no editor";
            EXPECT_EQ(QApplication::focusWidget(), w.DBGridEh1);
        }
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(Decisions(table), Decisions(ThreeStatuses()));
}

// Leaving the window without OK, after "обновление" was chosen, keeps the table as it came.
class CompareWindowLeave : public CompareWindow, public ::testing::WithParamInterface<WindowStep> {};

TEST_P(CompareWindowLeave, KeepsTheTableAsItCame)
{
    const bool confirmed = CompareAnswering([](TFrmBD& w) {
        ClickCell(w, kExists, TCompareTableModel::ColAction);
        QTest::mouseClick(w.ButtonAction, Qt::LeftButton);
        ClickMenuItem(w.PopupMenu1, w.N2);
        ASSERT_EQ(w.cdsAllFiders[kExists].SyncID, 0);
        GetParam().act(w);
    });
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(Decisions(table), Decisions(ThreeStatuses()));
}

INSTANTIATE_TEST_SUITE_P(
    CancelAndEscape, CompareWindowLeave,
    ::testing::Values(WindowStep{"Cancel", [](TFrmBD& w) { QTest::mouseClick(w.BitBtn2, Qt::LeftButton); }},
                      WindowStep{"Escape", [](TFrmBD& w) { QTest::keyClick(w.DBGridEh1, Qt::Key_Escape); }},
                      WindowStep{"CloseBox", [](TFrmBD& w) { w.close(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether a column shows its title and every text of its rows whole (with room for the drop-down
// button in the action column).
void ExpectColumnFits(TFrmBD& w, int column)
{
    QTableView* grid = w.DBGridEh1;
    const QFontMetrics metrics(grid->font());
    const int textMargins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const int button = column == TCompareTableModel::ColAction ? grid->verticalHeader()->defaultSectionSize() : 0;
    const QString title = w.Model->headerData(column, Qt::Horizontal).toString();
    EXPECT_GE(grid->columnWidth(column), QFontMetrics(grid->horizontalHeader()->font()).horizontalAdvance(title) + textMargins)
        << title.toStdString();
    QStringList texts;
    for (int row = 0; row < w.Model->rowCount(); ++row)
        texts << w.Model->index(row, column).data().toString();
    if (column == TCompareTableModel::ColAction)
        texts << kActionAdd << kActionUpdate; // what the menu may put there
    for (const QString& text : texts)
        EXPECT_GE(grid->columnWidth(column), metrics.horizontalAdvance(text) + textMargins + button) << text.toStdString();
}

TEST_F(CompareWindow, TextsFitTheirColumnsAndTheColumnsTheWindow)
{
    TFrmBD w(table);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (int column = 0; column < w.Model->columnCount(); ++column)
        ExpectColumnFits(w, column);
    EXPECT_FALSE(w.DBGridEh1->horizontalScrollBar()->isVisible()) << "every column in sight";
    EXPECT_FALSE(w.DBGridEh1->verticalScrollBar()->isVisible()) << "every row of a short table in sight";
    EXPECT_GE(w.BitBtn1->width(), QFontMetrics(w.BitBtn1->font()).horizontalAdvance(w.BitBtn1->text()));
    EXPECT_GE(w.BitBtn2->width(), QFontMetrics(w.BitBtn2->font()).horizontalAdvance(w.BitBtn2->text()));
    EXPECT_EQ(w.ButtonBox->standardButton(w.BitBtn1), QDialogButtonBox::Ok);
    EXPECT_EQ(w.ButtonBox->standardButton(w.BitBtn2), QDialogButtonBox::Cancel);
}

// The longest kind beside an item name at its full length is wider than the test screen: the window
// keeps to the screen, the kind, status and action still show whole, and only the item column gives
// way, its whole text in the cell's tip.
TEST_F(CompareWindow, OnANarrowScreenOnlyTheItemColumnGivesWay)
{
    const QString longName = QStringLiteral("ТРДН-25000/110 с расщеплённой обмоткой низшего напряжения 6 кВ").left(kNameSize);
    table.push_back(CompareRow(5, QStringLiteral("двухобмоточный трансформатор с расщепленной обмоткой").left(kTypeSize), longName,
                        kSyncExists, kActionUpdate, 0, 30));
    TFrmBD w(table);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QFontMetrics metrics(w.DBGridEh1->font());
    ASSERT_GT(metrics.horizontalAdvance(longName) + metrics.horizontalAdvance(table.back().Type)
                  + w.DBGridEh1->columnWidth(TCompareTableModel::ColSync) + w.DBGridEh1->columnWidth(TCompareTableModel::ColAction),
              w.screen()->availableGeometry().width())
        << "the case needs a screen narrower than the texts";
    EXPECT_LE(w.frameGeometry().width(), w.screen()->availableGeometry().width());
    for (int column : {TCompareTableModel::ColType, TCompareTableModel::ColSync, TCompareTableModel::ColAction})
        ExpectColumnFits(w, column);
    EXPECT_FALSE(w.DBGridEh1->horizontalScrollBar()->isVisible());
    EXPECT_GT(w.DBGridEh1->columnWidth(TCompareTableModel::ColName), metrics.horizontalAdvance(QStringLiteral("ТРДН-25000/110")));
    EXPECT_EQ(w.Model->index(3, TCompareTableModel::ColName).data(Qt::ToolTipRole).toString(), longName);
}

TEST_F(CompareWindow, TheWindowOpensAtTheSizeItWasLeftAt)
{
    const QSize chosen(1000, 560);
    {
        TFrmBD w(table);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_NE(w.size(), chosen);
        w.resize(chosen);
        QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    }
    TFrmBD again(table);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(again.size(), chosen);
    // The button follows the row when the columns are wider than before.
    ClickCell(again, kExists, TCompareTableModel::ColName);
    ExpectButtonOnActionCell(again, kExists);
}

// The interaction of the tests, with the real comparison window.
class WindowComparison : public ScriptedInteraction {
public:
    GuiInteraction gui;
    bool compareReferences(TCompareTable& table) override
    {
        comparisonTables.push_back(table);
        return gui.compareReferences(table);
    }
};

// The target holds the file's first conductor under its key with another resistance: the comparison
// says "существует"; the person switches the row to "обновление" in the window, and the import updates
// the target's row with the file's data, asking no additional parameter.
TEST_F(Import, UpdateChosenInTheComparisonWindowUpdatesTheTargetsRow)
{
    WindowComparison person;
    const QString file = Exported();
    TALLFiders all;
    ReadAndPlace(all, file);
    all.SilentMode = false;
    const RefClasses::TProvod& conductor = *all.Reference.Provods().At(0);
    const int existing = ConductorWithOtherValues(conductor);
    ASSERT_GT(existing, 0);
    target.connection().close();

    bool shown = false;
    AnswerComparisonWindow(
        [&](TFrmBD& w) {
            int exists = -1;
            for (int r = 0; r < w.Model->rowCount(); ++r)
                if (w.Model->index(r, TCompareTableModel::ColSync).data().toString() == QStringLiteral("существует")) {
                    EXPECT_EQ(exists, -1) << "one row exists with other data";
                    exists = r;
                }
            ASSERT_GE(exists, 0) << "a row exists with other data";
            EXPECT_TRUE(w.Model->index(exists, TCompareTableModel::ColName).data().toString().startsWith(conductor.Marka));
            w.DBGridEh1->scrollTo(w.Model->index(exists, 0));
            ClickCell(w, exists, TCompareTableModel::ColName);
            QTest::mouseClick(w.ButtonAction, Qt::LeftButton);
            ClickMenuItem(w.PopupMenu1, w.N2);
            QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        },
        shown);
    ASSERT_TRUE(WriteBD_2(RefData().SQLConnection, all));
    RefData().SQLConnection.close();

    EXPECT_TRUE(shown) << "the comparison window was shown";
    EXPECT_EQ(person.comparisonTables.size(), 1u);
    EXPECT_TRUE(person.addStrDialogs.empty()) << "an update asks no additional parameter";
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "Provods" p join "ProvodTypes" t on t."Ident"=p."ProvodType" )"
                                           R"(where p."Marka"=? and p.F=? and t."Unom"=?)"),
                            {QVariant(conductor.Marka), QVariant(conductor.F), QVariant(conductor.Unom)}),
              1)
        << "no second conductor of that key";
    SqlStatement& stored = target.connection().execute(QStringLiteral(R"(select R0, X0, "Idop" from "Provods" where "Ident"=?)"),
                                                       {QVariant(existing)});
    ASSERT_TRUE(stored.next());
    EXPECT_DOUBLE_EQ(RealValue(stored.value(0)), conductor.R0) << "the target's row now holds the file's data";
    EXPECT_DOUBLE_EQ(RealValue(stored.value(1)), conductor.X0);
    EXPECT_EQ(IntValue(stored.value(2)), conductor.Idop);
    stored.finish();
    EXPECT_GT(target.scalar(QStringLiteral(R"(select count(*) from "Fiders")")), 0);
}

} // namespace
