// The options of an exchange changed through the real window: the container collects its feeders' dates,
// the desktop interaction runs "Настройки экспорта" modally, a person answers it, and the feeders receive
// what was chosen.
#include "SamplesDriver.h"
#include "support/ModalAnswer.h"

#include "exchange/AllFiders.h"
#include "exchange/FiderClass.h"
#include "gui/GuiInteraction.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

constexpr flOption kBoth = kDefaultOptions | (1u << flSelectedSamples) | (1u << flSelectedResults);

const QString kJune = QStringLiteral("Июнь 2023");
const QString kJuly = QStringLiteral("Июль 2023");

// Feeder 1 has June (power ticked) and July (power ticked); feeder 2 has June unticked: June is mixed
// in power across the two.
struct Road : ::testing::Test {
    GuiInteraction gui;
    InteractionScope scope{gui};
    TALLFiders all;
    TFiderClass* a = nullptr;
    TFiderClass* b = nullptr;

    void SetUp() override
    {
        all.Options = kBoth;
        a = all.NewFider(1);
        b = all.NewFider(2);
        const auto june = [](std::initializer_list<TrecordCheck> marks) {
            return Date(7, "Июнь 2023", {2023, 6, 1}, {2023, 6, 30}, {&TSampleDate::P, &TSampleDate::W}, marks);
        };
        a->AddSampleDate(june({_CheckedP}));
        a->AddSampleDate(Date(8, "Июль 2023", {2023, 7, 1}, {2023, 7, 31}, {&TSampleDate::P}, {_CheckedP}));
        b->AddSampleDate(june({}));
    }

    TStateCheck MarksOf(TFiderClass* fider, qint32 ident)
    {
        for (const TSampleDate& date : fider->SampleDates())
            if (date.Ident == ident)
                return date.selected;
        ADD_FAILURE() << "no date " << ident;
        return 0;
    }

    // Runs ChangeOptions while `person` answers the window (which is closed should the answer stop short).
    bool ChangeOptionsAnswering(const std::function<void(TfrmSamples&)>& person, bool* shown = nullptr)
    {
        AnswerModalWindow<TfrmSamples>(person, shown);
        return all.ChangeOptions(-1);
    }
};

TEST_F(Road, ChosenDatesAndTransferReachEveryFeeder)
{
    const bool changed = ChangeOptionsAnswering([&](TfrmSamples& w) {
        EXPECT_EQ(Periods(w.FrP->DBGridEh1), QStringList({kJuly, kJune}));
        EXPECT_EQ(CheckOf(w.FrP->DBGridEh1, kJune), Qt::PartiallyChecked) << "mixed across the feeders";
        ClickCheckBox(w.FrP->DBGridEh1, kJune);
        w.FrP->ComboBox1->setCurrentIndex(1); // "Только ГУ"
        ClickTab(w.FrSam->PageControlPW, QStringLiteral("Электроэнергия"));
        ClickCheckBox(w.FrW->DBGridEh1, kJune);
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    });
    ASSERT_TRUE(changed);
    flOption chosen = kBoth;
    Exclude(chosen, flPLoads);
    EXPECT_EQ(all.Options, chosen);
    EXPECT_EQ(a->Options, chosen);
    EXPECT_EQ(b->Options, chosen);
    EXPECT_EQ(MarksOf(a, 7), Marks({_CheckedP, _CheckedW}));
    EXPECT_EQ(MarksOf(b, 7), Marks({_CheckedP, _CheckedW}));
    EXPECT_EQ(MarksOf(a, 8), Marks({_CheckedP})) << "July was not touched";
}

TEST_F(Road, AMixedDateLeftAloneKeepsEachFeedersChoice)
{
    ASSERT_TRUE(ChangeOptionsAnswering([](TfrmSamples& w) { QTest::mouseClick(w.BitBtn1, Qt::LeftButton); }));
    EXPECT_EQ(MarksOf(a, 7), Marks({_CheckedP}));
    EXPECT_EQ(MarksOf(b, 7), TStateCheck(0));
    EXPECT_EQ(a->Options, kBoth);
}

TEST_F(Road, CancelChangesNothing)
{
    const bool changed = ChangeOptionsAnswering([](TfrmSamples& w) {
        ClickCheckBox(w.FrP->DBGridEh1, kJuly);
        w.FrP->ComboBox1->setCurrentIndex(3);
        QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    });
    EXPECT_FALSE(changed);
    EXPECT_EQ(all.Options, kBoth);
    EXPECT_EQ(a->Options, kBoth);
    EXPECT_EQ(MarksOf(a, 8), Marks({_CheckedP}));
    EXPECT_EQ(MarksOf(b, 7), TStateCheck(0));
}

TEST_F(Road, ASilentContainerShowsNoWindow)
{
    all.SilentMode = true;
    bool shown = true;
    EXPECT_TRUE(ChangeOptionsAnswering([](TfrmSamples& w) { w.reject(); }, &shown));
    QTest::qWait(10); // the person's turn comes only now: no window runs
    EXPECT_FALSE(shown);
    EXPECT_EQ(all.Options, kBoth);
    EXPECT_EQ(MarksOf(a, 7), Marks({_CheckedP}));
}

} // namespace
