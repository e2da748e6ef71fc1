/*
 * Tree nodes of the network hierarchy: companies, branches, districts, voltages, supply centres,
 * sections, feeders, substations, 0.38 kV lines, consumers and balance objects. Each class's
 * CreateSQL writes the statement that lists nodes of that class below a parent, and CreateNode
 * makes one node from a row's caption and key. FillChildren tells the tree which class lists the
 * next level, choosing by the tree's Options. GetFidersListSQL writes the feeder or line list
 * shown for a node. Status returns the names above a node, taken from the tree path or, for a root
 * node, read from the database. The lists also depend on the selected company (SelectedCompany(),
 * 0 for none).
 */
#include "trees/MoxTreeNodes.h"

#include "database/DataSetField.h"
#include "database/DbConnection.h"

namespace {

// The test that an object of `table` has something below it.
QString Exists(const char* table)
{
    // The table name is quoted into the test, so it applies to each row of that table in the outer
    // query; Exists("PES") gives ` exists (select * from "ChildrenGUIDs"("PES"."GUID",0,6,0))`.
    return QStringLiteral(R"( exists (select * from "ChildrenGUIDs"("%1"."GUID",0,6,0)))").arg(QLatin1String(table));
}

// The condition on a section's voltage, written to the hundredth the sections keep.
QString SectionsOfVoltage(double unom) { return QStringLiteral(R"("Sections"."Unom"=)") + VoltageLiteral(unom); }

// A null node, or a node of any other class, gives nullptr, as dynamic_cast of a null pointer
// yields null.
const TUnomTreeNode* AsVoltage(const TTreeNode* node) { return dynamic_cast<const TUnomTreeNode*>(node); }
// A voltage node without a parent sits at the top of the tree, so its path names no district.
bool IsRootVoltage(const TTreeNode* node) { return AsVoltage(node) && !node->Parent(); }

// A new node of a class with its caption, pictures and (when asked) placeholder, not yet in the tree.
std::unique_ptr<TmoxTreeNode> Made(TmoxTreeNode* created, TmoxTreeView& owner, const QString& caption, int image,
                                   int selected, bool placeholder)
{
    // The unique_ptr owns the node from here on, so it is freed if SetText, SetImages or
    // AddPlaceholder throws.
    std::unique_ptr<TmoxTreeNode> node(created);
    node->SetText(caption);
    node->SetImages(image, selected);
    // Callers ask for a placeholder on levels that can open further; feeders, substations and
    // lines ask only when the option showing their next level is set.
    if (placeholder)
        owner.AddPlaceholder(node.get());
    return node;
}

// The joins from a level's table up to the company, for the lists of the selected company.
const QString kPESToCompany = QStringLiteral(R"(inner join "AOEnergo" on "PES"."OwnerGUID"="AOEnergo"."GUID" )");
// Each string joins one level up and ends in a blank, so the strings can be chained: kCentersToRES
// + kRESToPES + kPESToCompany leads from "Centers" up to "AOEnergo".
const QString kRESToPES = QStringLiteral(R"(inner join "PES" on "RES"."OwnerGUID"="PES"."GUID" )");
const QString kCentersToRES = QStringLiteral(R"(inner join "RES" on "Centers"."OwnerGUID"="RES"."GUID" )");
const QString kSectionsToCenters =
    QStringLiteral(R"(inner join "Centers" on "Sections"."OwnerGUID"="Centers"."GUID" )");
const QString kFidersToSections = QStringLiteral(R"(inner join "Sections" on "Fiders"."OwnerGUID"="Sections"."GUID" )");
// The selected company is bound as ":AOEnergo", apart from the node's own ":GUID".
const QString kCompanyCondition = QStringLiteral(R"("AOEnergo"."GUID"=:AOEnergo)");

// The child list of branches, districts and centres: `select`, then " where " when anything
// restricts it, the owner condition (`byOwner`) or else the joins up to the selected company with its
// condition, and without tvoViewEmpty the test that the object has something below it.
void OwnerLevelSQL(QStringList& sql, const QString& select, const char* table, const QString& ownerCondition,
                   const QString& joinsToCompany, bool byOwner, bool hasParent, TMOXTreeViewOptions options)
{
    sql.clear();
    sql << select;
    const int company = SelectedCompany();
    const bool viewEmpty = options.contains(tvoViewEmpty);
    // With no company, empty objects shown and no parent, nothing restricts the list, so it stays
    // the bare select with no " where ".
    if (company == 0 && viewEmpty && !hasParent)
        return;
    // The list can end on this bare " where " (no company, empty objects shown, a parent but
    // byOwner false); TCenterTreeNodeUnom::CreateSQL checks for that.
    sql << QStringLiteral(" where ");
    bool condition = false;
    if (byOwner) {
        sql << ownerCondition;
        condition = true;
    } else if (company != 0) {
        // The joins go at index 1, after the select and before " where ", so they extend the FROM
        // clause. For a branch the result is: select, the AOEnergo join, " where ", the company
        // condition, " and ", the exists test.
        sql.insert(1, joinsToCompany);
        sql << kCompanyCondition;
        condition = true;
    }
    if (!viewEmpty) {
        if (condition)
            sql << QStringLiteral(" and ");
        sql << Exists(table);
    }
}

// Shared with TCenterTreeNodeUnom, which rewrites its first six characters ("select") into "select
// distinct".
const QString kCenterSelect = QStringLiteral(R"(select "Centers"."GUID","Centers"."Name" from "Centers" )");

// Names of the levels above a root node, read by its GUID.
const QString kPESStatus = QStringLiteral(
    R"(select "AOEnergo"."Name" AOEnergoName from "PES" inner join "AOEnergo" on (PES."OwnerGUID" = "AOEnergo"."GUID") )"
    R"(where "PES"."GUID"=:GUID)");
// Each status statement reads, by ":GUID", the names of the levels above a root node, from the
// company down.
const QString kRESStatus = QStringLiteral(
    R"(select "AOEnergo"."Name" AOEnergoName,"PES"."Name" PESName from "RES" inner join "PES" on ("RES"."OwnerGUID" = "PES"."GUID") )"
    R"(inner join "AOEnergo" on ("PES"."OwnerGUID" = "AOEnergo"."GUID") where "RES"."GUID"=:GUID)");
const QString kCenterStatus = QStringLiteral(
    R"(select "AOEnergo"."Name" AOEnergoName,"PES"."Name" AS PESName,"RES"."Name" AS ResName FROM "Centers" )"
    R"(inner join "RES" on ("Centers"."OwnerGUID" = "RES"."GUID") inner join "PES" on ("RES"."OwnerGUID" = "PES"."GUID") )"
    R"(inner join "AOEnergo" on ("PES"."OwnerGUID" = "AOEnergo"."GUID") where "Centers"."GUID"=:GUID)");
const QString kSectionStatus = QStringLiteral(
    R"(SELECT "AOEnergo"."Name" AOEnergoName,"PES"."Name" AS PESName,"RES"."Name" AS ResName,"Centers"."Name" FROM "Sections" )"
    R"(inner join "Centers" on "Centers"."GUID"="Sections"."OwnerGUID" inner join "RES" on ("Centers"."OwnerGUID" = "RES"."GUID") )"
    R"(inner join "PES" on ("RES"."OwnerGUID" = "PES"."GUID") inner join "AOEnergo" on ("PES"."OwnerGUID" = "AOEnergo"."GUID") )"
    R"(where "Sections".GUID=:GUID)");
// Same as the ones above, but written with table aliases; its columns run from company to section.
const QString kFiderStatus = QStringLiteral(
    R"(SELECT AO."Name" AOEnergoName,P."Name" AS PESName,R."Name" AS ResName,C."Name" CenterName,S."Name" FROM "Fiders" F )"
    R"(inner join "Sections" S on S."GUID"=F."OwnerGUID" inner join "Centers" C on C."GUID"=S."OwnerGUID" )"
    R"(inner join "RES" R on (C."OwnerGUID" = R."GUID") inner join "PES" P on (R."OwnerGUID" = P."GUID") )"
    R"(inner join "AOEnergo" AO on (P."OwnerGUID" = AO."GUID") where F.GUID=:GUID)");

} // namespace

