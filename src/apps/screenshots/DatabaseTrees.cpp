// The windows over demo networks: the export window's database tree, the export window after a drop,
// and the import window after a section and a feeder have been dropped onto the target.
#include "Shots.h"

#include "database/DataModules.h"
#include "database/Schema.h"
#include "database/SettingsStore.h"
#include "demo/DemoNetwork.h"
#include "gui/ExportWindow.h"
#include "gui/ImportWindow.h"
#include "models/HierarchyTreeModel.h"
#include "trees/ACTreeVtew.h"
#include "workflow/ExportPlacement.h"
#include "workflow/ExportRun.h"
#include "workflow/ImportRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTreeView>

#include <memory>
#include <stdexcept>

namespace {

// A source network exported to a file and a target network of another seed, made once for all pictures.
struct DemoFiles {
    QTemporaryDir folder;
    QString source;
    QString target;
    QString exchange;

    DemoFiles()
    {
        if (!folder.isValid())
            throw std::runtime_error("no temporary folder");
        source = folder.filePath(QStringLiteral("source.fdb"));
        target = folder.filePath(QStringLiteral("target.fdb"));
        exchange = folder.filePath(QStringLiteral("exchange.xml"));
        for (const auto& [database, seed] : {std::pair(source, 3u), std::pair(target, 8u)}) {
            ConnectionParams params;
            params.database = database;
            params.userName = DefaultUserName();
            params.password = DefaultPassword();
            CreateMoxDatabase(params, false);
            DbConnection connection;
            connection.setParams(params);
            FillDemoNetwork(connection, DemoOptions{12, seed});
            connection.close();
        }
        TExportRun run;
        run.Container().SilentMode = true;
        run.OpenSource(source);
        run.AddFeeders(run.AllFeeders());
        run.Write(exchange);
        RefData().SQLConnection.close();
    }
};

DemoFiles& Demo()
{
    static DemoFiles files;
    return files;
}

// Opens the node and its first child, and so on, `depth` levels down.
void OpenFirstPath(THierarchyTreeModel& model, QTreeView& view, TTreeNode* node, int depth)
{
    for (int level = 0; node && level < depth; ++level) {
        view.expand(model.IndexOf(node));
        node = node->FirstChild();
    }
}


} // namespace

QImage ExportDatabaseTree()
{
    DemoFiles& demo = Demo();
    RefData().setDatabase(demo.source);
    TTreeNodes tree;
    QImage image;
    {
        TACTreeVtew loader(tree, RefData().SQLConnection);
        loader.ReadBD();
        loader.OpenNode(nullptr);
        THierarchyTreeModel model(tree, QStringLiteral("database"));
        image = GrabTree(model, [&](QTreeView& view) { OpenFirstPath(model, view, tree.Item(0), 5); });
    }
    RefData().SQLConnection.close();
    return image;
}

QImage ExportWindowShot()
{
    DemoFiles& demo = Demo();
    QImage image;
    {
        TfrmExport window(demo.source);
        window.show();
        QApplication::processEvents();
        // The company dragged onto the exchange tree, as the window's own drag data carries it.
        THierarchyTreeModel& database = window.DatabaseModel();
        THierarchyTreeModel& file = window.FileModel();
        const QModelIndex company = database.index(0, 0);
        std::unique_ptr<QMimeData> drag(database.mimeData({company}));
        file.dropMimeData(drag.get(), Qt::CopyAction, -1, -1, {});
        // A few levels open on both sides: the first path down to the feeders of a section on the left,
        // down to a section on the right, with a feeder chosen.
        OpenFirstPath(database, *window.TreeView1, window.Placement().DatabaseTree().Item(0), 5);
        TTreeNodes& exchange = window.Placement().FileTree();
        OpenFirstPath(file, *window.TreeView2, exchange.Item(0), 5);
        TTreeNode* node = exchange.Item(0);
        for (int i = 0; node && i < 5; ++i)
            node = node->FirstChild();
        if (node)
            window.TreeView2->setCurrentIndex(file.IndexOf(node));
        window.Edit1->setText(QStringLiteral("РЭС-1"));
        // The file names are painted a moment after the window settles.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 300)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        image = window.grab().toImage();
    }
    RefData().SQLConnection.close();
    return image;
}

QImage ImportWindowShot()
{
    DemoFiles& demo = Demo();
    QImage image;
    {
        TALLFiders all;
        all.FileBD = demo.target;
        ReadImportFile(all, demo.exchange);
        RefData().setDatabase(demo.target);
        TfrmImport window(all, RefData().SQLConnection);
        window.show();
        QApplication::processEvents();
        THierarchyTreeModel& database = window.DatabaseModel();
        THierarchyTreeModel& file = window.FileModel();
        TTreeNodes& fileTree = window.Placement().FileTree();
        TTreeNodes& databaseTree = window.Placement().DatabaseTree();
        // The first section of the file dropped onto the first centre of the target, and a feeder of the
        // file's second section onto the first section of the target, as the window's own drag data
        // carries them.
        auto descend = [](TTreeNodes& tree, TTreeNode* node, int levels, int pick) {
            for (int i = 0; node && i < levels; ++i) {
                tree.CanExpand(node);
                node = node->Item(i == levels - 1 ? pick : 0);
            }
            return node;
        };
        auto drop = [&](TTreeNode* what, TTreeNode* onto) {
            if (!what || !onto)
                return;
            std::unique_ptr<QMimeData> drag(file.mimeData({file.IndexOf(what)}));
            database.dropMimeData(drag.get(), Qt::CopyAction, -1, -1, database.IndexOf(onto));
        };
        TTreeNode* fileSection = descend(fileTree, fileTree.Item(0), 4, 0);
        drop(fileSection, descend(databaseTree, databaseTree.Item(0), 3, 0));
        // A 6 kV feeder of the file onto the first section of the target (a 6 kV one).
        TTreeNode* section = descend(databaseTree, databaseTree.Item(0), 4, 0);
        TTreeNode* sixKv = nullptr;
        fileTree.ExpandAll();
        for (TTreeNode* node : fileTree.AllNodes())
            if (const TFiderClass* fider = static_cast<TExchangeTreeNode*>(node)->Fider(); fider && fider->Unom < 7) {
                sixKv = node;
                break;
            }
        drop(sixKv, section);
        OpenFirstPath(database, *window.TreeView1, databaseTree.Item(0), 4);
        if (section)
            window.TreeView1->expand(database.IndexOf(section));
        for (TTreeNode* node = sixKv ? sixKv->Parent() : nullptr; node; node = node->Parent())
            window.TreeView2->expand(file.IndexOf(node));
        if (fileSection)
            window.TreeView2->expand(file.IndexOf(fileSection));
        if (sixKv)
            window.TreeView2->setCurrentIndex(file.IndexOf(sixKv));
        // The file names are painted a moment after the window settles.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 300)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        image = window.grab().toImage();
    }
    RefData().SQLConnection.close();
    return image;
}
