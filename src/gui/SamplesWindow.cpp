/*
 * Lets the user pick which sample dates to export for up to four kinds of measurement (power and
 * energy, for samples and for results) and how power and energy samples are transferred. The
 * constructor builds only the parts FOptions asks for, presets the transfer lists from the options
 * and loads the dates into each frame's table. Edits mark rows as changed, and a click on a grid
 * title alternates between clearing and ticking every row. When the dialog is accepted, FormClose
 * writes the check and change flags back into the shared sample dates, while transfer choices go
 * into FOptions as they are made.
 */
#include "gui/SamplesWindow.h"

#include "gui/SampleFrames.h"
#include "models/DataSetTableModel.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <array>

namespace {

// The "Перенести" list and the pair of flags each item stands for: head-section, load-node.
constexpr std::pair<bool, bool> kTransferFlags[] = {{true, true}, {true, false}, {false, true}, {false, false}};

// Example: head sections off and load nodes on gives index 2, the third item of the list.
int TransferIndex(bool headSection, bool loadNodes)
{
    for (int i = 0; i < 4; ++i)
        if (kTransferFlags[i] == std::pair(headSection, loadNodes))
            return i;
    return 3;
}

// A missing date is a null in the table.
QVariant DateValue(const QDateTime& date) { return date.isValid() ? QVariant(date) : QVariant(); }

// One kind of measurement: its frame, the date's flag that it has such measurements, and the date's
// members for it.
struct Kind {
    TFrameOptions* frame;
    // Pointer to the TSampleDate member that tells whether the date has this kind.
    bool TSampleDate::*has;
    TrecordCheck checked;
    TrecordCheck change;
    TrecordCheck gray;
};

std::array<Kind, 4> Kinds(TFrameOptions* p, TFrameOptions* w, TFrameOptions* pr, TFrameOptions* wr)
{
    // The order is power samples, energy samples, power results, energy results; frames of parts
    // not built are null.
    return {Kind{p, &TSampleDate::P, _CheckedP, _IsChangeP, _IsGrayP},
            Kind{w, &TSampleDate::W, _CheckedW, _IsChangeW, _IsGrayW},
            Kind{pr, &TSampleDate::Pr, _CheckedPr, _IsChangePr, _IsGrayPr},
            Kind{wr, &TSampleDate::Wr, _CheckedWr, _IsChangeWr, _IsGrayWr}};
}

} // namespace

