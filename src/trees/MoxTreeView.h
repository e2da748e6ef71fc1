#pragma once
// The database hierarchy tree: companies, branches, districts, (voltages,) supply centres, sections,
// feeders, substations, 0.38 kV lines and consumers of one database, loaded one level at a time when a
// node is first expanded, with the balance objects that hang below any of them. Each level is a node
// class of its own (MoxTreeNodes.h) that knows the statement listing its children, its pictures, its
// place in the hierarchy (Status) and the statement listing the feeders below it (GetFidersListSQL).
//
//   TmoxTreeView tree(connection);
//   tree.Options = kImportTreeOptions;
//   tree.LoadRootLevel(0);                  // the companies
//   tree.CanExpand(tree.Item(0));           // the first company's branches are read now
//
// The selected company (stored setting smAOEnergoGUID of InitMOX, 0 for none) is read whenever a
// statement needs it: with a company selected only that company's objects are listed.

#include "trees/FeederListSql.h"
#include "trees/TreeNodes.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class DbConnection;
class SqlStatement;
class TMOXCommonQuery;
class TParams;
class TmoxTreeView;

// What the tree shows and how (bit n of TMOXTreeViewOptions is member n).
enum TMOXTreeViewOption {
    tvoViewLV = 0,         // the tree's feeder lists list 0.38 kV lines (Fields038) instead of feeders
    tvoViewEmpty,          // objects with nothing below them are listed too
    tvoOrderByUnom,        // voltage levels between districts and centres, or as root level 3
    tvoViewSections,       // centres expand into sections; without it straight into feeders
    tvoViewTP,             // feeders expand into substations
    tvoViewLVFidera,       // substations expand into 0.38 kV lines
    tvoViewAbonents,       // lines expand into consumers; substations list their own consumers too
    tvoViewBalanceObjects, // balance objects below every level that is filled
    tvoCanEdit,            // no effect here
};
using TMOXTreeViewOptions = TMemberSet<TMOXTreeViewOption>;

// The options of the import window's database tree.
inline constexpr TMOXTreeViewOptions kImportTreeOptions{tvoViewLV, tvoViewEmpty, tvoViewSections, tvoViewTP,
                                                        tvoViewLVFidera};
static_assert(kImportTreeOptions.bits == 59);

// The selected company of the stored settings, 0 when none is selected.
int SelectedCompany();

// A node of the database tree. Its key is the "GUID" of the object it shows (a voltage node's is its
// district's, see TUnomTreeNode). A node copied into the tree by an import stands for an object of an
// exchange file instead: it has no key (-1), knows the file's node (FileNode) and never reads the
// database.
class TmoxTreeNode : public TTreeNode {
public:
    virtual qint32 GUID() const { return guid_; }
    qint32 Key() const override { return GUID(); }

    // The path of captions from the root, joined by " | ". Root nodes of some levels read the names of
    // the levels above them from the database.
    virtual QString Status() const;

    // Fills the node's children the first time it is expanded (while it still has its placeholder);
    // does nothing afterwards, nor for a node without a placeholder or a copy.
    virtual void LoadChildren();

    // The statement that lists the feeders (or 0.38 kV lines) below the node, one line per column or
    // join (FeederListSql.h); empty for the levels that have none. ":GUID" and ":AOEnergo" are bound
    // with SetParams, ":WSampleIdent" and ":PSampleIdent" by the caller.
    virtual void GetFidersListSQL(QStringList& ASQL) const = 0;

    // When the list holds parameters: "AOEnergo" takes the selected company, "GUID" this node's GUID.
    void SetParams(TParams& AParams) const;
    void SetParams(TMOXCommonQuery& AQuery) const;

    // Added by an import: the node of the exchange-file tree it copies (not owned; nullptr for a node
    // read from the database).
    bool Added() const { return added_; }
    TTreeNode* FileNode() const { return fileNode_; }

    // The tree the node belongs to; nullptr while it is in none.
    TmoxTreeView* View() const;

protected:
    explicit TmoxTreeNode(qint32 guid) : guid_(guid) {}

