#pragma once
// The export window "Экспорт данных": the database tree on the left, the exchange file being built on
// the right. The person drags companies, branches, districts, centres, sections and feeders from left to
// right, drags exchange nodes back (or presses Delete) to take them out, chooses what goes along and
// saves the file. Every rule lives in TExportPlacement; the window wires its controls to it, shows what
// it reports and keeps the toolbar's commands enabled as it says.

#include "gui/TreePanels.h"
#include "models/HierarchyTreeModel.h"

#include <QDialog>
#include <QLabel>

#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSplitter;
class QTimer;
class QToolBar;
class QTreeView;
class TExportPlacement;

class TfrmExport : public QDialog {
    Q_OBJECT
public:
    // Opens the database `fileBD` (a file path or a server string) as the source of the export.
    explicit TfrmExport(const QString& fileBD, QWidget* parent = nullptr);
    ~TfrmExport() override;

    TExportPlacement& Placement() const { return *placement_; }
    THierarchyTreeModel& DatabaseModel() const { return *databaseModel_; }
    THierarchyTreeModel& FileModel() const { return *fileModel_; }

    QToolBar* TBToolbar1 = nullptr;
    QAction* btnSave = nullptr;    // "Сохранить файл"
    QAction* btnOpen = nullptr;    // "Открыть файл" (hidden)
    QAction* btnNew = nullptr;     // "Новый файл" (hidden)
    QAction* btnOptions = nullptr; // "Настройки"
    QAction* btnHelp = nullptr;    // "Помощь" (hidden)
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel3 = nullptr;
    QWidget* Panel4 = nullptr;
    TFileNameLabel* Label1 = nullptr; // "   База данных" and the database
    TFileNameLabel* Label2 = nullptr; // "   Обменный файл" and the exchange file
    QTreeView* TreeView1 = nullptr;   // the database tree
    QTreeView* TreeView2 = nullptr;   // the exchange tree
    QGroupBox* GroupBox1 = nullptr;   // "Настройки"
    QLabel* Label4 = nullptr;
    QComboBox* ComboUnom = nullptr; // "Все" and the section voltages
    QCheckBox* cbflTopology = nullptr;
    QCheckBox* cbflSamples = nullptr;
    QCheckBox* cbflResults = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Edit1 = nullptr; // "ID БД"
    QTimer* Timer1 = nullptr;   // paints the file names, 100 ms after it is armed

    // The name under which the window's size and splitter are kept between runs.
    static QString StateName() { return QStringLiteral("Export"); }

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void btnPathClick(const QString& fileBD);
    void btnSaveClick();
    void btnOpenClick();
    void btnNewClick();
    void btnOptionsClick();
    void cbflTopologyClick();
    void cbflSamplesClick();
    void cbflResultsClick();
    void ComboUnomChange();
    void TreeView2KeyDown();
    void TreeView2DblClick();
    void Timer1Timer();
    bool TreeView1DragDrop(const std::vector<TTreeNode*>& nodes);
    bool TreeView2DragDrop(const std::vector<TTreeNode*>& nodes);

    void FillVoltages();
    void ArmTimer();
    // The commands as the placement allows them, and the copied database nodes drawn anew.
    void Refresh();
    TTreeNode* SelectedFileNode() const;
    // Runs a handler; what it throws is shown to the person and the window stays usable.
    template <class F>
    void Guarded(F&& handler);

    std::unique_ptr<TExportPlacement> placement_;
    std::unique_ptr<THierarchyTreeModel> databaseModel_;
    std::unique_ptr<THierarchyTreeModel> fileModel_;
};

// The export: the export window over `database`, shown modally and freed when it closes (also when an
// exception leaves it).
void RunExport(const QString& database, QWidget* parent = nullptr);
