// The export settings window "Настройки экспорта" driven as a person drives it: which tabs and grids
// appear for which options, which dates each grid lists and how they are ticked, the "Перенести" lists,
// check-box clicks, the "#" title, and what OK and Cancel leave in the caller's table.
#include "SamplesDriver.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <memory>

namespace {

// Each set starts from kDefaultOptions and adds one bit per part shown: flSelectedSamples for the
// samples part, flSelectedResults for the results part.
constexpr flOption kSamples = kDefaultOptions | (1u << flSelectedSamples);
constexpr flOption kResults = kDefaultOptions | (1u << flSelectedResults);
constexpr flOption kBoth = kSamples | kResults;

// January with everything (power, energy and power results ticked), February with power only, March
// mixed in power (ticked for some feeders, not for others) and ticked in energy, with a change mark
// left over from an earlier window; April with energy and energy results (ticked).
TTableSampleDates Year()
{
    // A date is listed only in the grids whose kinds it has, so February appears only among the
    // power samples. The marks set the starting boxes: March's _IsGrayP shows as a partly ticked
    // box.
    return {Date(1, "Январь 2023", {2023, 1, 1}, {2023, 1, 31}, {&TSampleDate::P, &TSampleDate::W, &TSampleDate::Pr, &TSampleDate::Wr},
                 {_CheckedP, _CheckedW, _CheckedPr}),
            Date(2, "Февраль 2023", {2023, 2, 1}, {2023, 2, 28}, {&TSampleDate::P}),
            Date(3, "Март 2023", {2023, 3, 1}, {2023, 3, 31}, {&TSampleDate::P, &TSampleDate::W, &TSampleDate::Pr},
                 {_IsGrayP, _CheckedW, _IsChangeP}),
            Date(4, "Апрель 2023", {2023, 4, 1}, {2023, 4, 30}, {&TSampleDate::W, &TSampleDate::Wr}, {_CheckedWr})};
}

const QString kJan = QStringLiteral("Январь 2023");
const QString kFeb = QStringLiteral("Февраль 2023");
const QString kMar = QStringLiteral("Март 2023");
const QString kApr = QStringLiteral("Апрель 2023");

// `dates` is the caller's table, which the window reads when it is built and writes back only on
// OK; `window` owns the window under test.
struct SamplesWindow : ::testing::Test {
    TTableSampleDates dates = Year();
    std::unique_ptr<TfrmSamples> window;

    // Replaces any earlier window and waits until the new one is exposed, so clicks land on
    // widgets that have been laid out and painted.
    TfrmSamples& Open(flOption options)
    {
        window = std::make_unique<TfrmSamples>(options, dates);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    // The button must close the window, leaving it hidden with the given result code.
    void Press(QPushButton* button, QDialog::DialogCode expected)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->result(), expected);
    }
    // Reads the marks of date `ident` from the caller's table; an unknown ident fails the test and
    // gives 0.
    TStateCheck MarksOf(qint32 ident) const
    {
        for (const TSampleDate& date : dates)
            if (date.Ident == ident)
                return date.selected;
        ADD_FAILURE() << "no date " << ident;
        return 0;
    }
};