// ---------------------------------------------------------------------------------------------------
// Companies

void TAOEnergoTreeNode::CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions)
{
    // Companies form the top level, so their list never depends on a parent.
    Q_UNUSED(AParent);
    ASQL.clear();
    ASQL << QStringLiteral(R"(select "AOEnergo"."GUID","AOEnergo"."Name" from "AOEnergo")");
    ASQL << QStringLiteral(" where ");
    // With a company selected, the list holds only that company; its number is written into the
    // text, not bound.
    if (const int company = SelectedCompany(); company != 0) {
        ASQL << QStringLiteral(R"("GUID"=%1)").arg(company);
        ASQL << QStringLiteral(" and ");
    }
    // With company 5 and tvoViewEmpty the list ends in `where "GUID"=5 and `, and removeLast drops
    // the " and ". With no company it drops the " where " itself. Without tvoViewEmpty the exists
    // test follows the last word instead.
    if (AOptions.contains(tvoViewEmpty))
        ASQL.removeLast(); // the " where " or " and " left over
    else
        ASQL << Exists("AOEnergo");
}

std::unique_ptr<TmoxTreeNode> TAOEnergoTreeNode::CreateNode(TmoxTreeView& AOwner, const QString& ACaption,
                                                            const QVariant& AObject)
{
    // The row's object is the company's integer key; a placeholder is always added, as a company
    // can open to its branches.
    return Made(new TAOEnergoTreeNode(IntValue(AObject)), AOwner, ACaption, kImage, kSelectedImage, true);
}

