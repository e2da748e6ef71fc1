/*
 * Builds and drives the import window: a database tree and an exchange-file tree side by side, a
 * fixed-width button strip between them, and import options below. Each tree view shows a
 * THierarchyTreeModel over trees held by an ImportPlacement. BuildTrees rebuilds the placement and
 * both models whenever the container changes, that is, when a file is loaded or an import is
 * stored. Most user actions run through Guarded, which shows a thrown std::exception as an error
 * message and then calls Refresh to set the commands and repaint both trees from the placement's
 * paint styles. Splitter and resize handlers keep the strip's width. A single-shot timer writes
 * the file names into the captions once layout changes settle.
 */
#include "gui/ImportWindow.h"

#include "common/UserInteraction.h"
#include "database/DataModules.h"
#include "database/DbConnection.h"
#include "database/DbMessage.h"
#include "exchange/FiderLoading.h"
#include "exchange/FiderStoring.h"
#include "exchange/GUIDEx.h"
#include "gui/WindowState.h"
#include "workflow/ImportPlacement.h"
#include "workflow/ImportRun.h"
#include "workflow/ImportSummary.h"
#include "workflow/MeasurementChoice.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// The designed client area, the left panel's width and the bottom panel's height.
constexpr int kDesignedWidth = 628;
constexpr int kDesignedHeight = 638;
constexpr int kLeftPanelWidth = 249;
constexpr int kBottomHeight = 110;
// Each of the splitter's two handles takes this width, so the designed file tree gets 628 - 249 -
// 98 - 2 * 4 = 273.
constexpr int kSplitterWidth = 4;
// Where the file names start in the caption labels, and the painting delay.
constexpr int kFileNameOffset = 80;
constexpr int kPaintDelayMs = 100;

QColor ColorOf(ImportPlacement::TPaintColor color)
{
    switch (color) {
    case ImportPlacement::TPaintColor::Green:
        return QColor(0, 128, 0);
    case ImportPlacement::TPaintColor::Blue:
        return QColor(0, 0, 255);
    case ImportPlacement::TPaintColor::Red:
        return QColor(255, 0, 0);
    case ImportPlacement::TPaintColor::Default:
        break;
    }
    // Default falls through to a default-constructed, invalid QColor.
    return {};
}

// Turns a placement paint, a bold flag and a colour, into the model's node style.
THierarchyTreeModel::TNodeStyle StyleOf(ImportPlacement::TPaint paint) { return {paint.bold, ColorOf(paint.color)}; }

} // namespace

bool LogInToTarget(TDataCommon& data, const QString& database)
{
    // After a refusal the dialog comes back whatever is saved: the person types another user or password.
    for (bool askLogin = false;; askLogin = true) {
        // On the first pass SetDataBaseName decides whether to ask. After a refusal every pass
        // forces the dialog, and the loop ends only on success or a reported cancel.
        if (data.SetDataBaseName(database, askLogin))
            return true;
        if (data.LoginCancelled())
            return false;
    }
}

bool ShowImportWindow(TALLFiders& all, QWidget* parent, const std::function<int(TfrmImport&)>& run)
{
    TData& data = Data();
    // The login comes before the window exists, because the constructor reads the database tree
    // through data.Connection. A cancelled login creates no window.
    if (!LogInToTarget(data, all.FileBD))
        return false;
    TfrmImport window(all, data.Connection, parent);
    // A supplied run replaces exec, so a caller can drive the window without a modal loop. Its int
    // is compared with Accepted just as exec's result would be.
    return (run ? run(window) : window.exec()) == QDialog::Accepted;
}

TfrmImport::TfrmImport(TALLFiders& all, DbConnection& target, QWidget* parent)
    : QDialog(parent), all_(all), target_(target)
{
    // Order matters: the views must exist before BuildTrees gives them models. Save and options
    // start disabled until a guarded action's Refresh enables them.
    BuildControls();
    BuildTrees();
    ClearInformation();
    btnSave->setEnabled(false);
    btnOptions->setEnabled(false);

    // In silent mode cbflSamplesClick runs once with the box unticked and once more after ticking
    // it, so ChooseMeasurements sees both states in turn. Each step is guarded, so a failure is
    // shown and the next step still runs.
    if (all_.SilentMode) {
        // The command-line import: the file named on the command line, with its samples.
        cb_genCoors->setVisible(false);
        btn_CopyAll->setVisible(true);
        if (!all_.FileXML.isEmpty())
            Guarded([this] { LoadFile(all_.FileXML); });
        Guarded([this] { cbflSamplesClick(); });
        cbflSamples->setChecked(true);
        Guarded([this] { cbflSamplesClick(); });
    }
    // Arms the timer so the captions get the database and file names after the first layout.
    ArmTimer();
}

