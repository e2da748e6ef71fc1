#pragma once
// The levels of the network hierarchy. One numbering serves every place that speaks of levels: owner
// records (0 to 4), the nodes of the database and exchange-file trees, the placement of an import and the
// feeder-list queries.

enum THierarchyLevel : int {
    kLevelCompany = 0,    // "AOEnergo"
    kLevelBranch = 1,     // "PES", the networks enterprise
    kLevelDistrict = 2,   // "RES"
    kLevelCentre = 3,     // "Centers", the supply centre
    kLevelSection = 4,    // "Sections", the busbar section
    kLevelFider = 5,      // "Fiders", the medium-voltage feeder
    kLevelSubstation = 6, // "Nodes" rows with a transformer
    kLevelLVFider = 7,    // "LVFiders", the 0.38 kV line
    kLevelConsumer = 8,   // "LVNodes" rows that are consumers
};

// Objects outside the levels: voltage nodes and balance objects of the database tree.
inline constexpr int kLevelNone = -1;

// The owner levels (company to section) are the ones the owner tables hold.
inline constexpr bool IsOwnerLevel(int level) { return level >= kLevelCompany && level <= kLevelSection; }

// The table holding the objects of a level (quoted as the statements write it), nullptr outside 0 to 8.
inline constexpr const char* LevelTable(int level)
{
    constexpr const char* tables[] = {R"("AOEnergo")", R"("PES")",   R"("RES")",      R"("Centers")", R"("Sections")",
                                      R"("Fiders")",   R"("Nodes")", R"("LVFiders")", R"("LVNodes")"};
    return level >= kLevelCompany && level <= kLevelConsumer ? tables[level] : nullptr;
}