void TAOEnergoTreeNode::GetFidersListSQL(QStringList& ASQL) const
{
    // The company's own feeders (whichever company is selected, if any).
    BuildFidersList(ASQL, FilterOnLevel(kLevelCompany), QStringLiteral(R"("AOEnergo"."GUID"=:GUID)"));
}

// The children of a company are its branches.
void TAOEnergoTreeNode::FillChildren(TmoxTreeView& tree) { tree.FillLevel(NodeClass<TPESTreeNode>(), this); }

// ---------------------------------------------------------------------------------------------------
// Branches

void TPESTreeNode::CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions)
{
    // Both flags follow the parent: below a company, the branches bound to it by ":GUID"; at the
    // root, the selected company's branches, reached through kPESToCompany.
    OwnerLevelSQL(ASQL, QStringLiteral(R"(select "PES"."GUID","PES"."Name" from "PES")"), "PES",
                  QStringLiteral(R"("PES"."OwnerGUID"=:GUID)"), kPESToCompany, AParent != nullptr, AParent != nullptr,
                  AOptions);
}

std::unique_ptr<TmoxTreeNode> TPESTreeNode::CreateNode(TmoxTreeView& AOwner, const QString& ACaption,
                                                       const QVariant& AObject)
{
    return Made(new TPESTreeNode(IntValue(AObject)), AOwner, ACaption, kImage, kSelectedImage, true);
}

QString TPESTreeNode::Status() const
{
    // A node below a parent, or an added one, takes the names from its path in the tree; a root
    // node reads them with kPESStatus.
    return Parent() || Added() ? PathStatus() : StatusFromDatabase(kPESStatus);
}

void TPESTreeNode::GetFidersListSQL(QStringList& ASQL) const
{
    // The condition filters the districts ("RES"), so the level passed is the district's, whose
    // join the list must keep.
    BuildFidersList(ASQL, FilterOnLevel(kLevelDistrict), QStringLiteral(R"("RES"."OwnerGUID"=:GUID)"));
}

void TPESTreeNode::FillChildren(TmoxTreeView& tree) { tree.FillLevel(NodeClass<TRESTreeNode>(), this); }

// ---------------------------------------------------------------------------------------------------
// Districts

void TRESTreeNode::CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions)
{
    // A root district reaches the company through two joins, the branch first.
    OwnerLevelSQL(ASQL, QStringLiteral(R"(select "RES"."GUID","RES"."Name" from "RES")"), "RES",
                  QStringLiteral(R"("RES"."OwnerGUID"=:GUID)"), kRESToPES + kPESToCompany, AParent != nullptr,
                  AParent != nullptr, AOptions);
}

std::unique_ptr<TmoxTreeNode> TRESTreeNode::CreateNode(TmoxTreeView& AOwner, const QString& ACaption,
                                                       const QVariant& AObject)
{
    return Made(new TRESTreeNode(IntValue(AObject)), AOwner, ACaption, kImage, kSelectedImage, true);
}

