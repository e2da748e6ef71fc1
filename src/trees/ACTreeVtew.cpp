/*
 * Reads the owner hierarchy of the connected database in one joined query and keeps each distinct
 * company, branch, district, centre, section and feeder once in a deque table. It then fills the
 * shared tree widget from that table as nodes are opened. SetBaseName sets the order of calls: it
 * switches the database, runs ReadBD to fill the table and the voltage list, and then runs
 * OpenNode(nullptr) for the top level. Later levels arrive through the tree's OnExpanding hook.
 * Tree nodes hold pointers into the table, so Clear and the destructor always empty the tree
 * before the table goes.
 */
#include "trees/ACTreeVtew.h"

#include "common/UserInteraction.h"
#include "database/DbError.h"
#include "database/DbMessage.h"
#include "trees/TreePictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

namespace {

// Every feeder with its five owners: the keys of the six levels (columns 0 to 5), their names (6 to
// 11) and the section's voltage (12).
const char* const kSelectAll =
    R"( select e.guid as guid_AO,p.guid as guid_PES,r.guid as guid_RES,c.guid as guid_Centr,s.guid as guid_section,)"
    R"(f.guid as guid_Fider, e."Name" as NAME_AO,p."Name" as NAME_PES,r."Name" as NAME_RES,c."Name" as NAME_CENTER,)"
    R"(s."Name"as NAME_SECTION,f."Name"as NAME_FIDER, s."Unom" as UnomSection from "AOEnergo" e inner join "PES" p on )"
    R"((e."GUID"=p."OwnerGUID") inner join "RES" r on (p."GUID"=r."OwnerGUID") inner join "Centers" c on )"
    R"((r."GUID"=c."OwnerGUID") inner join "Sections" s on (c."GUID"=s."OwnerGUID") inner join "Fiders" f on )"
    R"((s."GUID"=f."OwnerGUID"))";
// Appended before the ordering when one voltage is asked for; ReadBD binds the value to :Unom.
const char* const kWhereUnom = R"( where s."Unom"=:Unom)";
// Sorting by the five owner keys puts rows that share owners next to each other, so ReadBD can
// spot a repeated owner by comparing with the previous row only.
const char* const kOrder = " order by 1,2,3,4,5";
// The name of level i sits in column i + 6, next to its key in column i.
constexpr int kNameColumn = 6;
constexpr int kUnomColumn = 12;

// What an error says, in the user's words (a database error told as DbMessage tells it).
QString MessageOf(const std::exception& error) { return ReadableMessage(error); }

} // namespace

TACTreeVtew::TACTreeVtew(TTreeNodes& treeView, DbConnection& connection)
    : FSQLConnection(connection), FTreeView(treeView)
{
    // Expansions are answered by OpenNode; the hook captures this object.
    FTreeView.OnExpanding = [this](TTreeNode* node) { OpenNode(node); };
}

TACTreeVtew::~TACTreeVtew()
{
    // The hook is dropped before the object goes, and the tree is emptied while the table its
    // nodes point into still exists.
    FTreeView.OnExpanding = nullptr;
    FTreeView.Clear();
}

bool TACTreeVtew::SetBaseName(const QString& value)
{
    try {
        FSQLConnection.setDatabase(value);
        ReadBD();
        // Only the top level is built here; deeper levels wait until they are expanded.
        OpenNode(nullptr);
        return true;
    } catch (const std::exception& error) {
        Interaction().showMessage(MessageKind::Error, MessageOf(error));
        return false;
    }
}

QString TACTreeVtew::SelectStatement(bool oneVoltage)
{
    QString sql = QString::fromUtf8(kSelectAll);
    if (oneVoltage)
        sql += QString::fromUtf8(kWhereUnom);
    return sql + QString::fromUtf8(kOrder);
}

