// The model shown in a real QTreeView (offscreen): the view draws an expand button exactly for the nodes
// that have children or their placeholder, and learns when a fill brought nothing or a leaf became
// expandable.
#include "models/HierarchyTreeModel.h"

#include "ModelTestSupport.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <map>

namespace {

// Notes, per row painted, whether the view drew it with an expand button.
class BranchRecorder : public QProxyStyle {
public:
    BranchRecorder() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    mutable std::vector<std::pair<QRect, bool>> branches;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_IndicatorBranch && (option->state & State_Item))
            branches.emplace_back(option->rect, bool(option->state & State_Children));
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

class TreeViewIndicator : public ::testing::Test {
protected:
    TreeViewIndicator() : model(tree, QStringLiteral("database"))
    {
        tree.children = [](const TTreeNode& node) {
            return node.Text() == QStringLiteral("полный") ? QStringList{QStringLiteral("ребёнок")} : QStringList{};
        };
        for (const char* name : {"полный", "пустой"})
            tree.AddPlaceholder(tree.Add(nullptr, PlainNode(QString::fromUtf8(name), 0)));
        tree.Add(nullptr, PlainNode(QStringLiteral("лист"), 0));
        view.setStyle(&style);
        view.setModel(&model);
        view.resize(320, 240);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    ~TreeViewIndicator() override { view.setModel(nullptr); }

    // The rows the view paints now, each with whether it shows an expand button.
    std::map<QString, bool> Buttons()
    {
        QApplication::processEvents();
        style.branches.clear();
        view.viewport()->grab();
        std::map<QString, bool> buttons;
        for (const auto& [rect, children] : style.branches)
            buttons[view.indexAt(rect.center()).data().toString()] = children;
        return buttons;
    }

    LazyTree tree;
    THierarchyTreeModel model;
    BranchRecorder style;
    QTreeView view;
};

TEST_F(TreeViewIndicator, AFillThatBringsNothingTakesTheButtonAway)
{
    using Shown = std::map<QString, bool>;
    EXPECT_EQ(Buttons(), (Shown{{"полный", true}, {"пустой", true}, {"лист", false}}));

    view.expand(model.index(0, 0));
    view.expand(model.index(1, 0));
    EXPECT_EQ(Buttons(), (Shown{{"полный", true}, {"ребёнок", false}, {"пустой", false}, {"лист", false}}));
    EXPECT_EQ(tree.fills, 2);
}

TEST_F(TreeViewIndicator, AClickOnTheButtonFillsTheNode)
{
    const QRect row = view.visualRect(model.index(1, 0)); // "пустой"
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(view.indentation() / 2, row.center().y()));
    EXPECT_EQ(tree.fills, 1);
    EXPECT_FALSE(Buttons().at(QStringLiteral("пустой")));
}

TEST_F(TreeViewIndicator, ALeafThatGetsAPlaceholderShowsTheButton)
{
    EXPECT_FALSE(Buttons().at(QStringLiteral("лист")));
    tree.AddPlaceholder(tree.Item(2));
    EXPECT_TRUE(Buttons().at(QStringLiteral("лист")));
    tree.DeletePlaceholder(tree.Item(2));
    EXPECT_FALSE(Buttons().at(QStringLiteral("лист")));
}

} // namespace