QString TRESTreeNode::Status() const
{
    return Parent() || Added() ? PathStatus() : StatusFromDatabase(kRESStatus);
}

void TRESTreeNode::GetFidersListSQL(QStringList& ASQL) const
{
    // A district's feeders are found through its centres' owner key, so the centres' join is the
    // one the level keeps.
    BuildFidersList(ASQL, FilterOnLevel(kLevelCentre), QStringLiteral(R"("Centers"."OwnerGUID"=:GUID)"));
}

void TRESTreeNode::FillChildren(TmoxTreeView& tree)
{
    // Voltages come between districts and centres only when ordering by voltage and when sections
    // are not shown as their own level.
    if (tree.Options.contains(tvoOrderByUnom) && !tree.Options.contains(tvoViewSections))
        tree.FillLevel(NodeClass<TUnomTreeNode>(), this);
    else
        tree.FillLevel(NodeClass<TCenterTreeNode>(), this);
}

// ---------------------------------------------------------------------------------------------------
// Voltages

void TUnomTreeNode::CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions)
{
    ASQL.clear();
    // With empty objects shown, the voltages come from the reference table, not from the sections,
    // and the parent is ignored.
    if (AOptions.contains(tvoViewEmpty)) {
        // Every voltage of the references, whatever the parent. The reference keeps its voltages as reals,
        // whose text would not fit six characters ("10.000000000000000"): they are written to the
        // hundredth, as the sections keep them, so that both lists name a voltage alike ("10.00 кВ").
        ASQL << QStringLiteral(R"(select "Unom",cast(cast("Unom" as numeric(9,2)) as varchar(10))||' кВ'  as "UnomStr" )"
                               R"(from "Unom" where "Unom">1 order by "Unom")");
        return;
    }
    // Otherwise only voltages above 1 that some section carries and that have something below
    // them, each listed once.
    ASQL << QStringLiteral(R"(select distinct "Unom",cast("Unom" as varchar(6))||' кВ'  as "UnomStr" from "Sections" )");
    ASQL << QStringLiteral(R"(where "Unom" > 1 and )") + Exists("Sections");
    // Below a district, the voltages of its own sections.
    if (AParent) {
        // Below a district the joins up to "RES" go after the select, ahead of the where clause,
        // and the district is bound as ":GUID".
        ASQL.insert(1, kSectionsToCenters + kCentersToRES);
        ASQL << QStringLiteral(R"(and "RES"."GUID"=:GUID)");
    }
}

std::unique_ptr<TmoxTreeNode> TUnomTreeNode::CreateNode(TmoxTreeView& AOwner, const QString& ACaption,
                                                        const QVariant& AObject)
{
    // A voltage node keeps its voltage as a real, not as an integer key.
    return Made(new TUnomTreeNode(RealValue(AObject)), AOwner, ACaption, kImage, kSelectedImage, true);
}

qint32 TUnomTreeNode::GUID() const
{
    // A voltage node has no key of its own: it answers with its parent district's key, or 0 at the
    // root, which is why ":GUID" of a voltage node binds its district.
    const auto* parent = dynamic_cast<const TmoxTreeNode*>(Parent());
    return parent ? parent->GUID() : 0;
}

void TUnomTreeNode::GetFidersListSQL(QStringList& ASQL) const
{
    // Voltage 10 gives `"Sections"."Unom"=10`; below a district `and "Centers"."OwnerGUID"=:GUID`
    // follows. In BuildMainSQL, keeping the centres' join also keeps the sections' join below it,
    // which the voltage condition needs.
    QString condition = SectionsOfVoltage(unom_);
    if (Parent())
        condition += QStringLiteral(R"( and "Centers"."OwnerGUID"=:GUID)");
    BuildFidersList(ASQL, FilterOnLevel(kLevelCentre), condition);
}

// Below a voltage, the centres come from the subclass that adds the voltage condition.
void TUnomTreeNode::FillChildren(TmoxTreeView& tree) { tree.FillLevel(NodeClass<TCenterTreeNodeUnom>(), this); }

