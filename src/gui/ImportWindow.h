#pragma once
// The import window "Импорт данных": the target database's tree on the left, the exchange file's tree on
// the right. The person drags file objects onto the target object that is to own them (exactly one level
// up), takes copies back with "Удалить" or the Delete key, chooses what goes along and imports. Every
// rule lives in ImportPlacement and the import road; the window wires its controls to them and shows
// what they report.

#include "gui/TreePanels.h"
#include "models/HierarchyTreeModel.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class DbConnection;
class ImportPlacement;
class QAction;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QSplitter;
class QTimer;
class QToolBar;
class QTreeView;
class TALLFiders;
class TDataCommon;
class TfrmImport;
class TmoxTreeNode;

// The login of the import window to its target database on the connection of `data`: the login dialog
// as the saved user name and password and the Shift key call for it. A refused login shows the server's
// reason, then the dialog again, until the person logs in or cancels. False when the person cancelled
// (nothing more is shown).
bool LogInToTarget(TDataCommon& data, const QString& database);

// The import window over the container, on the connection the person logs in to for its target database
// (the main data module's): shown modally (or as `run` shows it: it answers the window's result), true
// when it closed with OK. A cancelled login shows nothing and answers false.
bool ShowImportWindow(TALLFiders& all, QWidget* parent = nullptr, const std::function<int(TfrmImport&)>& run = {});

class TfrmImport : public QDialog {
    Q_OBJECT
public:
    // The window over the container of an import (its target database named, its exchange file named or
    // not), its database tree read through `target`, the connection logged in to the target. Silent (the
    // container's SilentMode, the command-line import): the file is loaded at once, samples are ticked
    // and "Перенести все" is offered.
    TfrmImport(TALLFiders& all, DbConnection& target, QWidget* parent = nullptr);
    ~TfrmImport() override;

    ImportPlacement& Placement() const { return *placement_; }
    THierarchyTreeModel& DatabaseModel() const { return *databaseModel_; }
    THierarchyTreeModel& FileModel() const { return *fileModel_; }

    QToolBar* TBToolbar1 = nullptr;
    QAction* btnSave = nullptr;     // "Импортировать"
    QAction* btnOpen = nullptr;     // "Открыть файл"
    QAction* btnOptions = nullptr;  // "Настройки" (hidden)
    QAction* btnHelp = nullptr;     // "Помощь" (hidden)
    QAction* TBItem1 = nullptr;     // "Сохранить связи узлов" (hidden)
    QAction* TBItem2 = nullptr;     // "Прочитать связи узлов" (hidden)
    QAction* cb_genCoors = nullptr; // "Координаты", a check item
    QSplitter* Splitter1 = nullptr; // Panel2 | Panel6 | Panel3; its second handle is Splitter2
    QWidget* Panel2 = nullptr;      // the database tree with its caption
    QWidget* Panel6 = nullptr;      // the button strip, 98 wide
    QWidget* Panel3 = nullptr;      // the file tree with its caption
    TFileNameLabel* LabelCapLeft = nullptr;  // "  База данных" and the database
    TFileNameLabel* LabelCapRight = nullptr; // "  Файл обмена" and the exchange file
    QTreeView* TreeView1 = nullptr;          // the database tree
    QTreeView* TreeView2 = nullptr;          // the file tree
    QPushButton* btnAuto = nullptr;          // "Авто" (hidden)
    QPushButton* btnDel = nullptr;           // "Удалить"
    QPushButton* btn_CopyAll = nullptr;      // "Перенести все" (silent mode only)
    QCheckBox* cb_genCoors_ = nullptr;       // "GenCoors" (hidden)
    QGroupBox* GroupBox1 = nullptr;          // "Информация" (hidden)
    QLabel* Linf1 = nullptr;
    QLabel* Linf2 = nullptr;
    QLabel* Linf3 = nullptr;
    QGroupBox* GroupBox2 = nullptr; // "Настройки"
    QCheckBox* cbflTopology = nullptr;
    QCheckBox* cbflSamples = nullptr;
    QCheckBox* cbflResults = nullptr;
    QTimer* Timer2 = nullptr; // paints the file names, 100 ms after it is armed

    // The width of the button strip, whatever the splitter is dragged to: 98, or what its captions need
    // in a larger font.
    int StripWidth() const { return stripWidth_; }
    // The name under which the window's size and splitter are kept between runs.
    static QString StateName() { return QStringLiteral("Import"); }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    // The trees over the container as it now is: a fresh database tree and the file tree.
    void BuildTrees();
    void LoadFile(const QString& file);

    bool TreeView1DragDrop(const std::vector<TTreeNode*>& nodes, TTreeNode* target);
    void TreeView1Change();
    void TreeView1KeyDown();
    void TreeView1DblClick();
    void TreeView2Change();
    void btnSaveClick();
    void btnOpenClick();
    void btnOptionsClick();
    void btnDelClick();
    void btnAutoClick();
    void btn_CopyAllClick();
    void TBItem1Click();
    void TBItem2Click();
    void cbflTopologyClick();
    void cbflSamplesClick();
    void cbflResultsClick();
    void Timer2Timer();
    void Splitter1Moved(int index);

    void ArmTimer();
    // The commands as the placement allows them, and both trees drawn anew.
    void Refresh();
    TmoxTreeNode* SelectedDatabaseNode() const;
    TTreeNode* CurrentFileNode() const;
    void ClearInformation();
    // Runs a handler; what it throws is shown to the person and the window stays usable.
    template <class F>
    void Guarded(F&& handler);

    TALLFiders& all_;
    DbConnection& target_;
    // The window's own connection to a source database read for import (none for an exchange file).
    std::unique_ptr<DbConnection> source_;
    std::unique_ptr<ImportPlacement> placement_;
    std::unique_ptr<THierarchyTreeModel> databaseModel_;
    std::unique_ptr<THierarchyTreeModel> fileModel_;
    int formWidth_ = 0; // the width at the last resize
    int stripWidth_ = 98;
};
