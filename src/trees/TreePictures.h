#pragma once
// The pictures of the export window's database tree and of the exchange-file tree: indices into the
// program's picture list, each a pair of the picture and the one shown while the node is selected (the
// next index).

#include "common/HierarchyLevel.h"

#include <QString>

inline constexpr int kPictureCompany = 48;
inline constexpr int kPictureSection = 69;
inline constexpr int kPictureFider = 56;
inline constexpr int kPictureSubstation = 58;
inline constexpr int kPictureLVFider = 60;

// The picture of a child of a node of level `parentLevel`: a section below a centre, a feeder below a
// section, and 50 + 2 × parentLevel for a branch, a district or a centre.
inline constexpr int ChildPicture(int parentLevel)
{
    return parentLevel == kLevelCentre ? kPictureSection : parentLevel == kLevelSection ? kPictureFider : 50 + 2 * parentLevel;
}

// A section's caption: its name and voltage, "Секция 1 [10.00 кВ]" (two decimals, a point).
inline QString SectionCaption(const QString& name, double unom)
{
    return name + QStringLiteral(" [") + QString::number(unom, 'f', 2) + QStringLiteral(" кВ]");
}