// ---------------------------------------------------------------------------------------------------
// Supply centres

void TCenterTreeNode::CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions)
{
    // The owner condition is written only below a district; below any other parent, such as a
    // voltage node, the subclass adds its own condition.
    OwnerLevelSQL(ASQL, kCenterSelect, "Centers", QStringLiteral(R"("Centers"."OwnerGUID"=:GUID)"),
                  kCentersToRES + kRESToPES + kPESToCompany, dynamic_cast<const TRESTreeNode*>(AParent) != nullptr,
                  AParent != nullptr, AOptions);
}

std::unique_ptr<TmoxTreeNode> TCenterTreeNode::CreateNode(TmoxTreeView& AOwner, const QString& ACaption,
                                                          const QVariant& AObject)
{
    return Made(new TCenterTreeNode(IntValue(AObject)), AOwner, ACaption, kImage, kSelectedImage, true);
}

QString TCenterTreeNode::Status() const
{
    // The path serves unless the node is a root, or sits directly below a root voltage node whose
    // path holds no district; then the names are read with kCenterStatus.
    if (Added() || (Parent() && !IsRootVoltage(Parent())))
        return PathStatus();
    return StatusFromDatabase(kCenterStatus);
}

void TCenterTreeNode::GetFidersListSQL(QStringList& ASQL) const
{
    // A centre's feeders are found through its sections' owner key.
    BuildFidersList(ASQL, FilterOnLevel(kLevelSection), QStringLiteral(R"("Sections"."OwnerGUID"=:GUID)"));
}

void TCenterTreeNode::FillChildren(TmoxTreeView& tree)
{
    // With tvoViewSections a centre opens to its sections, otherwise straight to its feeders.
    if (tree.Options.contains(tvoViewSections))
        tree.FillLevel(NodeClass<TSectionTreeNode>(), this);
    else
        tree.FillLevel(NodeClass<TFiderTreeNode>(), this);
}

void TCenterTreeNodeUnom::CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions)
{
    // The plain centre list comes first; the voltage restriction is added on top of it.
    TCenterTreeNode::CreateSQL(ASQL, AParent, AOptions);
    const TUnomTreeNode* voltage = AsVoltage(AParent);
    // Below anything but a voltage node the list stays the plain centre list.
    if (!voltage)
        return;
    // A centre with several sections of the voltage is listed once.
    ASQL[0].replace(0, 6, QStringLiteral("select distinct"));
    // Inserted at index 1, the sections' join precedes any joins to the company that OwnerLevelSQL
    // placed there; both join on "Centers".
    ASQL.insert(1, QStringLiteral(R"(inner join "Sections" on "Centers"."GUID"="Sections"."OwnerGUID" )"));
    QString condition = SectionsOfVoltage(voltage->Unom());
    // Below a district, only the district's centres (":GUID" of a voltage node is its district).
    if (voltage->Parent())
        condition += QStringLiteral(R"( and "Centers"."OwnerGUID"=:GUID)");
    // The parent is a voltage node here, so OwnerLevelSQL always wrote " where "; when nothing
    // followed it, the condition comes without " and ".
    if (ASQL.last() == QLatin1String(" where "))
        ASQL << condition;
    else
        ASQL << QStringLiteral(" and ") + condition;
}

std::unique_ptr<TmoxTreeNode> TCenterTreeNodeUnom::CreateNode(TmoxTreeView& AOwner, const QString& ACaption,
                                                              const QVariant& AObject)
{
    return Made(new TCenterTreeNodeUnom(IntValue(AObject)), AOwner, ACaption, kImage, kSelectedImage, true);
}

void TCenterTreeNodeUnom::GetFidersListSQL(QStringList& ASQL) const
{
    // Below a voltage node only the centre's sections of that voltage supply feeders; elsewhere
    // the plain centre list applies.
    const TUnomTreeNode* voltage = AsVoltage(Parent());
    if (!voltage) {
        TCenterTreeNode::GetFidersListSQL(ASQL);
        return;
    }
    BuildFidersList(ASQL, FilterOnLevel(kLevelSection),
                    QStringLiteral(R"("Sections"."OwnerGUID"=:GUID and )") + SectionsOfVoltage(voltage->Unom()));
}

