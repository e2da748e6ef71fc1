// The pictures of the trees: every index a tree gives its nodes yields an icon that draws at 16 px (and
// sharp at twice the pixel ratio), the selected form differs from the normal one, and the consumers' load
// types are told apart.
#include "models/TreeIcons.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <set>

namespace {

QImage Draw(const QIcon& icon, qreal ratio = 1.0, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(16, 16), ratio, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// (normal, selected) as the trees' levels give them.
const std::vector<std::pair<int, int>> kUsedPictures = {
    {48, 49}, {50, 51}, {52, 53}, {54, 55}, {56, 57}, {58, 59}, {60, 61}, {67, 68}, {69, 70}, // levels
    {62, 62}, {63, 63}, {64, 64}, {65, 65}, {66, 66},                                           // consumers
    {103, 103},                                                                                 // balance objects
};

TEST(TreeIcons, EveryPictureTheTreesUseDrawsAt16Pixels)
{
    for (const auto& [normal, selected] : kUsedPictures) {
        for (int index : {normal, selected}) {
            SCOPED_TRACE(index);
            const QIcon icon = TreeIcon(index, index);
            ASSERT_FALSE(icon.isNull());
            const QImage image = Draw(icon);
            ASSERT_EQ(image.size(), QSize(16, 16));
            int drawn = 0;
            std::set<QRgb> colours;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    if (qAlpha(image.pixel(x, y)) > 128) {
                        ++drawn;
                        colours.insert(image.pixel(x, y));
                    }
            EXPECT_GE(drawn, 40);              // a figure, not a speck
            EXPECT_GE(colours.size(), 2u);     // an outline and a body at least
            EXPECT_EQ(Draw(icon, 2.0).size(), QSize(32, 32)); // drawn anew for high-DPI, not scaled up
        }
    }
}

TEST(TreeIcons, TheSelectedPictureShowsForASelectedNode)
{
    for (const auto& [normal, selected] : kUsedPictures) {
        SCOPED_TRACE(normal);
        const QIcon icon = TreeIcon(normal, selected);
        EXPECT_EQ(Draw(icon), Draw(TreeIcon(normal, normal)));
        EXPECT_EQ(Draw(icon, 1.0, QIcon::Selected), Draw(TreeIcon(selected, selected)));
        if (selected != normal) {
            EXPECT_NE(Draw(TreeIcon(normal, normal)), Draw(TreeIcon(selected, selected)));
        }
    }
    // No selected picture of its own: the normal one.
    EXPECT_EQ(Draw(TreeIcon(48, -1), 1.0, QIcon::Selected), Draw(TreeIcon(48, 48)));
}

TEST(TreeIcons, AllPicturesDifferAndIndicesOutsideTheSetHaveNone)
{
    std::set<QByteArray> seen;
    for (const TTreePicture& picture : TreePictures()) {
        const QImage image = Draw(TreeIcon(picture.index, picture.index));
        EXPECT_TRUE(seen.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes())).second)
            << picture.index;
        EXPECT_FALSE(picture.meaning.isEmpty());
    }
    EXPECT_EQ(seen.size(), 24u);
    for (int index : {-1, 0, 47, 71, 102, 104})
        EXPECT_TRUE(TreeIcon(index, index).isNull()) << index;
}

} // namespace