QStringList Tabs(QTabWidget* tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

QStringList Titles(QTableView* grid)
{
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

TEST_F(SamplesWindow, BothPartsHaveTheirTabsAndEachGridListsTheDatesOfItsKindNewestFirst)
{
    TfrmSamples& w = Open(kBoth);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Настройки экспорта"));
    ASSERT_NE(w.PageControlType, nullptr);
    EXPECT_EQ(Tabs(w.PageControlType), QStringList({QStringLiteral("Замеры"), QStringLiteral("Результаты")}));
    for (TFramePW* part : {w.FrSam, w.FrRes}) {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(Tabs(part->PageControlPW), QStringList({QStringLiteral("Мощность"), QStringLiteral("Электроэнергия")}));
    }
    EXPECT_EQ(w.BitBtn1->text(), QStringLiteral("Сохранить"));
    EXPECT_EQ(w.BitBtn2->text(), QStringLiteral("Отмена"));

    struct Grid {
        const char* label;
        TFrameOptions* frame;
        QStringList periods;
        std::vector<Qt::CheckState> checks;
        bool transferList;
    };
    // Periods are newest first. Checks give each row's box in that order: for energy results,
    // April has _CheckedWr and is ticked, and January has the kind but no mark, so it is unticked.
    // transferList says whether the "Перенести" panel shows.
    const Grid grids[] = {
        {"power samples", w.FrP, {kMar, kFeb, kJan}, {Qt::PartiallyChecked, Qt::Unchecked, Qt::Checked}, true},
        {"energy samples", w.FrW, {kApr, kMar, kJan}, {Qt::Unchecked, Qt::Checked, Qt::Checked}, true},
        {"power results", w.FrPr, {kMar, kJan}, {Qt::Unchecked, Qt::Checked}, false},
        {"energy results", w.FrWr, {kApr, kJan}, {Qt::Checked, Qt::Unchecked}, false},
    };
    // The person walks through the tabs; each shows its own grid.
    const std::pair<QString, QString> tabs[] = {{QStringLiteral("Замеры"), QStringLiteral("Мощность")},
                                                {QStringLiteral("Замеры"), QStringLiteral("Электроэнергия")},
                                                {QStringLiteral("Результаты"), QStringLiteral("Мощность")},
                                                {QStringLiteral("Результаты"), QStringLiteral("Электроэнергия")}};
    // Clicking the top tab and then the inner tab must show exactly one grid and hide the other
    // three, which proves each tab pair leads to its own frame.
    for (int i = 0; i < 4; ++i) {
        const Grid& g = grids[i];
        SCOPED_TRACE(g.label);
        ClickTab(w.PageControlType, tabs[i].first);
        ClickTab((i < 2 ? w.FrSam : w.FrRes)->PageControlPW, tabs[i].second);
        ASSERT_NE(g.frame, nullptr);
        QTableView* grid = g.frame->DBGridEh1;
        EXPECT_TRUE(grid->isVisible());
        for (const Grid& other : grids) {
            if (other.frame != g.frame) {
                EXPECT_FALSE(other.frame->DBGridEh1->isVisible()) << other.label;
            }
        }
        EXPECT_EQ(Titles(grid), QStringList({QStringLiteral("#"), QStringLiteral("Период"), QStringLiteral("Начало"),
                                             QStringLiteral("Окончание")}));
        EXPECT_EQ(grid->columnWidth(1), 149);
        EXPECT_EQ(grid->columnWidth(2), 107);
        EXPECT_EQ(grid->columnWidth(3), 106);
        EXPECT_EQ(Periods(grid), g.periods);
        EXPECT_EQ(Checks(grid), g.checks);
        EXPECT_EQ(g.frame->GroupBox1->title(), QStringLiteral("Экспортируемые периоды"));
        EXPECT_EQ(g.frame->Panel1->isVisible(), g.transferList) << "only samples have the \"Перенести\" list";
    }
    // Start and end dates are shown as day.month.year text.
    const int jan = RowOf(w.FrWr->DBGridEh1, kJan);
    EXPECT_EQ(w.FrWr->DBGridEh1->model()->index(jan, 2).data().toString(), QStringLiteral("01.01.2023"));
    EXPECT_EQ(w.FrWr->DBGridEh1->model()->index(jan, 3).data().toString(), QStringLiteral("31.01.2023"));
    EXPECT_EQ(w.FrP->Label1->text(), QStringLiteral("Перенести"));
    QStringList items;
    for (int i = 0; i < w.FrP->ComboBox1->count(); ++i)
        items << w.FrP->ComboBox1->itemText(i);
    EXPECT_EQ(items, QStringList({QStringLiteral("Все замеры"), QStringLiteral("Только ГУ"),
                                  QStringLiteral("Только узлы нагрузки"), QStringLiteral("Не переносить")}));
}

// With one part only there are no tabs on top: the part's holder fills the window, with its own two tabs.
TEST_F(SamplesWindow, OnePartAloneFillsTheWindowWithoutTopTabs)
{
    // The table is reset before each pass so both passes open on the same dates.
    for (const bool samples : {true, false}) {
        SCOPED_TRACE(samples ? "samples only" : "results only");
        dates = Year();
        TfrmSamples& w = Open(samples ? kSamples : kResults);
        // With one part there is no top tab widget, so every tab widget found is that part's own
        // power/energy pair; the other part's holder and frames are null.
        EXPECT_EQ(w.PageControlType, nullptr);
        for (QTabWidget* tabs : w.findChildren<QTabWidget*>())
            EXPECT_EQ(Tabs(tabs), QStringList({QStringLiteral("Мощность"), QStringLiteral("Электроэнергия")}));
        TFramePW* part = samples ? w.FrSam : w.FrRes;
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(samples ? w.FrRes : w.FrSam, nullptr);
        EXPECT_EQ(w.FrP != nullptr, samples);
        EXPECT_EQ(w.FrPr != nullptr, !samples);
        // The holder is a direct child of PanelMain and fills it to within 8 pixels each way.
        EXPECT_EQ(part->parentWidget(), w.PanelMain);
        EXPECT_GE(part->width(), w.PanelMain->width() - 8);
        EXPECT_GE(part->height(), w.PanelMain->height() - 8);
        EXPECT_EQ(Periods((samples ? w.FrP : w.FrPr)->DBGridEh1), samples ? QStringList({kMar, kFeb, kJan})
                                                                         : QStringList({kMar, kJan}));
    }
}

TEST_F(SamplesWindow, TheTransferListsOpenOnTheirFlags)
{
    struct Case {
        bool pHead, pLoads, wHead, wLoads;
        int pIndex, wIndex;
    };
    // The list index comes from the head and loads flags: both on gives 0 "Все замеры", head only
    // gives 1, loads only gives 2, and neither gives 3 "Не переносить". In the second case, power
    // has head only (1) and energy has loads only (2).
    const Case cases[] = {{true, true, false, false, 0, 3},
                          {true, false, false, true, 1, 2},
                          {false, true, true, false, 2, 1},
                          {false, false, true, true, 3, 0}};
    for (const Case& c : cases) {
        flOption options = kSamples;
        // Each case's options are built from kSamples by setting or clearing the four flags.
        for (const auto& [on, flag] : {std::pair(c.pHead, flPSamples), std::pair(c.pLoads, flPLoads),
                                       std::pair(c.wHead, flWSamples), std::pair(c.wLoads, flWLoads)})
            on ? Include(options, flag) : Exclude(options, flag);
        SCOPED_TRACE(options);
        TfrmSamples& w = Open(options);
        EXPECT_EQ(w.FrP->ComboBox1->currentIndex(), c.pIndex);
        EXPECT_EQ(w.FrW->ComboBox1->currentIndex(), c.wIndex);
        // Presetting a list's index must not make its change handler rewrite FOptions.
        EXPECT_EQ(w.FOptions, options) << "presetting the lists changes nothing";
    }
}

TEST_F(SamplesWindow, AChoiceInATransferListSetsOnlyItsPairOfFlags)
{
    // With flPLoads cleared only the power head flag is left, so the power list opens at index 1.
    flOption options = kSamples;
    Exclude(options, flPLoads);
    TfrmSamples& w = Open(options);
    EXPECT_EQ(w.FrP->ComboBox1->currentText(), QStringLiteral("Только ГУ"));

    // "Не переносить" with the keyboard on the power tab.
    w.FrP->ComboBox1->setFocus();
    // Two Down keys move from index 1 to 3, "Не переносить", which also clears flPSamples, so both
    // power flags end up off.
    QTest::keyClick(w.FrP->ComboBox1, Qt::Key_Down);
    QTest::keyClick(w.FrP->ComboBox1, Qt::Key_Down);
    EXPECT_EQ(w.FrP->ComboBox1->currentText(), QStringLiteral("Не переносить"));
    flOption expected = options;
    Exclude(expected, flPSamples);
    EXPECT_EQ(w.FOptions, expected);

    // "Только узлы нагрузки" on the energy tab.
    ClickTab(w.FrSam->PageControlPW, QStringLiteral("Электроэнергия"));
    // Index 2 clears flWSamples and keeps flWLoads; only the energy pair changes.
    w.FrW->ComboBox1->setCurrentIndex(2);
    Exclude(expected, flWSamples);
    EXPECT_EQ(w.FOptions, expected);
    EXPECT_EQ(w.FrP->ComboBox1->currentIndex(), 3) << "the power list is left alone";

    // "Все замеры" back on the power tab.
    ClickTab(w.FrSam->PageControlPW, QStringLiteral("Мощность"));
    // Index 0 sets both power flags again.
    w.FrP->ComboBox1->setCurrentIndex(0);
    Include(expected, flPSamples);
    Include(expected, flPLoads);
    EXPECT_EQ(w.FOptions, expected);
}

TEST_F(SamplesWindow, ACheckBoxClickMarksItsRowChangedAndOkWritesTheMarks)
{
    TfrmSamples& w = Open(kBoth);
    QTableView* power = w.FrP->DBGridEh1;
    // ClickCheckBox clicks the indicator where the style paints it, so the tick goes through the
    // view's own editing path.
    ClickCheckBox(power, kFeb); // unticked -> ticked
    ClickCheckBox(power, kMar); // mixed -> ticked
    EXPECT_EQ(CheckOf(power, kFeb), Qt::Checked);
    EXPECT_EQ(CheckOf(power, kMar), Qt::Checked);
    // Locate moves the frame's data set to March's row so that its change and mixed flags can be
    // read after the click.
    ASSERT_TRUE(w.FrP->ClientDataSet1.Locate(QStringLiteral("Name"), {kMar}));
    EXPECT_TRUE(w.FrP->ClientDataSet1isChange.AsBoolean());
    EXPECT_FALSE(w.FrP->ClientDataSet1isGray.AsBoolean());
    EXPECT_FALSE(w.FrP->ClientDataSet1isGray.IsNull()) << "the after-edit rule clears the mixed state";

    ClickTab(w.PageControlType, QStringLiteral("Результаты"));
    ClickCheckBox(w.FrPr->DBGridEh1, kJan); // ticked -> unticked
    EXPECT_EQ(CheckOf(w.FrPr->DBGridEh1, kJan), Qt::Unchecked);
    // The window edits its own copy, so February's marks in the caller's table stay 0 until OK.
    EXPECT_EQ(MarksOf(2), 0) << "nothing reaches the table before OK";

    // OK writes each kind's tick plus a change mark for every clicked row. January loses
    // _CheckedPr and gains _IsChangePr, February gains _CheckedP and _IsChangeP, March gains the
    // same but keeps _IsGrayP, and April is untouched.
    Press(w.BitBtn1, QDialog::Accepted);
    EXPECT_EQ(MarksOf(1), Marks({_CheckedP, _CheckedW, _IsChangePr}));
    EXPECT_EQ(MarksOf(2), Marks({_CheckedP, _IsChangeP}));
    EXPECT_EQ(MarksOf(3), Marks({_CheckedP, _IsChangeP, _IsGrayP, _CheckedW})) << "the window never clears a mixed mark";
    EXPECT_EQ(MarksOf(4), Marks({_CheckedWr}));
}

// A mixed date nobody touched counts as neither chosen nor changed, so the feeders keep their choices;
// a mark of a kind the date has no row for is cleared when its part is shown, kept when it is not.
TEST_F(SamplesWindow, AMixedDateLeftAloneStaysMixed)
{
    // May has only the energy kind but carries a power mark and a power-results mark, so there is
    // no row for either of them.
    dates.push_back(Date(5, "Май 2023", {2023, 5, 1}, {2023, 5, 31}, {&TSampleDate::W}, {_CheckedP, _CheckedPr}));
    TfrmSamples& w = Open(kSamples);
    EXPECT_EQ(CheckOf(w.FrP->DBGridEh1, kMar), Qt::PartiallyChecked);
    Press(w.BitBtn1, QDialog::Accepted);
    // March was left mixed: it keeps _IsGrayP, gets no _CheckedP, and loses its leftover
    // _IsChangeP.
    EXPECT_EQ(MarksOf(3), Marks({_IsGrayP, _CheckedW}));
    EXPECT_EQ(MarksOf(1), Marks({_CheckedP, _CheckedW, _CheckedPr}));
    EXPECT_EQ(MarksOf(5), Marks({_CheckedPr}));
}

TEST_F(SamplesWindow, CancelLeavesTheChoicesAsTheyCame)
{
    TfrmSamples& w = Open(kBoth);
    ClickCheckBox(w.FrP->DBGridEh1, kFeb);
    // The "#" title clicks change every row in the window, but with Cancel none of this may reach
    // the table.
    ClickTitle(w.FrP->DBGridEh1, QStringLiteral("#"));
    ClickTab(w.FrSam->PageControlPW, QStringLiteral("Электроэнергия"));
    ClickTitle(w.FrW->DBGridEh1, QStringLiteral("#"));
    Press(w.BitBtn2, QDialog::Rejected);

    // Cancel leaves the table as it came, except that change marks were cleared at load; for
    // example, March ends as {_IsGrayP, _CheckedW}.
    TTableSampleDates expected = Year();
    for (TSampleDate& date : expected)
        for (TrecordCheck change : {_IsChangeP, _IsChangeW, _IsChangePr, _IsChangeWr})
            Exclude(date.selected, change); // cleared when the grids were loaded
    for (const TSampleDate& date : expected)
        EXPECT_EQ(MarksOf(date.Ident), date.selected) << date.Name.toStdString();
}

// Each click on a title flips what the next click on "#" gives every row; the first "#" clears.
TEST_F(SamplesWindow, TheNumberTitleGivesEveryRowTheValueThatEveryTitleClickFlips)
{
    struct Case {
        std::vector<const char*> titles;
        Qt::CheckState all;
    };
    // The value starts as unticked, "#" applies it to every row, and each title click, "#"
    // included, then flips it. For "#, Начало, #": the first "#" unticks and flips to ticked,
    // "Начало" flips back, and the second "#" unticks.
    const Case cases[] = {{{"#"}, Qt::Unchecked},
                          {{"#", "#"}, Qt::Checked},
                          {{"Период", "#"}, Qt::Checked},
                          {{"#", "Начало", "#"}, Qt::Unchecked},
                          {{"Окончание", "Период", "#"}, Qt::Unchecked}};
    for (const Case& c : cases) {
        QStringList titles;
        for (const char* t : c.titles)
            titles << QString::fromUtf8(t);
        SCOPED_TRACE(titles.join(QStringLiteral(", ")).toStdString());
        // The previous pass accepted and wrote marks, so the table is reset and a new window
        // opened.
        dates = Year();
        TfrmSamples& w = Open(kSamples);
        for (const QString& title : titles)
            ClickTitle(w.FrP->DBGridEh1, title);
        EXPECT_EQ(Checks(w.FrP->DBGridEh1), std::vector<Qt::CheckState>(3, c.all));

        // The energy grid keeps its own value: its first "#" clears.
        ClickTab(w.FrSam->PageControlPW, QStringLiteral("Электроэнергия"));
        ClickTitle(w.FrW->DBGridEh1, QStringLiteral("#"));
        EXPECT_EQ(Checks(w.FrW->DBGridEh1), std::vector<Qt::CheckState>(3, Qt::Unchecked));

        Press(w.BitBtn1, QDialog::Accepted);
        // Every row of both grids carries its change mark. Energy rows are all unticked, so
        // January and March lose _CheckedW. The results part is not shown, so January keeps
        // _CheckedPr, and March keeps _IsGrayP.
        const TStateCheck power = c.all == Qt::Checked ? Marks({_CheckedP, _IsChangeP}) : Marks({_IsChangeP});
        EXPECT_EQ(MarksOf(1), TStateCheck(power | Marks({_IsChangeW, _CheckedPr})));
        EXPECT_EQ(MarksOf(2), power);
        EXPECT_EQ(MarksOf(3), TStateCheck(power | Marks({_IsGrayP, _IsChangeW})));
        EXPECT_EQ(MarksOf(4), Marks({_IsChangeW, _CheckedWr}));
    }
}

// Two dates of the same start and end: the grid lists both, but at OK both take the marks of the first
// row with those dates.
TEST_F(SamplesWindow, TwoDatesOfTheSameStartAndEndBothTakeTheFirstRowsMarks)
{
    const QString first = QStringLiteral("Май А");
    const QString second = QStringLiteral("Май Б");
    for (const QString& clicked : {first, second}) {
        SCOPED_TRACE(clicked.toStdString());
        dates = {Date(10, "Май А", {2023, 5, 1}, {2023, 5, 31}, {&TSampleDate::P}),
                 Date(11, "Май Б", {2023, 5, 1}, {2023, 5, 31}, {&TSampleDate::P})};
        TfrmSamples& w = Open(kSamples);
        EXPECT_EQ(Periods(w.FrP->DBGridEh1), QStringList({first, second}));
        ClickCheckBox(w.FrP->DBGridEh1, clicked);
        Press(w.BitBtn1, QDialog::Accepted);
        // At OK rows are matched to dates by start and end, taking the first matching row.
        // Clicking "Май А" ticks and changes both idents; clicking "Май Б" changes only the second
        // row, so both dates stay 0.
        const TStateCheck marks = clicked == first ? Marks({_CheckedP, _IsChangeP}) : TStateCheck(0);
        EXPECT_EQ(MarksOf(10), marks);
        EXPECT_EQ(MarksOf(11), marks);
    }
}

TEST_F(SamplesWindow, FixedSizeCentredWithEveryTextFitting)
{
    TfrmSamples& w = Open(kBoth);
    EXPECT_EQ(w.size(), QSize(448, 324));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    const QPoint centre = w.screen()->availableGeometry().center();
    // A tolerance of 2 pixels allows for rounding when centring the frame on the screen.
    EXPECT_LE((w.frameGeometry().center() - centre).manhattanLength(), 2);

    for (QPushButton* button : {w.BitBtn1, w.BitBtn2})
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    // Every tab pair is clicked in turn because the sizes are checked only on visible grids and
    // panels.
    for (int part = 0; part < 2; ++part) {
        ClickTab(w.PageControlType, Tabs(w.PageControlType)[part]);
        TFramePW* holder = part == 0 ? w.FrSam : w.FrRes;
        for (int kind = 0; kind < 2; ++kind) {
            ClickTab(holder->PageControlPW, Tabs(holder->PageControlPW)[kind]);
            TFrameOptions* frame = part == 0 ? (kind == 0 ? w.FrP : w.FrW) : (kind == 0 ? w.FrPr : w.FrWr);
            SCOPED_TRACE(part * 2 + kind);
            // Only sample frames show the transfer panel, so its list and label are checked only
            // there.
            if (frame->Panel1->isVisible()) {
                EXPECT_GE(frame->ComboBox1->width(), frame->ComboBox1->sizeHint().width());
                EXPECT_GE(frame->Label1->width(), frame->Label1->sizeHint().width());
            }
            QTableView* grid = frame->DBGridEh1;
            for (int c = 0; c < 4; ++c)
                EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c)) << c;
            // A scroll bar maximum of 0 means all four columns fit without horizontal scrolling.
            EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "every column in sight";
        }
    }
    // Every tab in every tab widget must be at least as wide as its caption text.
    for (QTabWidget* tabs : w.findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            EXPECT_GE(tabs->tabBar()->tabRect(i).width(), tabs->tabBar()->fontMetrics().horizontalAdvance(tabs->tabText(i)));
}

} // namespace
