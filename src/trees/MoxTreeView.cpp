/*
 * Implements the database tree's nodes and the tree that fills them one level at a time. When a
 * node is expanded for the first time, CanExpand calls the node's LoadChildren, which drops the
 * placeholder and any old children and then runs the node's FillChildren. FillLevel builds a
 * level's statement from a node class and binds ":GUID" and ":AOEnergo" through BindParams. It
 * then reads the rows, sorts them by caption in natural order, adds one node per row in a single
 * batch, and appends the balance objects. SetParams and BindParams share BindTreeParams, and every
 * statement that needs the selected company reads it afresh.
 */
#include "trees/MoxTreeView.h"

#include "common/UserInteraction.h"
#include "database/DbConnection.h"
#include "database/InitMOX.h"
#include "database/MoxQuery.h"
#include "trees/MoxTreeNodes.h"
#include "trees/NaturalCompare.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Balance objects below an owner, each once with whether it has balance objects below it.
const QString kBalanceObjectsSQL = QStringLiteral(
    R"(SELECT DISTINCT BO."GUID",BO."Name",BO."Unom","ChildrenBO"."OwnerGUID" FROM "BalanceObjects" BO )"
    R"(LEFT OUTER JOIN "BalanceObjects" "ChildrenBO" ON (BO.GUID="ChildrenBO"."OwnerGUID") )"
    R"(WHERE (BO."OwnerGUID" = :GUID))");

// Only parameters the list already holds are set; with a null node "GUID" keeps whatever value it
// had.
void BindTreeParams(TParams& params, const TmoxTreeNode* node)
{
    // An empty list has nothing to set, so the stored setting is not read.
    if (params.Count() == 0)
        return;
    if (TParam* company = params.FindParam(QStringLiteral("AOEnergo")))
        company->Value = SelectedCompany();
    if (TParam* guid = params.FindParam(QStringLiteral("GUID")); guid && node)
        guid->Value = node->GUID();
}

} // namespace

// The setting is read on every call, so a change of the selected company applies to the next
// statement built.
int SelectedCompany() { return InitMOX().GetByIndexInt(smAOEnergoGUID); }

// ---------------------------------------------------------------------------------------------------
// TmoxTreeNode

TmoxTreeView* TmoxTreeNode::View() const { return dynamic_cast<TmoxTreeView*>(Owner()); }

// The parent's virtual Status is called, so a parent level that reads its prefix from the database
// passes that prefix down. A parent that is not a database node gives only its caption. For
// example, plain nodes "A" > "B" > "C" give "A | B | C".
QString TmoxTreeNode::PathStatus() const
{
    if (const auto* parent = dynamic_cast<const TmoxTreeNode*>(Parent()))
        return parent->Status() + QStringLiteral(" | ") + Text();
    if (Parent())
        return Parent()->Text() + QStringLiteral(" | ") + Text();
    return Text();
}

QString TmoxTreeNode::Status() const { return PathStatus(); }

// With no tree there is no connection, so only the caption is returned. A first row with the
// columns "X" and "Y" gives "X | Y | " followed by the caption.
QString TmoxTreeNode::StatusFromDatabase(const QString& sql) const
{
    TmoxTreeView* tree = View();
    if (!tree)
        return Text();
    SqlStatement& query = tree->Connection().statement(sql);
    query.bind(QStringLiteral("GUID"), GUID()).exec();
    QString status;
    if (query.next())
        for (int i = 0; i < query.columnCount(); ++i)
            status += TextValue(query.value(i)) + QStringLiteral(" | ");
    query.finish();
    return status + Text();
}

void TmoxTreeNode::LoadChildren()
{
    // Copies made by an import never read the database, and a node without a placeholder has been
    // filled already.
    if (added_ || !HasPlaceholder())
        return;
    TmoxTreeView* tree = View();
    if (!tree)
        return;
    // The placeholder goes before the database is asked: a fill that fails leaves the node empty.
    tree->DeletePlaceholder(this);
    // Children already present next to the placeholder are removed so that the fill does not add
    // them twice.
    tree->DeleteChildren(this);
    FillChildren(*tree);
}

