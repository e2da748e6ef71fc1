/*
 * Builds the export window around a TExportPlacement on the shared reference connection, with one
 * tree model over the placement's database tree and one over its file tree. Drops onto the file
 * tree, from either tree, go to the placement's Drop; file nodes dropped onto the database tree go
 * to Remove. Every user command runs through Guarded, which shows any std::exception as an error
 * and then calls Refresh to enable Save and Options as the placement allows and repaint the
 * database tree. The file-name captions are painted by a single-shot timer that is armed on window
 * and panel resizes, after opening the database and after saving or creating a file. Window
 * geometry and splitter sizes are restored when the controls are built and saved in done.
 */
#include "gui/ExportWindow.h"

#include "common/DecimalSeparator.h"
#include "common/UserInteraction.h"
#include "common/Value.h"
#include "database/DataModules.h"
#include "database/DbMessage.h"
#include "gui/WindowState.h"
#include "workflow/ExportPlacement.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <exception>

namespace {

// The designed client area and the left panel's width.
constexpr int kDesignedWidth = 570;
constexpr int kDesignedHeight = 638;
constexpr int kLeftPanelWidth = 280;
// Where the file names start in the caption labels, and the painting delay.
constexpr int kDatabaseNameOffset = 80;
constexpr int kFileNameOffset = 95;
// The timer is single-shot and start() restarts it, so a burst of resizes paints the captions
// once, 100 ms after the last.
constexpr int kPaintDelayMs = 100;

} // namespace

// ---- the window

TfrmExport::TfrmExport(const QString& fileBD, QWidget* parent) : QDialog(parent)
{
    // The placement comes first because the models wrap its trees, and the models come before
    // BuildControls, which sets them on the views.
    placement_ = std::make_unique<TExportPlacement>(RefData().SQLConnection);
    databaseModel_ = std::make_unique<THierarchyTreeModel>(placement_->DatabaseTree(), QStringLiteral("database"));
    fileModel_ = std::make_unique<THierarchyTreeModel>(placement_->FileTree(), QStringLiteral("file"));
    BuildControls();

    // Copied database nodes are drawn bold green.
    databaseModel_->SetStyle([this](const TTreeNode& node) {
        // The style is asked for each node: copied nodes get bold text in green (0, 128, 0), all
        // others the default style.
        return placement_->IsCopied(node) ? THierarchyTreeModel::TNodeStyle{true, QColor(0, 128, 0)}
                                          : THierarchyTreeModel::TNodeStyle{};
    });
    // Either tree's nodes may be dropped onto the exchange tree; exchange nodes dropped onto the database
    // tree are taken out.
    fileModel_->AcceptDropsFrom(*databaseModel_);
    // Accepting from itself lets nodes be dragged within the exchange tree; the handler ignores
    // the source model and the target node, so those drops also go through Drop.
    fileModel_->AcceptDropsFrom(*fileModel_);
    fileModel_->SetDropHandler([this](const THierarchyTreeModel&, const std::vector<TTreeNode*>& nodes, TTreeNode*) {
        return TreeView2DragDrop(nodes);
    });
    databaseModel_->AcceptDropsFrom(*fileModel_);
    databaseModel_->SetDropHandler([this](const THierarchyTreeModel&, const std::vector<TTreeNode*>& nodes, TTreeNode*) {
        return TreeView1DragDrop(nodes);
    });

    FillVoltages();
    Refresh();
    // An empty fileBD skips the login step but is still passed to OpenDatabase.
    btnPathClick(fileBD);
}

TfrmExport::~TfrmExport()
{
    // The views let go of the models, the models of the trees, before the trees go.
    TreeView1->setModel(nullptr);
    TreeView2->setModel(nullptr);
    databaseModel_.reset();
    fileModel_.reset();
    placement_.reset();
}

