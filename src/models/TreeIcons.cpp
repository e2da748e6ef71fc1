/*
 * Builds the table of tree pictures once and turns a node's picture indices into icons.
 * MakePictures lists each picture by index with its SVG resource path, its meaning and whether it
 * is a selected form. TreePictures keeps that list, TreePictureFile searches it by index, and
 * TreeIcon builds a two-mode icon from two such lookups.
 */
#include "models/TreeIcons.h"

#include <algorithm>

namespace {

std::vector<TTreePicture> MakePictures()
{
    struct Row {
        int index;
        const char* file;
        const char* meaning;
        bool selected;
    };
    // Keep the rows in ascending index order: TreePictureFile finds an index by binary search over
    // them.
    static const Row rows[] = {
        {48, "company", "Энергосистема (АО-энерго)", false},
        {49, "company-selected", "Энергосистема, выделенный узел", true},
        {50, "branch", "Предприятие электрических сетей (ПЭС)", false},
        {51, "branch-selected", "ПЭС, выделенный узел", true},
        {52, "district", "Район электрических сетей (РЭС)", false},
        {53, "district-selected", "РЭС, выделенный узел", true},
        {54, "centre", "Центр питания", false},
        {55, "centre-selected", "Центр питания, выделенный узел", true},
        {56, "feeder", "Фидер 6–10 кВ", false},
        {57, "feeder-selected", "Фидер, выделенный узел", true},
        {58, "substation", "Трансформаторная подстанция (ТП)", false},
        {59, "substation-selected", "ТП, выделенный узел", true},
        {60, "lv-line", "Линия 0,38 кВ", false},
        {61, "lv-line-selected", "Линия 0,38 кВ, выделенный узел", true},
        {62, "consumer-general", "Потребитель: тип нагрузки не указан", false},
        {63, "consumer-household", "Потребитель: бытовой", false},
        {64, "consumer-public", "Потребитель: общественный, коммерческий", false},
        {65, "consumer-industrial", "Потребитель: промышленный", false},
        {66, "consumer-agricultural", "Потребитель: сельскохозяйственный", false},
        {67, "voltage", "Уровень напряжения", false},
        {68, "voltage-selected", "Уровень напряжения, выделенный узел", true},
        {69, "section", "Секция шин", false},
        {70, "section-selected", "Секция шин, выделенный узел", true},
        {103, "balance", "Объект баланса", false},
    };
    std::vector<TTreePicture> pictures;
    for (const Row& row : rows)
        pictures.push_back({row.index, QStringLiteral(":/icons/%1.svg").arg(QLatin1String(row.file)),
                            QString::fromUtf8(row.meaning), row.selected});
    return pictures;
}

} // namespace

const std::vector<TTreePicture>& TreePictures()
{
    // Built on the first call only; a function-local static is initialised once, even when threads
    // race to it.
    static const std::vector<TTreePicture> pictures = MakePictures();
    return pictures;
}

QString TreePictureFile(int imageIndex)
{
    const auto& pictures = TreePictures();
    // lower_bound gives the first picture whose index is not below the one asked. An index between
    // entries, e.g. 71, lands on 103, which does not match, so the result is empty.
    auto it = std::lower_bound(pictures.begin(), pictures.end(), imageIndex,
                               [](const TTreePicture& p, int index) { return p.index < index; });
    return it != pictures.end() && it->index == imageIndex ? it->file : QString();
}

QIcon TreeIcon(int imageIndex, int selectedIndex)
{
    const QString normal = TreePictureFile(imageIndex);
    if (normal.isEmpty())
        return {};
    QString selected = TreePictureFile(selectedIndex);
    // With no selected picture of its own, a selected node shows its normal picture.
    if (selected.isEmpty())
        selected = normal;
    QIcon icon;
    // Both files are added with QSize(), with no fixed pixel size given to either mode.
    icon.addFile(normal, QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(selected, QSize(), QIcon::Selected, QIcon::Off);
    return icon;
}