void TmoxTreeNode::SetParams(TParams& AParams) const { BindTreeParams(AParams, this); }

void TmoxTreeNode::SetParams(TMOXCommonQuery& AQuery) const { SetParams(AQuery.Params()); }

// A node outside any tree falls back to default medium-voltage fields.
void TmoxTreeNode::BuildFidersList(QStringList& ASQL, int ALevel, const QString& ACondition) const
{
    const TmoxTreeView* tree = View();
    const bool lines = tree && tree->Options.contains(tvoViewLV);
    if (lines)
        BuildMainSQL038(ASQL, tree->Fields038, ALevel, ACondition);
    else
        BuildMainSQL(ASQL, tree ? tree->Fields : TMainSQLFields{}, ALevel, ACondition);
}

// ---------------------------------------------------------------------------------------------------
// TmoxTreeView

TmoxTreeView::TmoxTreeView(DbConnection& connection) : connection_(connection) {}

TmoxTreeView::~TmoxTreeView() = default;

// The tree is cleared first, so an unknown level leaves it empty. A null parent makes the new
// nodes roots and lists the balance objects whose owner is 0.
void TmoxTreeView::LoadRootLevel(int ALevel)
{
    Clear();
    switch (ALevel) {
    case 0: FillLevel(NodeClass<TAOEnergoTreeNode>(), nullptr); break;
    case 1: FillLevel(NodeClass<TPESTreeNode>(), nullptr); break;
    case 2: FillLevel(NodeClass<TRESTreeNode>(), nullptr); break;
    case 3:
        if (Options.contains(tvoOrderByUnom))
            FillLevel(NodeClass<TUnomTreeNode>(), nullptr);
        else
            FillLevel(NodeClass<TCenterTreeNode>(), nullptr);
        break;
    case 4: FillLevel(NodeClass<TFiderTreeNode>(), nullptr); break;
    default: break;
    }
}

// LoadChildren drops the placeholder itself, so the base CanExpand then sees a filled node and
// does not call OnExpanding. Nodes that are not database nodes are filled the base way.
bool TmoxTreeView::CanExpand(TTreeNode* Node)
{
    if (auto* node = dynamic_cast<TmoxTreeNode*>(Node))
        node->LoadChildren();
    return TTreeNodes::CanExpand(Node);
}

void TmoxTreeView::GetFidersListSQL(QStringList& ASQL) const
{
    const int company = SelectedCompany();
    // With no company selected (0) there is no level filter and no where clause. Company 5 gives
    // the last line ` where "AOEnergo"."GUID"=5`.
    const int level = company != 0 ? FilterOnLevel(kLevelCompany) : kNoLevelFilter;
    if (Options.contains(tvoViewLV))
        BuildMainSQL038(ASQL, Fields038, level, QString());
    else
        BuildMainSQL(ASQL, Fields, level, QString());
    if (company != 0)
        ASQL << QStringLiteral(R"( where "AOEnergo"."GUID"=%1)").arg(company);
}

void TmoxTreeView::SetParams(const TmoxTreeNode* ANode, TParams& AParams) const
{
    if (ANode)
        ANode->SetParams(AParams);
}

void TmoxTreeView::SetParams(const TmoxTreeNode* ANode, TMOXCommonQuery& AQuery) const
{
    if (ANode)
        ANode->SetParams(AQuery);
}

// The parameter list is parsed from the statement's own text, so each ":name" it contains is
// bound. Names other than "GUID" and "AOEnergo" are bound with the value the parsed list gave
// them.
void TmoxTreeView::BindParams(SqlStatement& statement, const TmoxTreeNode* node) const
{
    TParams params;
    params.ParseSQL(statement.sql());
    BindTreeParams(params, node);
    for (const TParam& param : params)
        statement.bind(param.Name, param.Value);
}