void TfrmExport::BuildControls()
{
    setWindowTitle(QStringLiteral("Экспорт данных"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TBToolbar1 = new QToolBar(this);
    TBToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnSave = TBToolbar1->addAction(QStringLiteral("Сохранить файл"));
    TBToolbar1->addSeparator();
    btnOpen = TBToolbar1->addAction(QStringLiteral("Открыть файл"));
    // Open, New and Help are hidden along with the separators after them, leaving one separator
    // between Save and Options.
    TBToolbar1->addSeparator()->setVisible(false);
    btnNew = TBToolbar1->addAction(QStringLiteral("Новый файл"));
    TBToolbar1->addSeparator()->setVisible(false);
    btnOptions = TBToolbar1->addAction(QStringLiteral("Настройки"));
    TBToolbar1->addSeparator()->setVisible(false);
    btnHelp = TBToolbar1->addAction(QStringLiteral("Помощь"));
    btnOpen->setVisible(false);
    btnNew->setVisible(false);
    btnHelp->setVisible(false);
    layout->addWidget(TBToolbar1);

    // Panel1: the two trees beside each other.
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setChildrenCollapsible(false);
    Label1 = new TFileNameLabel(QStringLiteral("   База данных"), kDatabaseNameOffset);
    TreeView1 = NewTreeView(nullptr, QAbstractItemView::ExtendedSelection);
    Panel3 = NewPanel(Splitter1, Label1, TreeView1);
    Label2 = new TFileNameLabel(QStringLiteral("   Обменный файл"), kFileNameOffset);
    TreeView2 = NewTreeView(nullptr, QAbstractItemView::SingleSelection);
    Panel4 = NewPanel(Splitter1, Label2, TreeView2);
    Splitter1->addWidget(Panel3);
    Splitter1->addWidget(Panel4);
    // On resize the left panel keeps its width and the right takes the rest; at the designed width
    // the split is 280 and 290.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({kLeftPanelWidth, kDesignedWidth - kLeftPanelWidth});
    layout->addWidget(Splitter1, 1);
    TreeView1->setModel(databaseModel_.get());
    TreeView2->setModel(fileModel_.get());

    GroupBox1 = new QGroupBox(QStringLiteral("Настройки"), this);
    auto* grid = new QGridLayout(GroupBox1);
    Label4 = new QLabel(QStringLiteral("Фильтр напряжения фидера, кВ"), GroupBox1);
    ComboUnom = new QComboBox(GroupBox1);
    ComboUnom->setMinimumWidth(97);
    ComboUnom->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbflTopology = new QCheckBox(QStringLiteral("Экспорт схемы фидера"), GroupBox1);
    // Topology starts checked; samples and results start unchecked.
    cbflTopology->setChecked(true);
    cbflSamples = new QCheckBox(QStringLiteral("Экспорт замеров"), GroupBox1);
    cbflResults = new QCheckBox(QStringLiteral("Экспорт результатов"), GroupBox1);
    Label5 = new QLabel(QStringLiteral("ID БД"), GroupBox1);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setFixedWidth(81);
    auto* filter = new QHBoxLayout;
    filter->addWidget(Label4);
    filter->addWidget(ComboUnom);
    filter->addStretch(1);
    grid->addLayout(filter, 0, 0, 1, 3);
    grid->addWidget(cbflTopology, 1, 0);
    grid->addWidget(cbflSamples, 2, 0);
    grid->addWidget(cbflResults, 3, 0);
    grid->setColumnStretch(1, 1);
    auto* identifier = new QHBoxLayout;
    identifier->addWidget(Label5);
    identifier->addWidget(Edit1);
    // The ID field sits right-aligned beside the results box, pushed over by the stretching middle
    // column.
    grid->addLayout(identifier, 3, 2, Qt::AlignRight);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(4, 4, 4, 4);
    bottom->addWidget(GroupBox1);
    layout->addLayout(bottom);

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(kPaintDelayMs);

    // Each control handler goes through Guarded; the timer's does not.
    connect(btnSave, &QAction::triggered, this, [this] { Guarded([this] { btnSaveClick(); }); });
    connect(btnOpen, &QAction::triggered, this, [this] { Guarded([this] { btnOpenClick(); }); });
    connect(btnNew, &QAction::triggered, this, [this] { Guarded([this] { btnNewClick(); }); });
    connect(btnOptions, &QAction::triggered, this, [this] { Guarded([this] { btnOptionsClick(); }); });
    connect(cbflTopology, &QCheckBox::clicked, this, [this] { Guarded([this] { cbflTopologyClick(); }); });
    connect(cbflSamples, &QCheckBox::clicked, this, [this] { Guarded([this] { cbflSamplesClick(); }); });
    connect(cbflResults, &QCheckBox::clicked, this, [this] { Guarded([this] { cbflResultsClick(); }); });
    connect(ComboUnom, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { ComboUnomChange(); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Double-clicks arrive at the view's viewport, Delete at the view itself, and resizes at the
    // two panels.
    TreeView2->installEventFilter(this);
    TreeView2->viewport()->installEventFilter(this);
    Panel3->installEventFilter(this);
    Panel4->installEventFilter(this);

    resize(kDesignedWidth, kDesignedHeight);
    // The designed size is set first; a saved geometry may then replace it.
    RestoreOrCentre(*this, StateName());
    RestoreSplitterState(*Splitter1, StateName());
}

template <class F>
void TfrmExport::Guarded(F&& handler)
{
    // Refresh runs after success and after a caught error alike; an exception not derived from
    // std::exception skips it and propagates.
    try {
        handler();
    } catch (const std::exception& error) {
        Interaction().showMessage(MessageKind::Error, ReadableMessage(error));
    }
    Refresh();
}

void TfrmExport::Refresh()
{
    btnSave->setEnabled(placement_->CanSave());
    btnOptions->setEnabled(placement_->CanEditOptions());
    databaseModel_->RepaintAll();
}

void TfrmExport::ArmTimer() { Timer1->start(); }

void TfrmExport::Timer1Timer()
{
    Label1->SetFileName(placement_->Fiders().FileBD);
    Label2->SetFileName(placement_->Fiders().FileXML);
}

void TfrmExport::btnPathClick(const QString& fileBD)
{
    Guarded([&] {
        // The source opens with the built-in account; a server that refuses it asks for a login instead.
        if (!fileBD.isEmpty() && !OpenAskingLogin(RefData().SQLConnection, fileBD))
            return;
        if (placement_->OpenDatabase(fileBD))
            FillVoltages();
    });
    ArmTimer();
}

void TfrmExport::FillVoltages()
{
    // Blocking signals keeps clear, addItem and setCurrentIndex from reaching ComboUnomChange.
    const QSignalBlocker quiet(ComboUnom);
    ComboUnom->clear();
    // Index 0 means no filter; the voltages follow at 1..n as FloatToText formats them.
    ComboUnom->addItem(QStringLiteral("Все"));
    for (double unom : placement_->Voltages())
        ComboUnom->addItem(FloatToText(unom));
    ComboUnom->setCurrentIndex(0);
}

void TfrmExport::ComboUnomChange()
{
    double unom = kNotSet;
    // Index 0, or text that does not parse, gives kNotSet; "10" gives 10. The reset matters
    // because TextToFloat may have written to unom before failing.
    if (ComboUnom->currentIndex() > 0 && !TextToFloat(ComboUnom->currentText(), unom))
        unom = kNotSet;
    placement_->FilterVoltage(unom);
}

// ---- drops and removals

bool TfrmExport::TreeView2DragDrop(const std::vector<TTreeNode*>& nodes)
{
    Guarded([&] {
        // Only results with a message are shown, each as information; the drop returns true
        // whatever the placement did.
        for (const auto& result : placement_->Drop(nodes))
            if (!result.message.isEmpty())
                Interaction().showMessage(MessageKind::Information, result.message);
    });
    return true;
}

bool TfrmExport::TreeView1DragDrop(const std::vector<TTreeNode*>& nodes)
{
    bool removed = false;
    Guarded([&] {
        for (TTreeNode* node : nodes)
            removed = placement_->Remove(*node) || removed;
    });
    return removed;
}

TTreeNode* TfrmExport::SelectedFileNode() const
{
    const QModelIndexList selected = TreeView2->selectionModel()->selectedIndexes();
    // The exchange view allows a single selection, so the front index is the only one; nullptr
    // when nothing is selected.
    return selected.isEmpty() ? nullptr : fileModel_->NodeAt(selected.front());
}

void TfrmExport::TreeView2KeyDown()
{
    // With nothing selected, Delete does nothing, and Refresh does not run either.
    if (TTreeNode* node = SelectedFileNode())
        Guarded([&] { placement_->Remove(*node); });
}

void TfrmExport::TreeView2DblClick()
{
    Guarded([this] { placement_->EditOptionsOf(SelectedFileNode()); });
}

// ---- commands and options

void TfrmExport::btnSaveClick()
{
    // The "ID БД" text goes to the placement, and the captions are repainted only when saving
    // succeeds.
    if (placement_->Save(Edit1->text()))
        ArmTimer();
}

void TfrmExport::btnOpenClick()
{
    const bool opened = placement_->OpenFile(Edit1->text());
    if (opened)
        ArmTimer();
}

void TfrmExport::btnNewClick()
{
    placement_->NewFile(Edit1->text());
    ArmTimer();
}

void TfrmExport::btnOptionsClick() { placement_->EditOptions(); }

void TfrmExport::cbflTopologyClick() { placement_->SetTopology(cbflTopology->isChecked()); }

// Each of these two handlers passes both boxes' states.
void TfrmExport::cbflSamplesClick() { placement_->ChooseSamples(cbflSamples->isChecked(), cbflResults->isChecked()); }

void TfrmExport::cbflResultsClick() { placement_->ChooseResults(cbflSamples->isChecked(), cbflResults->isChecked()); }

// ---- window events

void TfrmExport::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ArmTimer();
}

bool TfrmExport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView2 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        TreeView2KeyDown();
        // Delete is consumed, so the tree does not handle it as well.
        return true;
    }
    if (watched == TreeView2->viewport() && event->type() == QEvent::MouseButtonDblClick)
        TreeView2DblClick();
    if ((watched == Panel3 || watched == Panel4) && event->type() == QEvent::Resize)
        ArmTimer();
    return QDialog::eventFilter(watched, event);
}

void TfrmExport::done(int result)
{
    // done is reached on OK, Cancel, Escape and the close box, so the size and splitter are saved
    // on every close.
    SaveWindowGeometry(*this, StateName());
    SaveSplitterState(*Splitter1, StateName());
    QDialog::done(result);
}

void RunExport(const QString& database, QWidget* parent)
{
    // The unique_ptr frees the window when exec returns or an exception leaves.
    const auto window = std::make_unique<TfrmExport>(database, parent);
    window->exec();
}