TfrmImport::~TfrmImport()
{
    // The views let go of the models, the models of the trees, before the trees go.
    TreeView1->setModel(nullptr);
    TreeView2->setModel(nullptr);
    databaseModel_.reset();
    fileModel_.reset();
    placement_.reset();
}

void TfrmImport::BuildControls()
{
    setWindowTitle(QStringLiteral("Импорт данных"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TBToolbar1 = new QToolBar(this);
    TBToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnSave = TBToolbar1->addAction(QStringLiteral("Импортировать"));
    TBToolbar1->addSeparator();
    btnOpen = TBToolbar1->addAction(QStringLiteral("Открыть файл"));
    TBToolbar1->addSeparator();
    btnOptions = TBToolbar1->addAction(QStringLiteral("Настройки"));
    btnOptions->setVisible(false);
    btnHelp = TBToolbar1->addAction(QStringLiteral("Помощь"));
    btnHelp->setVisible(false);
    TBItem1 = TBToolbar1->addAction(QStringLiteral("Сохранить связи узлов"));
    TBItem1->setVisible(false);
    TBItem2 = TBToolbar1->addAction(QStringLiteral("Прочитать связи узлов"));
    TBItem2->setVisible(false);
    // Its checked state reaches the container's GenCoors only when the import is stored.
    cb_genCoors = TBToolbar1->addAction(QStringLiteral("Координаты"));
    cb_genCoors->setCheckable(true);
    layout->addWidget(TBToolbar1);

    // The database tree | the button strip | the file tree. The first handle is Splitter1, the second
    // Splitter2; the strip keeps its width however either is dragged.
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setHandleWidth(kSplitterWidth);
    LabelCapLeft = new TFileNameLabel(QStringLiteral("  База данных"), kFileNameOffset);
    TreeView1 = NewTreeView(nullptr, QAbstractItemView::SingleSelection);
    Panel2 = NewPanel(Splitter1, LabelCapLeft, TreeView1);
    Panel6 = new QWidget(Splitter1);
    Panel6->setMinimumWidth(1);
    auto* strip = new QVBoxLayout(Panel6);
    strip->setContentsMargins(2, 4, 2, 4);
    cb_genCoors_ = new QCheckBox(QStringLiteral("GenCoors"), Panel6);
    cb_genCoors_->setVisible(false);
    btn_CopyAll = new QPushButton(QStringLiteral("Перенести все"), Panel6);
    btn_CopyAll->setVisible(false);
    btnAuto = new QPushButton(QStringLiteral("Авто"), Panel6);
    btnAuto->setVisible(false);
    btnDel = new QPushButton(QStringLiteral("Удалить"), Panel6);
    btnDel->setEnabled(false);
    strip->addWidget(cb_genCoors_);
    strip->addWidget(btn_CopyAll);
    strip->addStretch(1);
    strip->addWidget(btnAuto);
    strip->addWidget(btnDel);
    // 98 as designed, wider where the font leaves the captions no room in that.
    for (QPushButton* button : {btn_CopyAll, btnAuto, btnDel})
        stripWidth_ = std::max(stripWidth_, button->sizeHint().width() + 4);
    LabelCapRight = new TFileNameLabel(QStringLiteral("  Файл обмена"), kFileNameOffset);
    TreeView2 = NewTreeView(nullptr, QAbstractItemView::ExtendedSelection);
    // Nothing is dropped onto the file tree.
    TreeView2->setAcceptDrops(false);
    TreeView2->setDragDropMode(QAbstractItemView::DragOnly);
    Panel3 = NewPanel(Splitter1, LabelCapRight, TreeView2);
    Splitter1->addWidget(Panel2);
    Splitter1->addWidget(Panel6);
    Splitter1->addWidget(Panel3);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 0);
    // Only the file tree stretches with the splitter; resizeEvent rebalances the database tree by
    // hand.
    Splitter1->setStretchFactor(2, 1);
    // Designed sizes: 249 for the database tree, the strip's width, and the rest of the 628 wide
    // client area less both handles for the file tree.
    Splitter1->setSizes({kLeftPanelWidth, stripWidth_, kDesignedWidth - kLeftPanelWidth - stripWidth_ - 2 * kSplitterWidth});
    layout->addWidget(Splitter1, 1);

    // Panel1: the information (hidden) and the options.
    auto* panel1 = new QWidget(this);
    // The options panel keeps a height of 110, while the splitter, added with stretch 1, takes
    // every extra pixel of height.
    panel1->setFixedHeight(kBottomHeight);
    auto* bottom = new QHBoxLayout(panel1);
    bottom->setContentsMargins(4, 4, 4, 4);
    GroupBox1 = new QGroupBox(QStringLiteral("Информация"), panel1);
    auto* information = new QVBoxLayout(GroupBox1);
    Linf1 = new QLabel(GroupBox1);
    Linf2 = new QLabel(GroupBox1);
    Linf3 = new QLabel(GroupBox1);
    information->addWidget(Linf1);
    information->addWidget(Linf2);
    information->addWidget(Linf3);
    GroupBox1->setVisible(false);
    GroupBox2 = new QGroupBox(QStringLiteral("Настройки"), panel1);
    auto* options = new QVBoxLayout(GroupBox2);
    cbflTopology = new QCheckBox(QStringLiteral("Импорт схемы фидера"), GroupBox2);
    cbflTopology->setChecked(true);
    cbflSamples = new QCheckBox(QStringLiteral("Импорт замеров"), GroupBox2);
    cbflResults = new QCheckBox(QStringLiteral("Импорт результатов"), GroupBox2);
    options->addWidget(cbflTopology);
    options->addWidget(cbflSamples);
    options->addWidget(cbflResults);
    bottom->addWidget(GroupBox1, 1);
    bottom->addWidget(GroupBox2, 1);
    layout->addWidget(panel1);

    Timer2 = new QTimer(this);
    // Single-shot: re-arming within 100 ms restarts the wait, so a burst of layout changes gives
    // one caption update.
    Timer2->setSingleShot(true);
    Timer2->setInterval(kPaintDelayMs);

    connect(btnSave, &QAction::triggered, this, [this] { Guarded([this] { btnSaveClick(); }); });
    connect(btnOpen, &QAction::triggered, this, [this] { Guarded([this] { btnOpenClick(); }); });
    connect(btnOptions, &QAction::triggered, this, [this] { Guarded([this] { btnOptionsClick(); }); });
    connect(TBItem1, &QAction::triggered, this, [this] { Guarded([this] { TBItem1Click(); }); });
    connect(TBItem2, &QAction::triggered, this, [this] { Guarded([this] { TBItem2Click(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { Guarded([this] { btnDelClick(); }); });
    connect(btnAuto, &QPushButton::clicked, this, [this] { Guarded([this] { btnAutoClick(); }); });
    // The copy-all command is not wrapped in Guarded: btn_CopyAllClick catches on its own with a
    // fixed message and calls Refresh itself.
    connect(btn_CopyAll, &QPushButton::clicked, this, [this] { btn_CopyAllClick(); });
    connect(cbflTopology, &QCheckBox::clicked, this, [this] { Guarded([this] { cbflTopologyClick(); }); });
    connect(cbflSamples, &QCheckBox::clicked, this, [this] { Guarded([this] { cbflSamplesClick(); }); });
    connect(cbflResults, &QCheckBox::clicked, this, [this] { Guarded([this] { cbflResultsClick(); }); });
    // Only which handle moved, 1 or 2, reaches Splitter1Moved; the position is ignored.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this](int, int index) { Splitter1Moved(index); });
    // A click refreshes the information even when the current item does not change and
    // currentChanged stays silent.
    connect(TreeView2, &QTreeView::clicked, this, [this] { TreeView2Change(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    // Double clicks are watched on the viewport because mouse events arrive there; key and focus
    // events arrive on the views themselves. eventFilter dispatches all of them.
    for (QWidget* watched : {static_cast<QWidget*>(TreeView1), TreeView1->viewport(), static_cast<QWidget*>(TreeView2), Panel3})
        watched->installEventFilter(this);

    resize(kDesignedWidth, kDesignedHeight);
    // Saved geometry and splitter state override the designed sizes. formWidth_ is taken after the
    // restore, so resizeEvent scales from the restored width.
    RestoreOrCentre(*this, StateName());
    RestoreSplitterState(*Splitter1, StateName());
    formWidth_ = width();
}

void TfrmImport::BuildTrees()
{
    // The views let go of the models, and the models go before the placement whose trees they
    // show; this is the same order as in the destructor.
    TreeView1->setModel(nullptr);
    TreeView2->setModel(nullptr);
    databaseModel_.reset();
    fileModel_.reset();
    placement_.reset();

    // The new placement reads the database tree through target_. If this throws, the placement and
    // both models stay empty, which Refresh checks before using them.
    placement_ = std::make_unique<ImportPlacement>(all_, target_);
    databaseModel_ = std::make_unique<THierarchyTreeModel>(placement_->DatabaseTree(), QStringLiteral("database"));
    fileModel_ = std::make_unique<THierarchyTreeModel>(placement_->FileTree(), QStringLiteral("file"));
    // The style callbacks ask the current placement at paint time, so RepaintAll shows new colours
    // without rebuilding the models.
    databaseModel_->SetStyle([this](const TTreeNode& node) { return StyleOf(placement_->DatabasePaint(node)); });
    fileModel_->SetStyle([this](const TTreeNode& node) {
        return StyleOf(placement_->FilePaint(static_cast<const TExchangeTreeNode&>(node)));
    });
    // File objects are dropped onto the database object that is to own them.
    databaseModel_->AcceptDropsFrom(*fileModel_);
    // The handler's result is TreeView1DragDrop's answer: true when at least one dropped node was
    // placed.
    databaseModel_->SetDropHandler([this](const THierarchyTreeModel&, const std::vector<TTreeNode*>& nodes, TTreeNode* target) {
        return TreeView1DragDrop(nodes, target);
    });
    TreeView1->setModel(databaseModel_.get());
    TreeView2->setModel(fileModel_.get());
    // These connections must follow setModel, because setModel gives the view a new selection
    // model.
    connect(TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { TreeView1Change(); });
    connect(TreeView2->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { TreeView2Change(); });
}

template <class F>
void TfrmImport::Guarded(F&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        // Only std::exception is caught; ReadableMessage supplies the text shown.
        Interaction().showMessage(MessageKind::Error, ReadableMessage(error));
    }
    // Refresh follows both success and a caught failure, so the commands and colours match the
    // placement afterwards.
    Refresh();
}

void TfrmImport::Refresh()
{
    // The trees are missing when reading the database for them failed.
    btnSave->setEnabled(placement_ && placement_->AnyPlaced());
    btnOptions->setEnabled(cbflSamples->isChecked() || cbflResults->isChecked());
    if (databaseModel_)
        databaseModel_->RepaintAll();
    if (fileModel_)
        fileModel_->RepaintAll();
}

void TfrmImport::ArmTimer() { Timer2->start(); }

void TfrmImport::Timer2Timer()
{
    // Runs 100 ms after the last ArmTimer, once resizes and splitter drags have stopped.
    LabelCapLeft->SetFileName(all_.FileBD);
    LabelCapRight->SetFileName(all_.FileXML);
}

void TfrmImport::ClearInformation()
{
    Linf1->clear();
    Linf2->clear();
    Linf3->clear();
}

TmoxTreeNode* TfrmImport::SelectedDatabaseNode() const
{
    // The cast takes every node of the database model to be a TmoxTreeNode. Callers treat a null
    // result as no selection.
    return static_cast<TmoxTreeNode*>(databaseModel_->NodeAt(TreeView1->currentIndex()));
}

TTreeNode* TfrmImport::CurrentFileNode() const { return fileModel_->NodeAt(TreeView2->currentIndex()); }

// ---- the file

void TfrmImport::LoadFile(const QString& file)
{
    // Whatever happens, the trees show the container as it is afterwards: the earlier copies refer to
    // the objects of the file read before, so the database tree is read anew as well. A failed read is
    // what is reported, also when reading the database tree then fails too.
    std::exception_ptr failure;
    try {
        ReadImportSource(all_, file, source_);
        // The ticked topology and measurement options are applied again to the freshly read
        // container, so they hold for the new file.
        SetImportTopology(all_, cbflTopology->isChecked());
        all_.CopyMeasurementChoice(cbflSamples->isChecked(), cbflResults->isChecked());
    } catch (...) {
        failure = std::current_exception();
    }
    ClearInformation();
    if (!failure) {
        BuildTrees();
        return;
    }
    try {
        // The rebuild after a failure is best effort: its own exception is swallowed so the read
        // error is the one rethrown. If the rebuild fails too, the views stay without models.
        BuildTrees();
    } catch (...) {
    }
    std::rethrow_exception(failure);
}

void TfrmImport::btnOpenClick()
{
    Include(all_.Options, flXML_Read);
    QString file;
    if (GetFile(file, QStringLiteral("XML|*.xml"), QStringLiteral("XML")))
        LoadFile(file);
    // The captions are rewritten after the dialog even when the person cancelled.
    ArmTimer();
}

// ---- drops and removals

bool TfrmImport::TreeView1DragDrop(const std::vector<TTreeNode*>& nodes, TTreeNode* target)
{
    bool placed = false;
    Guarded([&] {
        // A drop outside any node does nothing and reports nothing placed.
        if (!target)
            return;
        std::vector<TExchangeTreeNode*> dropped;
        for (TTreeNode* node : nodes)
            dropped.push_back(static_cast<TExchangeTreeNode*>(node));
        const auto results = placement_->Drop(dropped, static_cast<TmoxTreeNode&>(*target));
        // Each result is matched with the dropped node at the same index.
        for (std::size_t i = 0; i < results.size(); ++i) {
            const ImportPlacement::TDropResult& result = results[i];
            if (!result.message.isEmpty())
                Interaction().showMessage(MessageKind::Information, result.message);
            if (result.kind == ImportPlacement::Drop::Copied) {
                // A copied file node is collapsed and a beep confirms the copy; any message from
                // the placement is shown first.
                TreeView2->collapse(fileModel_->IndexOf(dropped[i]));
                Interaction().beep();
            }
            placed = placed || result.Placed();
        }
        // The information labels are refreshed because the dropped nodes' placement may have
        // changed.
        TreeView2Change();
    });
    // If the placement throws, Guarded has already shown the error, and placed holds what the
    // earlier results set.
    return placed;
}

void TfrmImport::btnDelClick()
{
    // The button is disabled first; TreeView1Change enables it again only for a node that takes
    // part.
    btnDel->setEnabled(false);
    if (TmoxTreeNode* node = SelectedDatabaseNode())
        placement_->Remove(*node);
}

void TfrmImport::TreeView1KeyDown()
{
    if (TmoxTreeNode* node = SelectedDatabaseNode())
        Guarded([&] { placement_->Remove(*node); });
}

void TfrmImport::TreeView1Change()
{
    const TmoxTreeNode* node = SelectedDatabaseNode();
    // Delete is offered only for a database node the placement reports as taking part in the
    // import.
    btnDel->setEnabled(node && placement_->TakesPart(*node));
}

void TfrmImport::TreeView1DblClick()
{
    // The same condition that enables the options command. A null selection is passed on to the
    // placement as is.
    if (cbflSamples->isChecked() || cbflResults->isChecked())
        Guarded([this] { placement_->EditOptionsAt(SelectedDatabaseNode()); });
}

void TfrmImport::TreeView2Change()
{
    ClearInformation();
    // Entries 0 to 2 of the placement's information fill the three labels. A null current file
    // node is passed on as is.
    const auto information = placement_->Information(static_cast<const TExchangeTreeNode*>(CurrentFileNode()));
    Linf1->setText(information[0]);
    Linf2->setText(information[1]);
    Linf3->setText(information[2]);
}

// ---- commands

void TfrmImport::btnSaveClick()
{
    all_.GenCoors = cb_genCoors->isChecked();
    // Counts, skipped names and unplaced objects are taken before StoreImport changes the
    // container; the summary is built from these snapshots.
    const TPlacedCounts placed = PlacedCounts(all_);
    const QStringList skipped = placement_->Skipped();
    const TNotPlaced notPlaced = placement_->NotPlaced();
    // A failed store leaves the trees as they are and reports nothing here.
    if (!StoreImport(target_, all_, source_.get()))
        return;
    const QStringList summary = ImportSummaryLines(all_, StoredCounts(all_, placed), notPlaced, skipped + all_.ErrList());
    const bool dryRun = all_.DryRun;
    // What was stored shows in the database tree; the file is read again, as nothing of it is placed
    // any more (the store gave its objects the target's keys).
    if (!dryRun && !all_.FileXML.isEmpty())
        LoadFile(all_.FileXML);
    else
        BuildTrees();
    // The top-level database rows are expanded so that what was stored shows at once.
    for (int row = 0; row < databaseModel_->rowCount(); ++row)
        TreeView1->expand(databaseModel_->index(row, 0));
    // The summary was built before the trees were rebuilt, from the counts taken before storing.
    ReportStored(all_, summary);
}

void TfrmImport::btnOptionsClick() { all_.ChangeOptions(-1); }

void TfrmImport::btnAutoClick()
{
    placement_->AutoMatch();
    Interaction().beep();
}

void TfrmImport::btn_CopyAllClick()
{
    // Any std::exception becomes one fixed message asking for a manual choice, unlike Guarded,
    // which shows the exception's own text. Refresh follows either way.
    try {
        // A non-null company node is expanded to show what was copied under it.
        if (TmoxTreeNode* company = placement_->CopyAll())
            TreeView1->expand(databaseModel_->IndexOf(company));
    } catch (const std::exception&) {
        Interaction().showMessage(MessageKind::Error,
                                  QStringLiteral("Ошибка автоматического переноса данных. Укажите объекты для переноса вручную."),
                                  QString());
    }
    Refresh();
}

void TfrmImport::TBItem1Click()
{
    // Only success is announced; a false return shows nothing here.
    if (WriteExXML(all_))
        Interaction().showMessage(MessageKind::Information, QStringLiteral("Данные сохранены."), QString());
}

void TfrmImport::TBItem2Click()
{
    if (ReadExXML(all_))
        Interaction().showMessage(MessageKind::Information,
                                  QStringLiteral("Прочитано записей: ") + QString::number(all_.GUIDEx.Count()),
                                  QStringLiteral("MOX 3"));
}

void TfrmImport::cbflTopologyClick() { SetImportTopology(all_, cbflTopology->isChecked()); }

void TfrmImport::cbflSamplesClick()
{
    // Both boxes' states are passed on every click; the last argument differs by which box was
    // clicked.
    ChooseMeasurements(all_, cbflSamples->isChecked(), cbflResults->isChecked(), flSelectedSamples);
}

void TfrmImport::cbflResultsClick()
{
    ChooseMeasurements(all_, cbflSamples->isChecked(), cbflResults->isChecked(), flSelectedResults);
}

// ---- layout

void TfrmImport::Splitter1Moved(int index)
{
    // Dragging the handle right of the strip moves the edge of the database tree instead; dragging the
    // one left of it moves the strip along.
    QList<int> sizes = Splitter1->sizes();
    // Returns when the strip already has its width, or when the splitter does not have exactly
    // three panes.
    if (sizes.size() != 3 || sizes[1] == stripWidth_)
        return;
    const int delta = sizes[1] - stripWidth_;
    // Handle 2 dragged left by 20 makes the strip 78, so delta is -20: pane 0 loses 20 and the
    // database edge moves left. Handle 1 dragged right by 20 also gives delta -20, but pane 2
    // loses it, so the strip moves right along.
    sizes[index == 2 ? 0 : 2] += delta;
    sizes[1] = stripWidth_;
    Splitter1->setSizes(sizes);
    ArmTimer();
}

void TfrmImport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The strip keeps its width whatever was kept with the splitter, the file tree giving or taking.
    Splitter1Moved(1);
}

void TfrmImport::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Skipped while formWidth_ is still 0, during construction before BuildControls records it.
    if (formWidth_ > 0 && width() != formWidth_) {
        // The database tree keeps its share of the window.
        QList<int> sizes = Splitter1->sizes();
        if (sizes.size() == 3) {
            const int total = sizes[0] + sizes[1] + sizes[2];
            // For example, a 249 wide database tree when the window goes from 628 to 700:
            // round(249 * 700 / 628) = 278. The file tree takes the rest of the current total, at
            // least 1.
            const int left = int(std::lround(double(sizes[0]) * width() / formWidth_));
            sizes = {left, stripWidth_, std::max(1, total - left - stripWidth_)};
            Splitter1->setSizes(sizes);
        }
    }
    // Recorded on every resize, so the next one scales from this width.
    formWidth_ = width();
    ArmTimer();
}

bool TfrmImport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        TreeView1KeyDown();
        // Delete is consumed here so the view does not handle it as well.
        return true;
    }
    if (watched == TreeView1 && event->type() == QEvent::FocusIn)
        TreeView1Change();
    if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonDblClick)
        TreeView1DblClick();
    if (watched == TreeView2 && event->type() == QEvent::FocusIn)
        btnDel->setEnabled(false);
    if (watched == TreeView2 && event->type() == QEvent::FocusOut)
        ClearInformation();
    if (watched == Panel3 && event->type() == QEvent::Resize)
        ArmTimer();
    // Every event, even one handled above except Delete, still reaches the dialog's own filter.
    return QDialog::eventFilter(watched, event);
}

void TfrmImport::done(int result)
{
    // Geometry and splitter are saved on every close, since both accept and reject end in done.
    SaveWindowGeometry(*this, StateName());
    SaveSplitterState(*Splitter1, StateName());
    QDialog::done(result);
}