TfrmSamples::TfrmSamples(flOption options, TTableSampleDates& sampleDates, QWidget* parent)
    : QDialog(parent), FOptions(options), FSampleDates(sampleDates)
{
    setWindowTitle(QStringLiteral("Настройки экспорта"));
    setFixedSize(448, 324);

    PanelMain = new QWidget(this);
    auto* main = new QVBoxLayout(PanelMain);
    main->setContentsMargins(4, 4, 4, 0);

    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(41);
    BitBtn1 = new QPushButton(QStringLiteral("Сохранить"), Panel1);
    BitBtn2 = new QPushButton(QStringLiteral("Отмена"), Panel1);
    BitBtn1->setDefault(true);
    for (QPushButton* button : {BitBtn1, BitBtn2})
        button->setMinimumWidth(88);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(8, 6, 8, 8);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelMain, 1);
    layout->addWidget(Panel1);

    const bool samples = Has(FOptions, flSelectedSamples);
    const bool results = Has(FOptions, flSelectedResults);
    // Tabs exist only when both parts are wanted; with one part, its holder goes straight onto the
    // main panel and the tab pointers stay null.
    if (samples && results) {
        PageControlType = new QTabWidget(PanelMain);
        TabSheetSamples = new QWidget;
        TabSheetRezults = new QWidget;
        PageControlType->addTab(TabSheetSamples, QStringLiteral("Замеры"));
        PageControlType->addTab(TabSheetRezults, QStringLiteral("Результаты"));
        main->addWidget(PageControlType);
    }
    // A holder on its tab, or right on the main panel when there are no tabs.
    const auto place = [&](QWidget* holder, QWidget* tab) {
        if (PageControlType) {
            auto* tabLayout = new QVBoxLayout(tab);
            tabLayout->setContentsMargins(2, 2, 2, 2);
            tabLayout->addWidget(holder);
        } else {
            main->addWidget(holder);
        }
    };
    const auto frameOn = [](QWidget* tab) {
        auto* frame = new TFrameOptions(tab);
        auto* tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(2, 2, 2, 2);
        tabLayout->addWidget(frame);
        return frame;
    };
    if (samples) {
        // Starting false means the first title click clears every row and the second ticks them
        // all.
        FAllSelectedP = false;
        FAllSelectedW = false;
        FrSam = new TFramePW;
        place(FrSam, TabSheetSamples);
        FrP = frameOn(FrSam->TabSheetP);
        FrW = frameOn(FrSam->TabSheetW);
    }
    if (results) {
        FAllSelectedPr = false;
        FAllSelectedWr = false;
        FrRes = new TFramePW;
        place(FrRes, TabSheetRezults);
        FrPr = frameOn(FrRes->TabSheetP);
        FrWr = frameOn(FrRes->TabSheetW);
        FrPr->Panel1->hide(); // results have no "Перенести" choice
        FrWr->Panel1->hide();
    }
    // Only frames that exist are connected; all headers share one slot, which works out the frame
    // from the visible tabs.
    for (TFrameOptions* frame : {FrP, FrW, FrPr, FrWr})
        if (frame)
            connect(frame->DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                    &TfrmSamples::DBGridEh1TitleClick);
    if (samples) {
        FrP->ComboBox1->setCurrentIndex(TransferIndex(Has(FOptions, flPSamples), Has(FOptions, flPLoads)));
        FrW->ComboBox1->setCurrentIndex(TransferIndex(Has(FOptions, flWSamples), Has(FOptions, flWLoads)));
        // Only the person's choices change the options, not the lists' presetting above.
        for (TFrameOptions* frame : {FrP, FrW})
            connect(frame->ComboBox1, &QComboBox::currentIndexChanged, this, &TfrmSamples::ComboBoxOptionChange);
    }
    // Loaded last, once every frame and its table exist.
    OpenSampleDates();
}

void TfrmSamples::OpenSampleDates()
{
    // With no dates, nothing is loaded and no AfterEdit handler is set.
    if (FSampleDates.empty())
        return;
    const auto kinds = Kinds(FrP, FrW, FrPr, FrWr);
    for (const Kind& kind : kinds)
        if (kind.frame)
            kind.frame->ClientDataSet1.EmptyDataSet();
    for (TSampleDate& date : FSampleDates) {
        for (const Kind& kind : kinds)
            Exclude(date.selected, kind.change);
        for (const Kind& kind : kinds) {
            // A date shows in a frame only when that part is built and the date has that kind.
            if (!kind.frame || !(date.*kind.has))
                continue;
            TFrameOptions& frame = *kind.frame;
            frame.ClientDataSet1.Append();
            frame.ClientDataSet1Selected.SetValue(Has(date.selected, kind.checked));
            frame.ClientDataSet1Ident.SetValue(date.Ident);
            frame.ClientDataSet1Period.SetValue(date.Period.Ident);
            frame.ClientDataSet1Name.SetValue(date.Name);
            frame.ClientDataSet1SampleDate1.SetValue(DateValue(date.SampleDate1));
            frame.ClientDataSet1SampleDate2.SetValue(DateValue(date.SampleDate2));
            frame.ClientDataSet1isChange.SetValue(false);
            if (Has(date.selected, kind.gray)) {
                // A gray date shows no tick, because Selected becomes null rather than false.
                frame.ClientDataSet1isGray.SetValue(true);
                frame.ClientDataSet1Selected.Clear();
            }
            frame.ClientDataSet1.Post();
        }
    }
    // Hooked only after loading, so the rows appended above are not marked as changed.
    for (const Kind& kind : kinds)
        if (kind.frame)
            kind.frame->ClientDataSet1.AfterEdit = [this](TClientDataSet& dataSet) { ClientDataSet1AfterEdit(dataSet); };
}