void TACTreeVtew::ReadBD(double unom)
{
    Clear();
    // A NaN voltage means no filter; any number restricts the query to sections of that voltage.
    const bool oneVoltage = !std::isnan(unom);
    SqlStatement& query = FSQLConnection.statement(SelectStatement(oneVoltage));
    if (oneVoltage)
        query.bind(QStringLiteral("Unom"), unom);
    query.exec();

    // last[i] is the key met at level i in the previous row, -1 before the first row; last[i - 1]
    // also gives the owner of a new entry at level i.
    std::array<qint32, kLevelFider + 1> last;
    last.fill(-1);
    while (query.next()) {
        // i is both the level and the column of its key. Example: after the row (1, 10, 100, 1000,
        // 5, 50), the row (1, 10, 100, 1000, 5, 51) skips levels 0 to 4 and adds only feeder 51,
        // with owner last[4] = 5.
        for (int i = kLevelCompany; i <= kLevelFider; ++i) {
            const qint32 guid = IntValue(query.value(i));
            if (guid == last[size_t(i)])
                continue;
            last[size_t(i)] = guid;
            const bool voltageLevel = i >= kLevelSection;
            // Only sections and feeders carry a voltage, each taking its section's Unom from
            // column 12.
            const double entryUnom = voltageLevel ? RealValue(query.value(kUnomColumn)) : kNotSet;
            // The set stops a key that comes back in a later, non-adjacent row from being stored
            // twice; the first row that brings the key decides its owner and name.
            if (FGUIDs.insert(guid).second) {
                TACOwner entry;
                entry.GUID = guid;
                entry.OwnerGUID = i == kLevelCompany ? -1 : last[size_t(i - 1)];
                entry.Name = TextValue(query.value(i + kNameColumn));
                entry.Lvl = i;
                entry.Unom = entryUnom;
                FACOwners.push_back(std::move(entry));
            }
            // Each voltage is collected once, compared within the tolerance of SameValue, in the
            // order it is met.
            if (voltageLevel && !UnomExists(entryUnom))
                FUnoms.push_back(entryUnom);
        }
    }
}

void TACTreeVtew::OpenNode(TTreeNode* node)
{
    if (!node) {
        FillNode(nullptr);
        return;
    }
    // A node without a placeholder has been filled already; filling it again would add its
    // children twice.
    if (!node->HasPlaceholder())
        return;
    FillNode(node);
    for (int i = 0; i < node->Count(); ++i)
        if (node->Item(i)->HasPlaceholder())
            FillNode(node->Item(i));
}

void TACTreeVtew::FillNode(TTreeNode* node)
{
    std::vector<std::unique_ptr<TTreeNode>> children;
    if (!node) {
        // Rebuilding the top level discards every branch that was opened.
        FTreeView.Clear();
        for (TACOwner& entry : FACOwners) {
            // Companies are the entries whose owner key is below 1; ReadBD gives them -1.
            if (entry.OwnerGUID >= 1)
                continue;
            auto root = std::make_unique<TACTreeNode>(&entry);
            root->SetText(entry.Name);
            root->SetImages(kPictureCompany, kPictureCompany + 1);
            // The placeholder marks the company as not yet filled, which is what OpenNode and
            // FillNode test.
            FTreeView.AddPlaceholder(root.get());
            children.push_back(std::move(root));
        }
        FTreeView.AddAll(nullptr, std::move(children));
        return;
    }
    auto* parent = dynamic_cast<TACTreeNode*>(node);
    // Only unfilled nodes of this tree are filled; nodes of another tree or of another node class
    // are ignored.
    if (!parent || parent->Owner() != &FTreeView || !node->HasPlaceholder())
        return;
    // Removing the placeholder marks the node as filled before its children are added.
    FTreeView.DeletePlaceholder(node);
    const TACOwner& owner = *parent->ACOwner();
    const int picture = ChildPicture(owner.Lvl);
    // Children are found by scanning the whole table for entries owned by this node's key, so they
    // keep table order.
    for (TACOwner& entry : FACOwners) {
        if (entry.OwnerGUID != owner.GUID)
            continue;
        auto child = std::make_unique<TACTreeNode>(&entry);
        // Sections, the children of a centre, show their voltage in the caption.
        child->SetText(owner.Lvl == kLevelCentre ? SectionCaption(entry.Name, entry.Unom) : entry.Name);
        child->SetImages(picture, picture + 1);
        // Only children above feeder level get a placeholder; feeders, the children of a section,
        // stay leaves.
        if (owner.Lvl < kLevelSection)
            FTreeView.AddPlaceholder(child.get());
        children.push_back(std::move(child));
    }
    FTreeView.AddAll(node, std::move(children));
}

// This reorders the list that Unom(index) reads, so indices taken before sorting no longer match.
void TACTreeVtew::SortUnom() { std::sort(FUnoms.begin(), FUnoms.end()); }

void TACTreeVtew::Clear()
{
    FTreeView.Clear();
    FACOwners.clear();
    FGUIDs.clear();
    FUnoms.clear();
}

TACOwner* TACTreeVtew::Owner(int index)
{
    return index >= 0 && index < CountOwners() ? &FACOwners[size_t(index)] : nullptr;
}

double TACTreeVtew::Unom(int index) const
{
    return index >= 0 && index < CountUnoms() ? FUnoms[size_t(index)] : kNotSet;
}

bool TACTreeVtew::UnomExists(double unom) const
{
    return std::any_of(FUnoms.begin(), FUnoms.end(), [&](double u) { return SameValue(u, unom); });
}
