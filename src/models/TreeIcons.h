#pragma once
// The pictures of the hierarchy trees. A tree node names its pictures by index (TTreeNode::ImageIndex and
// SelectedIndex, the numbers the trees' levels are given); this is the one place that turns those
// indices into icons. The pictures are SVG files compiled into the program (resource prefix /icons), so
// they stay sharp at any size and pixel ratio; Qt draws them through its SVG icon plugin.

#include <QIcon>
#include <QString>

#include <vector>

// One picture of the set.
struct TTreePicture {
    int index;       // the picture index the trees use
    QString file;    // the resource path of its SVG file
    QString meaning; // what it shows, as the users name it
    bool selected;   // the highlighted form of the picture before it (a selected node)
};

// Every picture the trees use, by ascending index.
const std::vector<TTreePicture>& TreePictures();

// The resource path of a picture index; empty for an index outside the set.
QString TreePictureFile(int imageIndex);

// The icon of a node: the picture `imageIndex` in Normal mode and the picture `selectedIndex` in Selected
// mode (the normal picture again when `selectedIndex` is outside the set). A null icon when `imageIndex`
// is outside the set.
QIcon TreeIcon(int imageIndex, int selectedIndex);