// ---------------------------------------------------------------------------------------------------
// Sections

void TSectionTreeNode::CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions)
{
    ASQL.clear();
    // The caption is the section's name followed by its voltage in brackets.
    ASQL << QStringLiteral(R"(select "Sections".GUID,"Name"||' ['||cast("Unom" as varchar(6))||' кВ]' as SectionName )"
                           R"(from "Sections" where "Sections"."OwnerGUID"=:GUID)");
    // The conditions come in order: owner, then the exists test without tvoViewEmpty, then, when
    // the parent centre hangs below a voltage node, the voltage.
    if (!AOptions.contains(tvoViewEmpty))
        ASQL << QStringLiteral(" and ") + Exists("Sections");
    // Below a voltage, only the sections of that voltage.
    if (const TUnomTreeNode* voltage = AParent ? AsVoltage(AParent->Parent()) : nullptr)
        ASQL << QStringLiteral(" and ") + SectionsOfVoltage(voltage->Unom());
}

std::unique_ptr<TmoxTreeNode> TSectionTreeNode::CreateNode(TmoxTreeView& AOwner, const QString& ACaption,
                                                           const QVariant& AObject)
{
    return Made(new TSectionTreeNode(IntValue(AObject)), AOwner, ACaption, kImage, kSelectedImage, true);
}

QString TSectionTreeNode::Status() const
{
    return Parent() || Added() ? PathStatus() : StatusFromDatabase(kSectionStatus);
}

void TSectionTreeNode::GetFidersListSQL(QStringList& ASQL) const
{
    // A section's feeders are found by the feeders' own owner key.
    BuildFidersList(ASQL, FilterOnLevel(kLevelFider), QStringLiteral(R"("Fiders"."OwnerGUID"=:GUID)"));
}

void TSectionTreeNode::FillChildren(TmoxTreeView& tree) { tree.FillLevel(NodeClass<TFiderTreeNode>(), this); }

// ---------------------------------------------------------------------------------------------------
// Feeders

void TFiderTreeNode::CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions)
{
    Q_UNUSED(AOptions);
    ASQL.clear();
    ASQL << QStringLiteral(R"(select "Fiders"."GUID","Fiders"."Name" from "Fiders")");
    // At the root with no company selected, all feeders are listed without a where clause.
    if (!AParent) {
        if (SelectedCompany() == 0)
            return;
        ASQL << QStringLiteral(" where ");
        // With a company, the joins chain from "Fiders" through sections, centres, districts and
        // branches up to "AOEnergo".
        ASQL.insert(1, kFidersToSections + kSectionsToCenters + kCentersToRES + kRESToPES + kPESToCompany);
        ASQL << kCompanyCondition;
    } else if (dynamic_cast<const TCenterTreeNode*>(AParent)) {
        // Without the sections level: the feeders of all the centre's sections.
        ASQL << QStringLiteral(" where ");
        // Below a centre, where sections are not shown, the feeders of all its sections, limited
        // to one voltage when the centre hangs below a voltage node.
        ASQL.insert(1, kFidersToSections);
        ASQL << QStringLiteral(R"("Sections"."OwnerGUID"=:GUID)");
        if (const TUnomTreeNode* voltage = AsVoltage(AParent->Parent()))
            ASQL << QStringLiteral(" and ") + SectionsOfVoltage(voltage->Unom());
    } else {
        ASQL << QStringLiteral(" where ");
        // Below a section the feeders are bound directly by their owner key.
        ASQL << QStringLiteral(R"("Fiders"."OwnerGUID"=:GUID)");
    }
}

std::unique_ptr<TmoxTreeNode> TFiderTreeNode::CreateNode(TmoxTreeView& AOwner, const QString& ACaption,
                                                         const QVariant& AObject)
{
    // A placeholder is added only when tvoViewTP shows the substations below feeders.
    return Made(new TFiderTreeNode(IntValue(AObject)), AOwner, ACaption, kImage, kSelectedImage,
                AOwner.Options.contains(tvoViewTP));
}

QString TFiderTreeNode::Status() const
{
    return Parent() || Added() ? PathStatus() : StatusFromDatabase(kFiderStatus);
}

