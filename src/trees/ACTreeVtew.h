#pragma once
// The export window's database tree. One query reads every feeder of the database with its five owners
// (optionally for one section voltage only); the distinct owners and feeders are kept in a table, and
// the tree's levels are built from that table as the user opens them, two levels per expansion.
//
// Children appear in table order, which is the order of the query (by company, branch, district, centre
// and section key), not sorted by name.

#include "common/Value.h"
#include "database/DbConnection.h"
#include "trees/TreeNodes.h"

#include <QString>

#include <deque>
#include <unordered_set>
#include <vector>

// One owner or feeder of the tree.
struct TACOwner {
    qint32 GUID = 0;
    qint32 OwnerGUID = -1; // -1 for a company
    QString Name;
    qint32 Lvl = 0;        // kLevelCompany to kLevelFider
    double Unom = kNotSet; // the section's voltage (kV) for a section and its feeders, not set above
    bool Selected = false;
};

// Entries keep their addresses while the table grows: tree nodes point at them.
using TACTableOwners = std::deque<TACOwner>;

// A node of the tree: it stands for one entry of the table.
class TACTreeNode : public TTreeNode {
public:
    explicit TACTreeNode(TACOwner* entry) : entry_(entry) {}
    TACOwner* ACOwner() const { return entry_; }
    int Level() const override { return entry_->Lvl; }
    qint32 Key() const override { return entry_->GUID; }

private:
    TACOwner* entry_;
};

class TACTreeVtew {
public:
    // Fills `treeView` from the database of `connection` (neither is owned) and fills a node of it
    // whenever the tree expands one (its OnExpanding).
    TACTreeVtew(TTreeNodes& treeView, DbConnection& connection);
    // Empties the tree, whose nodes point into this object's table, and unhooks it.
    ~TACTreeVtew();
    TACTreeVtew(const TACTreeVtew&) = delete;
    TACTreeVtew& operator=(const TACTreeVtew&) = delete;

    // Switches the connection to another database, reads all its feeders and shows the companies. An
    // error on the way is shown as a message and swallowed: what was read until then stays. True when
    // everything was read.
    bool SetBaseName(const QString& value);
    // Reads the table anew (the tree is emptied first): every feeder, or only those of sections of
    // voltage `unom` when it is a number. Throws DbError.
    void ReadBD(double unom = kNotSet);
    // The one statement ReadBD runs; with one voltage it takes it as the parameter ":Unom".
    static QString SelectStatement(bool oneVoltage);
    // nullptr: shows the companies (the tree is emptied first). A node: fills it when it is unfilled,
    // then each of its children that is unfilled, so that one expansion loads two levels.
    void OpenNode(TTreeNode* node);
    // Sorts the voltages ascending.
    void SortUnom();
    // Empties the table, the voltages and the tree.
    void Clear();

    TTreeNodes& TreeView() const { return FTreeView; }
    int CountOwners() const { return int(FACOwners.size()); }
    // The entry at `index`, nullptr outside the table.
    TACOwner* Owner(int index);
    // The distinct section voltages met, in the order met (until SortUnom).
    int CountUnoms() const { return int(FUnoms.size()); }
    // The voltage at `index`, not set outside the list.
    double Unom(int index) const;
    // Whether the list holds the voltage (within the tolerance of SameValue).
    bool UnomExists(double unom) const;

private:
    // Fills one unfilled node, or the top level for nullptr.
    void FillNode(TTreeNode* node);

    DbConnection& FSQLConnection;
    TTreeNodes& FTreeView;
    TACTableOwners FACOwners;
    std::unordered_set<qint32> FGUIDs; // the keys of FACOwners
    std::vector<double> FUnoms;
};
