// The trees over a demo network: the export window's database tree, and the two trees of the import
// window after a few drops (the target's database tree with the copies, the exchange file's tree).
#include "Shots.h"

#include "database/DataModules.h"
#include "database/Schema.h"
#include "database/SettingsStore.h"
#include "demo/DemoNetwork.h"
#include "gui/ExportWindow.h"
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

const QColor kGreen(0, 128, 0);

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

namespace {

// The import window's two trees after a section and a feeder have been dropped.
struct ImportScene {
    TImportRun run;
    ImportPlacement* placement = nullptr;

    ImportScene() : run(Demo().target)
    {
        run.ReadFile(Demo().exchange, true);
        placement = &run.Placement();
        TExchangeFileTree& file = placement->FileTree();
        TmoxTreeView& database = placement->DatabaseTree();
        // The first section of the file onto the first centre of the target, one feeder of the second
        // section onto the first section of the target.
        auto descend = [](TTreeNodes& tree, TTreeNode* node, int levels, int pick) {
            for (int i = 0; node && i < levels; ++i) {
                tree.CanExpand(node);
                node = node->Item(i == levels - 1 ? pick : 0);
            }
            return node;
        };
        auto* fileSection = static_cast<TExchangeTreeNode*>(descend(file, file.Item(0), 4, 0));
        auto* centre = static_cast<TmoxTreeNode*>(descend(database, database.Item(0), 3, 0));
        if (fileSection && centre)
            placement->DropOn(*fileSection, *centre);
        // A 6 kV feeder of the file onto the first section of the target (a 6 kV one).
        auto* section = static_cast<TmoxTreeNode*>(descend(database, database.Item(0), 4, 0));
        file.ExpandAll();
        for (TTreeNode* node : file.AllNodes())
            if (auto* fider = static_cast<TExchangeTreeNode*>(node); fider->Fider() && fider->Fider()->Unom < 7) {
                if (section)
                    placement->DropOn(*fider, *section);
                break;
            }
    }
};

} // namespace

QImage ImportDatabaseTree()
{
    ImportScene scene;
    TmoxTreeView& tree = scene.placement->DatabaseTree();
    THierarchyTreeModel model(tree, QStringLiteral("database"));
    model.SetStyle([&](const TTreeNode& node) -> THierarchyTreeModel::TNodeStyle {
        if (scene.placement->TakesPart(node))
            return {true, kGreen};
        return {};
    });
    QImage image = GrabTree(model, [&](QTreeView& view) {
        for (TTreeNode* node : tree.AllNodes())
            if (node->Count() > 0 && node->Level() < kLevelFider)
                view.expand(model.IndexOf(node));
    });
    RefData().SQLConnection.close();
    return image;
}

QImage ImportFileTree()
{
    ImportScene scene;
    TExchangeFileTree& tree = scene.placement->FileTree();
    TALLFiders& all = scene.run.Container();
    THierarchyTreeModel model(tree, QStringLiteral("file"));
    // As the import window draws the file: imported bold green (a feeder taking samples only, or an
    // owner that still holds feeders not taken, blue), a feeder not taken red, every 0.38 kV line red.
    model.SetStyle([&](const TTreeNode& node) -> THierarchyTreeModel::TNodeStyle {
        const auto& n = static_cast<const TExchangeTreeNode&>(node);
        THierarchyTreeModel::TNodeStyle style;
        if (scene.placement->IsPlaced(n)) {
            style = {true, kGreen};
            if (n.Fider() && n.Fider()->SamplesOnly)
                style.color = Qt::blue;
            if (n.OwnerRecord() && all.FindFreeFider(n.OwnerRecord()->GUID))
                style.color = Qt::blue;
        } else if (n.Fider()) {
            style.color = Qt::red;
        }
        if (n.Line())
            style.color = Qt::red;
        return style;
    });
    QImage image = GrabTree(model, [&](QTreeView& view) {
        for (TTreeNode* node : tree.AllNodes())
            if (node->Count() > 0 && node->Level() < kLevelFider)
                view.expand(model.IndexOf(node));
    });
    RefData().SQLConnection.close();
    return image;
}