void TFiderTreeNode::GetFidersListSQL(QStringList& ASQL) const
{
    const TmoxTreeView* tree = View();
    // A feeder lists the 0.38 kV lines of its substations: the condition filters "Nodes", whose
    // join the substation level keeps. With no tree the column set is empty, yet the line key is
    // still selected.
    BuildMainSQL038(ASQL, tree ? tree->Fields038 : TMainSQLFields038{}, FilterOnLevel(kLevelSubstation),
                    QStringLiteral(R"("Nodes"."OwnerGUID"=:GUID)"));
}

void TFiderTreeNode::FillChildren(TmoxTreeView& tree) { tree.FillLevel(NodeClass<TTPTreeNode>(), this); }

// ---------------------------------------------------------------------------------------------------
// Substations

void TTPTreeNode::CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions)
{
    Q_UNUSED(AParent);
    Q_UNUSED(AOptions);
    ASQL.clear();
    // Substations are the feeder's nodes that carry a transformer ("Transf">0).
    ASQL << QStringLiteral(R"(select "GUID","Info" from "Nodes" where "OwnerGUID"=:GUID and "Transf">0)");
}

std::unique_ptr<TmoxTreeNode> TTPTreeNode::CreateNode(TmoxTreeView& AOwner, const QString& ACaption,
                                                      const QVariant& AObject)
{
    // A placeholder is added only when tvoViewLVFidera shows the lines.
    return Made(new TTPTreeNode(IntValue(AObject)), AOwner, ACaption, kImage, kSelectedImage,
                AOwner.Options.contains(tvoViewLVFidera));
}

void TTPTreeNode::GetFidersListSQL(QStringList& ASQL) const
{
    // The condition is on the lines' own table.
    const TmoxTreeView* tree = View();
    // The condition filters "LVFiders", the list's own table, so no hierarchy join is needed.
    BuildMainSQL038(ASQL, tree ? tree->Fields038 : TMainSQLFields038{}, kNoLevelFilter,
                    QStringLiteral(R"("LVFiders"."OwnerGUID"=:GUID)"));
}

QString TTPTreeNode::TipTP() const
{
    TmoxTreeView* tree = View();
    // An added node, or one outside a tree, gets an empty text without a query.
    if (!tree || Added())
        return {};
    SqlStatement& query = tree->Connection().statement(QStringLiteral(
        R"(SELECT T."TypeTR",T."Snom",T."AddStr" FROM "Nodes" N INNER JOIN "Transforms2" T ON (N."Transf" = T."Ident") )"
        R"(WHERE (N.GUID = :GUID))"));
    query.bind(QStringLiteral("GUID"), GUID()).exec();
    QString type;
    if (query.next())
        type = TextValue(query.value(0)) + QChar(0x2013) + FormatNumber(RealValue(query.value(1)), QStringLiteral("0.##"));
    // The statement is held by reference from the connection; finish ends its result before the
    // method returns.
    query.finish();
    return type;
}

void TTPTreeNode::FillChildren(TmoxTreeView& tree)
{
    // The balance objects come once, after both lists.
    tree.FillLevel(NodeClass<TLVFiderTreeNode>(), this, false);
    // A substation's consumers are listed only with tvoViewAbonents.
    if (tree.Options.contains(tvoViewAbonents))
        tree.FillLevel(NodeClass<TAbonentTPTreeNode>(), this, false);
    tree.AddBalanceObjects(this);
}

// ---------------------------------------------------------------------------------------------------
// 0.38 kV lines

void TLVFiderTreeNode::CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions)
{
    Q_UNUSED(AParent);
    Q_UNUSED(AOptions);
    ASQL.clear();
    // The lines bound by ":GUID" to the substation.
    ASQL << QStringLiteral(R"(select "GUID","Name" from "LVFiders" where "OwnerGUID"=:GUID)");
}

std::unique_ptr<TmoxTreeNode> TLVFiderTreeNode::CreateNode(TmoxTreeView& AOwner, const QString& ACaption,
                                                           const QVariant& AObject)
{
    // A placeholder is added only when tvoViewAbonents shows consumers below lines.
    return Made(new TLVFiderTreeNode(IntValue(AObject)), AOwner, ACaption, kImage, kSelectedImage,
                AOwner.Options.contains(tvoViewAbonents));
}

