/*
 * Renders trees as images. GrabTree puts any item model into a header-less QTreeView, lets a
 * callback expand and select, then resizes the view to fit its visible rows and grabs it.
 * PlainTree builds a fixed sample hierarchy from company down to consumers, wraps it in a
 * THierarchyTreeModel with a colouring callback, and hands it to GrabTree. The tree, the model and
 * the sets the callback captures by reference are all local, so the grab has to finish before
 * PlainTree returns.
 */
#include "Shots.h"

#include "models/HierarchyTreeModel.h"
#include "trees/TreeNodes.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeView>

#include <set>

QImage GrabTree(QAbstractItemModel& model, const std::function<void(QTreeView&)>& prepare)
{
    QTreeView view;
    view.setHeaderHidden(true);
    view.setModel(&model);
    // The first size only gives the view a viewport to lay out rows in; the final size is set
    // after measuring.
    view.resize(200, 200);
    view.show();
    if (prepare)
        prepare(view);
    // Events are processed after `prepare` so expansions are laid out before visualRect is read.
    QApplication::processEvents();
    int height = 0;
    // indexBelow walks only visible rows, so collapsed children add nothing. Twelve visible rows
    // of 20 px give 240, plus the frame and 8. An empty model gives an invalid first index and
    // height 0.
    for (QModelIndex index = model.index(0, 0); index.isValid(); index = view.indexBelow(index))
        height += view.visualRect(index).height();
    const int frame = 2 * view.frameWidth();
    view.resizeColumnToContents(0);
    view.resize(view.columnWidth(0) + frame + 16, height + frame + 8);
    // The resize must take effect before the grab.
    QApplication::processEvents();
    return view.grab().toImage();
}

namespace {

// Moves a new TPlainTreeNode with the given level and normal and selected image numbers into
// `tree` and returns its pointer, so children can be added under it.
TTreeNode* Add(TTreeNodes& tree, TTreeNode* parent, const QString& text, int level, int image, int selected)
{
    auto node = std::make_unique<TPlainTreeNode>(level);
    node->SetText(text);
    node->SetImages(image, selected);
    return tree.Add(parent, std::move(node));
}

} // namespace

QImage PlainTree()
{
    TTreeNodes tree;
    TTreeNode* company = Add(tree, nullptr, QStringLiteral("АО «Тверьэнерго»"), kLevelCompany, 48, 49);
    TTreeNode* branch = Add(tree, company, QStringLiteral("Северные электрические сети"), kLevelBranch, 50, 51);
    TTreeNode* district = Add(tree, branch, QStringLiteral("Калининский РЭС"), kLevelDistrict, 52, 53);
    TTreeNode* voltage = Add(tree, district, QStringLiteral("10 кВ"), kLevelNone, 67, 68);
    TTreeNode* centre = Add(tree, voltage, QStringLiteral("ПС 110/10 кВ «Южная»"), kLevelCentre, 54, 55);
    TTreeNode* section = Add(tree, centre, QStringLiteral("1 СШ [10.00 кВ]"), kLevelSection, 69, 70);
    TTreeNode* feeder = Add(tree, section, QStringLiteral("Ф-12 «Заречная»"), kLevelFider, 56, 57);
    TTreeNode* substation = Add(tree, feeder, QStringLiteral("ТП-245 10/0,4 кВ"), kLevelSubstation, 58, 59);
    TTreeNode* line = Add(tree, substation, QStringLiteral("Л-1 ул. Лесная"), kLevelLVFider, 60, 61);
    const std::pair<const char*, int> consumers[] = {
        {"Жилой дом, ул. Лесная, 4", 1}, {"Магазин «Продукты»", 2}, {"Мастерские ООО «Металлист»", 3},
        {"Ферма КРС", 4}, {"Потребитель без типа нагрузки", 0}};
    for (const auto& [name, type] : consumers)
        Add(tree, line, QString::fromUtf8(name), kLevelConsumer, 62 + type, 62 + type);
    tree.AddPlaceholder(Add(tree, substation, QStringLiteral("Л-2 ул. Садовая"), kLevelLVFider, 60, 61));
    Add(tree, feeder, QStringLiteral("Баланс Ф-12"), kLevelNone, 103, 103);
    tree.AddPlaceholder(Add(tree, section, QStringLiteral("Ф-14 «Промзона»"), kLevelFider, 56, 57));
    Add(tree, section, QStringLiteral("Ф-15 (новый)"), kLevelFider, 56, 57);
    tree.AddPlaceholder(Add(tree, centre, QStringLiteral("2 СШ [10.00 кВ]"), kLevelSection, 69, 70));
    tree.AddPlaceholder(Add(tree, district, QStringLiteral("ПС 35/10 кВ «Лесная»"), kLevelCentre, 54, 55));
    tree.AddPlaceholder(Add(tree, branch, QStringLiteral("Конаковский РЭС"), kLevelDistrict, 52, 53));
    tree.AddPlaceholder(Add(tree, company, QStringLiteral("Южные электрические сети"), kLevelBranch, 50, 51));

    THierarchyTreeModel model(tree, QStringLiteral("plain"));
    // As the import window marks them: imported bold green, samples only blue, not imported red.
    const std::set<const TTreeNode*> green{section, feeder};
    const std::set<QString> blue{QStringLiteral("Ф-14 «Промзона»")};
    // The checks run in order and the first match wins. Membership in `green` is tested by node
    // address, `blue` by text, and red by level or text. Any other node gets the default style.
    model.SetStyle([&](const TTreeNode& node) -> THierarchyTreeModel::TNodeStyle {
        if (green.count(&node))
            return {true, QColor(Qt::darkGreen)};
        if (blue.count(node.Text()))
            return {true, QColor(Qt::blue)};
        if (node.Level() == kLevelLVFider || node.Text() == QStringLiteral("Ф-15 (новый)"))
            return {false, QColor(Qt::red)};
        return {};
    });
    return GrabTree(model, [&](QTreeView& view) {
        // Every loaded level open; the unfilled nodes stay closed with their expand buttons.
        for (TTreeNode* node : tree.AllNodes())
            if (node->Count() > 0)
                view.expand(model.IndexOf(node));
        view.setCurrentIndex(model.IndexOf(substation));
    });
}