void TfrmSamples::ComboBoxOptionChange()
{
    if (!FrSam)
        return;
    // The list that changed is taken to be the one on the visible tab, not the signal's sender.
    const bool power = FrSam->PageControlPW->currentIndex() == 0;
    const int index = (power ? FrP : FrW)->ComboBox1->currentIndex();
    // A cleared list reports -1 and changes nothing.
    if (index < 0 || index > 3)
        return;
    const auto [headSection, loadNodes] = kTransferFlags[index];
    const TReadOptions headFlag = power ? flPSamples : flWSamples;
    const TReadOptions loadFlag = power ? flPLoads : flWLoads;
    // Example: item 1 on the power tab includes flPSamples and excludes flPLoads.
    headSection ? Include(FOptions, headFlag) : Exclude(FOptions, headFlag);
    loadNodes ? Include(FOptions, loadFlag) : Exclude(FOptions, loadFlag);
}

void TfrmSamples::ClientDataSet1AfterEdit(TClientDataSet& dataSet)
{
    // Any edit made through the table marks the row as changed and no longer gray, including the
    // title-click pass below.
    dataSet.FieldByName(QStringLiteral("isChange")).SetValue(true);
    dataSet.FieldByName(QStringLiteral("isGray")).SetValue(false);
}

void TfrmSamples::DBGridEh1TitleClick(int column)
{
    // Without tabs, the part follows the options: results when they were asked for, samples
    // otherwise.
    const bool resultsPart = PageControlType ? PageControlType->currentIndex() == 1
                                             : Has(FOptions, flSelectedResults);
    TFramePW* part = resultsPart ? FrRes : FrSam;
    if (!part)
        return;
    const bool power = part->PageControlPW->currentIndex() == 0;
    TFrameOptions* frame = resultsPart ? (power ? FrPr : FrWr) : (power ? FrP : FrW);
    // A reference, so the flip at the end updates the member for the frame shown.
    bool& allSelected = resultsPart ? (power ? FAllSelectedPr : FAllSelectedWr) : (power ? FAllSelectedP : FAllSelectedW);
    if (column == 0) {
        TClientDataSet& table = frame->ClientDataSet1;
        table.DisableControls();
        struct Enable {
            TClientDataSet& table;
            ~Enable() { table.EnableControls(); }
        } enable{table};
        // The bookmark returns the cursor to the row it was on before the pass.
        const TBookmark current = table.GetBookmark();
        for (table.First(); !table.Eof(); table.Next()) {
            table.Edit();
            frame->ClientDataSet1Selected.SetValue(allSelected);
            table.Post();
        }
        table.GotoBookmark(current);
    }
    // Flipped after the pass, so successive clicks alternate between clearing and ticking.
    allSelected = !allSelected;
}

void TfrmSamples::FormClose(int result)
{
    // Only an accepted dialog writes choices back.
    if (result != QDialog::Accepted)
        return;
    const bool samples = Has(FOptions, flSelectedSamples);
    const bool results = Has(FOptions, flSelectedResults);
    const auto kinds = Kinds(FrP, FrW, FrPr, FrWr);
    for (TSampleDate& date : FSampleDates) {
        for (const Kind& kind : kinds)
            Exclude(date.selected, kind.change);
        // Check flags are cleared only for the parts shown, so a part not in this dialog keeps its
        // earlier choices.
        if (samples) {
            Exclude(date.selected, _CheckedP);
            Exclude(date.selected, _CheckedW);
        }
        if (results) {
            Exclude(date.selected, _CheckedPr);
            Exclude(date.selected, _CheckedWr);
        }
        for (const Kind& kind : kinds) {
            if (!kind.frame)
                continue;
            TFrameOptions& frame = *kind.frame;
            // Rows are found by their pair of dates, with a missing date matched as a null.
            if (!frame.ClientDataSet1.Locate(QStringLiteral("SampleDate2;SampleDate1"),
                                             {DateValue(date.SampleDate2), DateValue(date.SampleDate1)}))
                continue;
            // A null choice (a mixed date nobody touched) is neither chosen nor changed.
            if (frame.ClientDataSet1Selected.AsBoolean())
                Include(date.selected, kind.checked);
            if (frame.ClientDataSet1isChange.AsBoolean())
                Include(date.selected, kind.change);
        }
    }
}

void TfrmSamples::done(int result)
{
    // Runs before the base done, so FSampleDates is updated by the time exec returns, whichever
    // way the dialog ends through done.
    FormClose(result);
    QDialog::done(result);
}

void TfrmSamples::showEvent(QShowEvent* event)
{
    // Centred on the screen, whoever the parent is.
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        // Placed before the base handler runs, using the current frame size.
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}