void TmoxTreeView::FillLevel(const TmoxNodeClass& ANodeClass, TmoxTreeNode* AParent, bool withBalanceObjects)
{
    // BusyScope is a scope object, so the busy cursor also ends when a database error propagates.
    BusyScope busy;
    QStringList sql;
    ANodeClass.CreateSQL(sql, AParent, Options);
    SqlStatement& query = connection_.statement(FidersListStatement(sql));
    BindParams(query, AParent);
    query.exec();

    // All rows are collected before any node is built, because the sort needs the whole level.
    struct Row {
        QVariant key;
        QString caption;
    };
    std::vector<Row> rows;
    while (query.next())
        rows.push_back({query.value(0), TextValue(query.value(1))});
    query.finish();
    // stable_sort keeps the database order for captions that rank equal, such as ones differing
    // only in letter case.
    if (rows.size() > 1)
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row& a, const Row& b) { return NaturalCompare(a.caption, b.caption) < 0; });

    std::vector<std::unique_ptr<TTreeNode>> nodes;
    nodes.reserve(rows.size());
    for (const Row& row : rows)
        nodes.push_back(ANodeClass.CreateNode(*this, row.caption, row.key));
    // A single AddAll produces one insert notice for the whole level.
    AddAll(AParent, std::move(nodes));

    if (withBalanceObjects)
        AddBalanceObjects(AParent);
}

// Column 3 is a child's OwnerGUID, which is non-null when the object has balance objects of its
// own. That value becomes the new node's has-children flag. Because of DISTINCT, each object gives
// one row.
void TmoxTreeView::AddBalanceObjects(TmoxTreeNode* AParent)
{
    if (!Options.contains(tvoViewBalanceObjects))
        return;
    // A voltage node's key is its district's: the district shows them already.
    if (dynamic_cast<TUnomTreeNode*>(AParent))
        return;
    SqlStatement& query = connection_.statement(kBalanceObjectsSQL);
    // The root level lists the balance objects whose owner GUID is 0.
    query.bind(QStringLiteral("GUID"), AParent ? AParent->GUID() : 0).exec();
    std::vector<std::unique_ptr<TTreeNode>> nodes;
    while (query.next())
        nodes.push_back(TBalanceObjectTreeNode::CreateNode(*this, TextValue(query.value(1)), IntValue(query.value(0)),
                                                           RealValue(query.value(2)), !query.value(3).isNull()));
    query.finish();
    AddAll(AParent, std::move(nodes));
}

TmoxTreeNode* TmoxTreeView::AddCopy(TTreeNode* parent, int level, const QString& caption, TTreeNode* fileNode)
{
    // The check runs before anything is created, so a rejected call leaves the tree unchanged.
    if (parent && parent->Owner() != this)
        throw std::invalid_argument("the parent of a copy belongs to another tree");
    std::unique_ptr<TmoxTreeNode> node;
    switch (level) {
    case kLevelCompany: node = TAOEnergoTreeNode::CreateNode(*this, caption, -1); break;
    case kLevelBranch: node = TPESTreeNode::CreateNode(*this, caption, -1); break;
    case kLevelDistrict: node = TRESTreeNode::CreateNode(*this, caption, -1); break;
    case kLevelCentre: node = TCenterTreeNode::CreateNode(*this, caption, -1); break;
    case kLevelSection: node = TSectionTreeNode::CreateNode(*this, caption, -1); break;
    case kLevelFider: node = TFiderTreeNode::CreateNode(*this, caption, -1); break;
    case kLevelSubstation: node = TTPTreeNode::CreateNode(*this, caption, -1); break;
    case kLevelLVFider: node = TLVFiderTreeNode::CreateNode(*this, caption, -1); break;
    default: throw std::invalid_argument("no copy of an object of level " + std::to_string(level));
    }
    // A copy has nothing below it in the database to read.
    DeletePlaceholder(node.get());
    node->added_ = true;
    node->guid_ = -1;
    node->fileNode_ = fileNode;
    // Dropping the parent's placeholder means that expanding the parent will not fill it from the
    // database over the copy.
    if (parent)
        DeletePlaceholder(parent);
    // Add returns the same pointer it was given, and that pointer came from a TmoxTreeNode.
    return static_cast<TmoxTreeNode*>(Add(parent, std::move(node)));
}