    // The caption path without the database: the parent's Status, " | " and the caption.
    QString PathStatus() const;
    // Prefix read with `sql` (":GUID" bound to the node's GUID): each column of the first row followed
    // by " | ", then the caption; the caption alone without a row.
    QString StatusFromDatabase(const QString& sql) const;
    // The feeder list of a level: the medium-voltage builder with the tree's Fields, or with tvoViewLV
    // the 0.38 kV builder with its Fields038.
    void BuildFidersList(QStringList& ASQL, int ALevel, const QString& ACondition) const;
    // The node's own fill, once its placeholder is gone.
    virtual void FillChildren(TmoxTreeView& tree) { Q_UNUSED(tree); }

private:
    friend class TmoxTreeView;
    qint32 guid_;
    bool added_ = false;
    TTreeNode* fileNode_ = nullptr;
};

// What FillLevel needs of a node class: the statement listing the nodes of the class below a parent
// (nullptr for the root level), and the making of one node from a row (the caption and column 0: the
// GUID, or a voltage). CreateNode gives the node its pictures and, where the class and the options say
// so, its placeholder; FillLevel adds it.
struct TmoxNodeClass {
    void (*CreateSQL)(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions);
    std::unique_ptr<TmoxTreeNode> (*CreateNode)(TmoxTreeView& AOwner, const QString& ACaption, const QVariant& AObject);
};

class TmoxTreeView : public TTreeNodes {
public:
    // The tree reads `connection` (which must outlive it).
    explicit TmoxTreeView(DbConnection& connection);
    ~TmoxTreeView() override;

    DbConnection& Connection() const { return connection_; }

    TMOXTreeViewOptions Options;
    TMainSQLFields Fields;       // columns of the feeder lists
    TMainSQLFields038 Fields038; // columns of the 0.38 kV line lists

    // Clears the tree and fills the root level: 0 companies, 1 branches, 2 districts, 3 voltages with
    // tvoOrderByUnom (else centres), 4 feeders. Any other level leaves the tree empty.
    void LoadRootLevel(int ALevel);

    // Fills a database node on its first expansion, then answers as every tree does.
    bool CanExpand(TTreeNode* Node) override;

    // The feeders (or with tvoViewLV the 0.38 kV lines) of the whole tree: of the selected company
    // (formatted into a last line of its own) or of all.
    void GetFidersListSQL(QStringList& ASQL) const;

    // ANode's SetParams; nothing without a node.
    void SetParams(const TmoxTreeNode* ANode, TParams& AParams) const;
    void SetParams(const TmoxTreeNode* ANode, TMOXCommonQuery& AQuery) const;

    // Fills one level below AParent (the root level for nullptr): the class's statement with its
    // parameters bound, the rows sorted by caption in natural order, one node per row, and then the
    // balance objects of AParent unless withBalanceObjects is false. The busy cursor shows meanwhile. A
    // database error propagates (the nodes read so far are dropped).
    void FillLevel(const TmoxNodeClass& ANodeClass, TmoxTreeNode* AParent, bool withBalanceObjects = true);

    // With tvoViewBalanceObjects: the balance objects whose owner is AParent (0 for the root level) as
    // the last children of AParent, in the order the database gives them. Nothing below a voltage node.
    void AddBalanceObjects(TmoxTreeNode* AParent);

    // A node for an object an import brings: the class of `level` (kLevelCompany to kLevelLVFider) with
    // its pictures, no placeholder and no key, as the last child of `parent` (a root for nullptr), whose
    // placeholder goes first. Throws std::invalid_argument for another level or a parent of another
    // tree.
    TmoxTreeNode* AddCopy(TTreeNode* parent, int level, const QString& caption, TTreeNode* fileNode);

private:
    // Binds the ":name" parameters of a statement of this tree as SetParams does, taking "GUID" from
    // `node` (none for the root level).
    void BindParams(SqlStatement& statement, const TmoxTreeNode* node) const;

    DbConnection& connection_;
};