// Lines, consumers and balance objects show no list: an empty statement.
void TLVFiderTreeNode::GetFidersListSQL(QStringList& ASQL) const { ASQL.clear(); }

void TLVFiderTreeNode::FillChildren(TmoxTreeView& tree) { tree.FillLevel(NodeClass<TAbonentTreeNode>(), this); }

// ---------------------------------------------------------------------------------------------------
// Consumers

void TAbonentTreeNode::CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions)
{
    Q_UNUSED(AParent);
    Q_UNUSED(AOptions);
    ASQL.clear();
    // The line's low-voltage nodes that have a consumer record.
    ASQL << QStringLiteral(R"(SELECT "GUID","Info" FROM "LVNodes" WHERE "OwnerGUID"=:GUID AND EXISTS )"
                           R"((SELECT "GUID" FROM "LVConsumers" WHERE "GUID" = "LVNodes"."GUID"))");
}

void TAbonentTreeNode::SetLoadTypeImages(TmoxTreeView& owner, TmoxTreeNode& node)
{
    SqlStatement& query =
        owner.Connection().statement(QStringLiteral(R"(SELECT "TypeLoad" FROM "LVConsumers" WHERE "GUID"=:GUID)"));
    query.bind(QStringLiteral("GUID"), node.GUID()).exec();
    // A missing row gives type 0.
    int type = query.next() ? IntValue(query.value(0)) : 0;
    query.finish();
    // Types 0 to 4 choose the pictures kImage to kImage+4; any type above 4 falls back to kImage.
    if (type > 4)
        type = 0;
    node.SetImages(kImage + type, kImage + type);
}

std::unique_ptr<TmoxTreeNode> TAbonentTreeNode::CreateNode(TmoxTreeView& AOwner, const QString& ACaption,
                                                           const QVariant& AObject)
{
    // The pictures are first set to kImage, then replaced by those of the consumer's load type.
    auto node = Made(new TAbonentTreeNode(IntValue(AObject)), AOwner, ACaption, kImage, kImage, false);
    SetLoadTypeImages(AOwner, *node);
    return node;
}

void TAbonentTreeNode::GetFidersListSQL(QStringList& ASQL) const { ASQL.clear(); }

void TAbonentTPTreeNode::CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions)
{
    Q_UNUSED(AParent);
    Q_UNUSED(AOptions);
    ASQL.clear();
    // Consumers fed directly from the substation, bound by its key.
    ASQL << QStringLiteral(R"(SELECT "GUID","Info" FROM "LVConsumersA" WHERE "OwnerGUID"=:GUID )");
}

std::unique_ptr<TmoxTreeNode> TAbonentTPTreeNode::CreateNode(TmoxTreeView& AOwner, const QString& ACaption,
                                                             const QVariant& AObject)
{
    auto node = Made(new TAbonentTPTreeNode(IntValue(AObject)), AOwner, ACaption, kImage, kImage, false);
    SetLoadTypeImages(AOwner, *node);
    return node;
}

// ---------------------------------------------------------------------------------------------------
// Balance objects

void TBalanceObjectTreeNode::CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions)
{
    Q_UNUSED(ASQL);
    Q_UNUSED(AParent);
    Q_UNUSED(AOptions);
    // Balance objects are never listed by a statement; they are made only through the CreateNode
    // that takes key, voltage and child flag.
    throw TreeError(QStringLiteral("TBalanceObjectTreeNode.CreateSQL"));
}

std::unique_ptr<TmoxTreeNode> TBalanceObjectTreeNode::CreateNode(TmoxTreeView& AOwner, const QString& ACaption,
                                                                 qint32 AGUID, double AUnom, bool AHasChildren)
{
    // The placeholder follows the caller's AHasChildren.
    return Made(new TBalanceObjectTreeNode(AGUID, AUnom), AOwner, ACaption, kImage, kImage, AHasChildren);
}

void TBalanceObjectTreeNode::GetFidersListSQL(QStringList& ASQL) const { ASQL.clear(); }

// A balance object's children are again balance objects, added by the tree.
void TBalanceObjectTreeNode::FillChildren(TmoxTreeView& tree) { tree.AddBalanceObjects(this); }
