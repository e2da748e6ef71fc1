// The database hierarchy tree on a demo network with a second company added by hand (MoxTreeFixture.h):
// what each level lists under each option, the statements of the company level, nodes and their
// pictures, the paths of Status, the transformer of a substation, balance objects, the copies an import
// adds, and the selected company read from the settings.
#include "MoxTreeFixture.h"

#include "database/DataModules.h"
#include "database/DataSetField.h"
#include "database/DbError.h"
#include "database/SettingsStore.h"
#include "demo/DemoNames.h"

#include "support/ScriptedInteraction.h"
#include "support/TestSettings.h"

#include <memory>

namespace {

using O = TMOXTreeViewOptions;

// Caption of the company that FillDemoNetwork creates. The root lists below expect it next to the
// two companies that AddRows adds.
const QString kDemo = DemoNames::Company();

// ---------------------------------------------------------------------------------------------------
// The statement of the company level

TEST_F(MoxTreeTest, CompanyListStatementFollowsTheSelectedCompanyAndTheEmptyOption)
{
    // The expected statement is a list of fragments, compared piece by piece, so the result of
    // CreateSQL must split at exactly these points.
    const QString select = QStringLiteral(R"(select "AOEnergo"."GUID","AOEnergo"."Name" from "AOEnergo")");
    // This clause keeps only companies that have something below them. It appears in the expected
    // lists only when tvoViewEmpty is off.
    const QString exists = QStringLiteral(R"( exists (select * from "ChildrenGUIDs"("AOEnergo"."GUID",0,6,0)))");
    // The key 5 need not name a stored company: only the statement text is compared, and nothing
    // is run against the database.
    const struct {
        int company;
        O options;
        QStringList lines;
    } cases[] = {
        {0, {tvoViewEmpty}, {select}},
        {5, {}, {select, " where ", R"("GUID"=5)", " and ", exists}},
        {0, {}, {select, " where ", exists}},
        {5, {tvoViewEmpty}, {select, " where ", R"("GUID"=5)"}},
    };
    // The cases cover every combination of a selected company or none, with tvoViewEmpty on or
    // off. For example, company 5 without tvoViewEmpty yields a where clause with both the key
    // test and the exists clause, joined by " and ".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.company);
        // CreateSQL reads the selected company from the settings, not from an argument, so each
        // case must store its company before building the statement.
        SelectCompany(c.company);
        QStringList sql;
        // The nullptr parent stands for the company level being the roots.
        TAOEnergoTreeNode::CreateSQL(sql, nullptr, c.options);
        EXPECT_EQ(sql, c.lines);
    }
}

// ---------------------------------------------------------------------------------------------------
// What each level lists

struct ListCase {
    // Shown by SCOPED_TRACE, so a failure names its case.
    const char* name;
    O options;
    // When true, the case selects Keys().company; otherwise no company is selected.
    bool companySelected; // the second company
    // The level loaded as the roots: 0 companies, 1 branches, 2 districts, 3 centres (or voltages
    // under tvoOrderByUnom), 4 feeders. Levels 5 and -1 give no roots at all.
    int rootLevel;
    QStringList path;     // captions from the root, each expanded
    QStringList children; // of the last node on the path (the roots for none), in order
};

// Natural order compares the digits in captions as numbers and ignores letter case. Worked
// example: "ф-1", "Ф-2", "Ф-5", "Ф-10" sorts 1 < 2 < 5 < 10, so Ф-10 comes last even though it was
// inserted first and "Ф-10" < "Ф-2" as plain text.
TEST_F(MoxTreeTest, EachLevelListsItsChildrenInNaturalOrder)
{
    const QStringList toTraction = {kCompany, kPES, kLake, kTraction};
    // Section captions join the name and Unom with two decimals, so section 2С at 10 kV reads "2С
    // [10.00 кВ]".
    const QStringList toF5 = toTraction + QStringList{"2С [10.00 кВ]", "Ф-5"};
    const O lv{tvoViewSections, tvoViewTP, tvoViewLVFidera};
    const O consumers{tvoViewSections, tvoViewTP, tvoViewLVFidera, tvoViewAbonents};
    // Some expectations include rows from the demo network. For example, the root voltage "6.00
    // кВ" matches none of the sections added by hand, and the roots also list kDemo.
    const ListCase cases[] = {
        {"every company", {tvoViewEmpty}, false, 0, {}, {kDemo, "Пустая компания", kCompany}},
        {"companies with something below", {}, false, 0, {}, {kDemo, kCompany}},
        {"the selected company", {}, true, 0, {}, {kCompany}},
        {"the selected company, empty ones shown", {tvoViewEmpty}, true, 0, {}, {kCompany}},
        {"branches with something below", {}, false, 0, {kCompany}, {kPES}},
        {"every branch", {tvoViewEmpty}, false, 0, {kCompany}, {"Пустые сети", kPES}},
        {"root branches of the selected company", {tvoViewEmpty}, true, 1, {}, {"Пустые сети", kPES}},
        {"root districts of the selected company", {}, true, 2, {}, {"Лесной РЭС", kLake}},
        {"root centres of the selected company", {}, true, 3, {}, {"ПС Лесная", kTraction}},
        {"root feeders of the selected company", {}, true, 4, {}, {"ф-1", "Ф-2", "Ф-5", "Ф-7", "Ф-10"}},
        {"sections with feeders", {tvoViewSections}, false, 0, toTraction, {"1С [27.50 кВ]", "2С [10.00 кВ]"}},
        {"every section", {tvoViewSections, tvoViewEmpty}, false, 0, toTraction,
         {"1С [27.50 кВ]", "2С [10.00 кВ]", "3С [10.00 кВ]"}},
        {"feeders 1, 2, 10", {tvoViewSections}, false, 0, toTraction + QStringList{"1С [27.50 кВ]"}, {"ф-1", "Ф-2", "Ф-10"}},
        {"a centre without the sections level lists every feeder", {}, false, 0, toTraction,
         {"ф-1", "Ф-2", "Ф-5", "Ф-10"}},
        {"voltages of a district", {tvoOrderByUnom}, false, 0, {kCompany, kPES, kLake}, {"10.00 кВ", "27.50 кВ"}},
        {"a district's centres of a voltage, each once", {tvoOrderByUnom}, false, 0,
         {kCompany, kPES, kLake, "10.00 кВ"}, {kTraction}},
        {"a centre's feeders of a voltage", {tvoOrderByUnom}, false, 0, {kCompany, kPES, kLake, "10.00 кВ", kTraction},
         {"Ф-5"}},
        {"voltages of a root district: its own", {tvoOrderByUnom}, true, 2, {"Лесной РЭС"}, {"10.00 кВ"}},
        {"centres of a root district's voltage", {tvoOrderByUnom}, true, 2, {"Лесной РЭС", "10.00 кВ"}, {"ПС Лесная"}},
        {"root voltages of the sections with feeders", {tvoOrderByUnom}, false, 3, {}, {"6.00 кВ", "10.00 кВ", "27.50 кВ"}},
        {"the selected company's centres of a root voltage", {tvoOrderByUnom}, true, 3, {"10.00 кВ"},
         {"ПС Лесная", kTraction}},
        {"sections of a root voltage's centre", {tvoOrderByUnom, tvoViewSections, tvoViewEmpty}, true, 3,
         {"10.00 кВ", kTraction}, {"2С [10.00 кВ]", "3С [10.00 кВ]"}},
        {"every voltage of the references", {tvoOrderByUnom, tvoViewEmpty}, false, 3, {},
         {"3.00 кВ", "6.00 кВ", "10.00 кВ", "15.00 кВ", "20.00 кВ", "27.50 кВ", "35.00 кВ", "60.00 кВ", "110.00 кВ",
          "150.00 кВ", "220.00 кВ", "330.00 кВ", "500.00 кВ", "1150.00 кВ"}},
        {"substations of a feeder", lv, false, 0, toF5, {"ТП-901", "ТП-902", "ТП-903"}},
        {"a substation's lines", lv, false, 0, toF5 + QStringList{"ТП-901"}, {"Л-2", "Л-10"}},
        {"a substation's lines, then its own consumers", consumers, false, 0, toF5 + QStringList{"ТП-901"},
         {"Л-2", "Л-10", "Аптека", "Банк"}},
        {"a line's consumers", consumers, false, 0, toF5 + QStringList{"ТП-901", "Л-10"},
         {"ул. Садовая, 2", "ул. Садовая, 10"}},
        {"balance objects after the centres", {tvoViewBalanceObjects}, false, 0, {kCompany, kPES, kLake},
         {kTraction, "Баланс А", "Баланс Б"}},
        {"balance objects of the root", {tvoViewBalanceObjects}, false, 0, {}, {kDemo, kCompany, "Корневой баланс"}},
        {"a substation's balance objects once, after both lists",
         {tvoViewSections, tvoViewTP, tvoViewLVFidera, tvoViewAbonents, tvoViewBalanceObjects}, false, 0,
         toF5 + QStringList{"ТП-901"}, {"Л-2", "Л-10", "Аптека", "Банк", "Баланс ТП"}},
        {"balance objects below a balance object", {tvoViewBalanceObjects}, false, 0,
         {kCompany, kPES, kLake, "Баланс А"}, {"Баланс А1"}},
        {"no balance objects below a voltage", {tvoOrderByUnom, tvoViewBalanceObjects}, false, 0,
         {kCompany, kPES, kLake, "10.00 кВ"}, {kTraction}},
        {"no root level 5", {tvoViewEmpty}, false, 5, {}, {}},
        {"no root level -1", {tvoViewEmpty}, false, -1, {}, {}},
    };
    // Each case builds a fresh tree, so nodes already expanded by one case never feed the next.
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        SelectCompany(c.companySelected ? Keys().company : 0);
        TmoxTreeView tree(Db());
        tree.Options = c.options;
        tree.LoadRootLevel(c.rootLevel);
        TmoxTreeNode* node = Walk(tree, c.path);
        // Walk has already reported the missing caption. Going on would compare the root list
        // instead and add a second, misleading failure.
        if (!c.path.isEmpty() && !node)
            continue;
        EXPECT_EQ(Children(tree, node), c.children);
    }
}

// Before expansion an unread node claims children (a placeholder). The first CanExpand loads
// nothing, returns false, and the claim then drops.
TEST_F(MoxTreeTest, ANodeWithNothingBelowIsAskedOnce)
{
    TmoxTreeView tree(Db());
    tree.Options = {tvoViewEmpty, tvoViewSections};
    tree.LoadRootLevel(0);
    TmoxTreeNode* empty = Walk(tree, {kCompany, kPES, kLake, kTraction, "3С [10.00 кВ]"});
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->HasChildren());
    EXPECT_FALSE(tree.CanExpand(empty));
    EXPECT_FALSE(empty->HasChildren());

    // A feeder that arrives afterwards is not looked for: the node is filled.
    Db().startTransaction();
    Owned("Fiders", QStringLiteral("Ф-новый"), Keys().s10empty);
    // The node counts as filled after one read, so it stays empty even though the database now has
    // a child for it.
    EXPECT_FALSE(tree.CanExpand(empty));
    EXPECT_EQ(empty->Count(), 0);
    // A fresh tree does see the feeder, which shows that the row is visible on this connection and
    // that the old node's emptiness comes from caching.
    TmoxTreeView fresh(Db());
    fresh.Options = tree.Options;
    fresh.LoadRootLevel(0);
    EXPECT_EQ(Children(fresh, Walk(fresh, {kCompany, kPES, kLake, kTraction, "3С [10.00 кВ]"})), QStringList{"Ф-новый"});
    Db().rollback();
}

// ---------------------------------------------------------------------------------------------------
// Nodes: class, key, pictures, placeholder

struct NodeCase {
    const char* name;
    O options;
    int rootLevel;
    QStringList path;
    int level;
    // A pointer to a member of MoxTreeKeys. When it is nullptr, a kLevelNone node must have GUID
    // 0, and any other node's key goes unchecked, such as consumers, whose keys AddRows never
    // stores.
    int MoxTreeKeys::*key; // nullptr: 0
    int image, selected;
    // Whether the node shows an expand mark before its children are read.
    bool placeholder;
};

TEST_F(MoxTreeTest, NodesHaveTheirLevelKeyPicturesAndPlaceholder)
{
    const O sections{tvoViewSections};
    const O all{tvoViewSections, tvoViewTP, tvoViewLVFidera, tvoViewAbonents, tvoViewBalanceObjects};
    const QStringList toTraction = {kCompany, kPES, kLake, kTraction};
    const QStringList toF5 = toTraction + QStringList{"2С [10.00 кВ]", "Ф-5"};
    using K = MoxTreeKeys;
    // A placeholder depends on the options as well as on the data. For example, Ф-5 has
    // substations, yet under sections-only options it has none to show, so it gets no placeholder.
    // A district's voltage node carries the district's key, while a root voltage carries 0.
    const NodeCase cases[] = {
        {"company", {}, 0, {kCompany}, kLevelCompany, &K::company, 48, 49, true},
        {"branch", {}, 0, {kCompany, kPES}, kLevelBranch, &K::pes, 50, 51, true},
        {"district", {}, 0, {kCompany, kPES, kLake}, kLevelDistrict, &K::lake, 52, 53, true},
        {"voltage of a district: the district's key", {tvoOrderByUnom}, 0, {kCompany, kPES, kLake, "10.00 кВ"},
         kLevelNone, &K::lake, 67, 68, true},
        {"root voltage", {tvoOrderByUnom}, 3, {"27.50 кВ"}, kLevelNone, nullptr, 67, 68, true},
        {"centre", {}, 0, toTraction, kLevelCentre, &K::traction, 54, 55, true},
        {"centre of a voltage", {tvoOrderByUnom}, 0, {kCompany, kPES, kLake, "10.00 кВ", kTraction}, kLevelCentre,
         &K::traction, 54, 55, true},
        {"section", sections, 0, toTraction + QStringList{"2С [10.00 кВ]"}, kLevelSection, &K::s10, 69, 70, true},
        {"feeder without substations", sections, 0, toF5, kLevelFider, &K::f5, 56, 57, false},
        {"feeder with substations", all, 0, toF5, kLevelFider, &K::f5, 56, 57, true},
        {"substation without lines", {tvoViewSections, tvoViewTP}, 0, toF5 + QStringList{"ТП-901"}, kLevelSubstation,
         &K::tp901, 58, 59, false},
        {"substation with lines", all, 0, toF5 + QStringList{"ТП-901"}, kLevelSubstation, &K::tp901, 58, 59, true},
        {"line without consumers", {tvoViewSections, tvoViewTP, tvoViewLVFidera}, 0, toF5 + QStringList{"ТП-901", "Л-10"},
         kLevelLVFider, &K::line10, 60, 61, false},
        {"line with consumers", all, 0, toF5 + QStringList{"ТП-901", "Л-10"}, kLevelLVFider, &K::line10, 60, 61, true},
        {"consumer of load type 7", all, 0, toF5 + QStringList{"ТП-901", "Л-10", "ул. Садовая, 10"}, kLevelConsumer,
         nullptr, 62, 62, false},
        {"consumer of load type 3", all, 0, toF5 + QStringList{"ТП-901", "Л-10", "ул. Садовая, 2"}, kLevelConsumer,
         nullptr, 65, 65, false},
        {"consumer of a substation", all, 0, toF5 + QStringList{"ТП-901", "Банк"}, kLevelConsumer, nullptr, 62, 62, false},
        {"balance object with objects below", all, 0, {kCompany, kPES, kLake, "Баланс А"}, kLevelNone, &K::balanceA, 103,
         103, true},
        {"balance object alone", all, 0, {kCompany, kPES, kLake, "Баланс Б"}, kLevelNone, &K::balanceB, 103, 103, false},
    };
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TmoxTreeView tree(Db());
        tree.Options = c.options;
        tree.LoadRootLevel(c.rootLevel);
        TmoxTreeNode* node = Walk(tree, c.path);
        ASSERT_NE(node, nullptr);
        // The order of these checks is free; none of them expands the node.
        EXPECT_EQ(node->Level(), c.level);
        if (c.key) {
            EXPECT_EQ(node->GUID(), Keys().*c.key);
        } else if (c.level == kLevelNone) {
            EXPECT_EQ(node->GUID(), 0);
        }
        // Key mirrors GUID for every loaded node, including the 0 of a root voltage.
        EXPECT_EQ(node->Key(), node->GUID());
        EXPECT_EQ(node->ImageIndex(), c.image);
        EXPECT_EQ(node->SelectedIndex(), c.selected);
        EXPECT_EQ(node->HasPlaceholder(), c.placeholder);
        // Nodes read from the database are never marked Added; only AddCopy sets that.
        EXPECT_FALSE(node->Added());
    }
}

TEST_F(MoxTreeTest, BalanceObjectsKeepTheirVoltageAndHaveNoChildList)
{
    TmoxTreeView tree(Db());
    tree.Options = {tvoViewBalanceObjects};
    tree.LoadRootLevel(0);
    // dynamic_cast yields nullptr if the node at this path is of another class, so the ASSERT
    // below also checks the node's class.
    auto* balance = dynamic_cast<TBalanceObjectTreeNode*>(Walk(tree, {kCompany, kPES, kLake, "Баланс А"}));
    ASSERT_NE(balance, nullptr);
    EXPECT_DOUBLE_EQ(balance->Unom(), 10);
    // Walk reaches Баланс А1 below Баланс А, so that listing does not go through the CreateSQL
    // tried below.
    auto* below = dynamic_cast<TBalanceObjectTreeNode*>(Walk(tree, {kCompany, kPES, kLake, "Баланс А", "Баланс А1"}));
    ASSERT_NE(below, nullptr);
    EXPECT_DOUBLE_EQ(below->Unom(), 0.38);

    QStringList sql;
    try {
        // Reaching the next line means CreateSQL returned instead of throwing a TreeError, which
        // the test counts as a failure.
        TBalanceObjectTreeNode::CreateSQL(sql, balance, tree.Options);
        ADD_FAILURE() << "balance objects have no child list of this kind";
    } catch (const TreeError& error) {
        // The message names the class and method that refused.
        EXPECT_EQ(error.message(), QStringLiteral("TBalanceObjectTreeNode.CreateSQL"));
    }
}

// ---------------------------------------------------------------------------------------------------
// Status and the transformer of a substation

TEST_F(MoxTreeTest, StatusIsThePathOfCaptionsReadFromTheDatabaseForRootNodes)
{
    // Status joins the captions from the top with " | ".
    const QString above = kCompany + " | " + kPES + " | ";
    // For a root node, the captions above it are read from the database by name. Worked example:
    // the root feeder's section appears as plain "1С", while the same feeder reached below its
    // section shows that node's caption "1С [27.50 кВ]". A voltage node inside the path keeps its
    // own caption.
    const struct {
        const char* name;
        O options;
        int rootLevel;
        QStringList path;
        QString status;
    } cases[] = {
        {"root branch", {}, 1, {kPES}, kCompany + " | " + kPES},
        {"root district", {}, 2, {kLake}, above + kLake},
        {"root centre", {}, 3, {kTraction}, above + kLake + " | " + kTraction},
        {"centre of a root voltage", {tvoOrderByUnom}, 3, {"10.00 кВ", kTraction}, above + kLake + " | " + kTraction},
        {"root voltage", {tvoOrderByUnom}, 3, {"10.00 кВ"}, "10.00 кВ"},
        {"root feeder", {}, 4, {"Ф-10"}, above + kLake + " | " + kTraction + " | 1С | Ф-10"},
        {"feeder below its owners", {tvoViewSections}, 0, {kCompany, kPES, kLake, kTraction, "1С [27.50 кВ]", "Ф-10"},
         above + kLake + " | " + kTraction + " | 1С [27.50 кВ] | Ф-10"},
        {"centre below a district's voltage", {tvoOrderByUnom}, 0, {kCompany, kPES, kLake, "10.00 кВ", kTraction},
         above + kLake + " | 10.00 кВ | " + kTraction},
        {"company", {}, 0, {kCompany}, kCompany},
    };
    // Selected once for all cases, because the root levels 1 to 4 are walked from this company's
    // objects.
    SelectCompany(Keys().company);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TmoxTreeView tree(Db());
        tree.Options = c.options;
        tree.LoadRootLevel(c.rootLevel);
        TmoxTreeNode* node = Walk(tree, c.path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Status(), c.status);
    }
}

TEST_F(MoxTreeTest, TipTPIsTheTransformerTypeAndPower)
{
    // The tip joins type and power with an en dash. The power is written without a trailing
    // fraction when it is whole: 400 gives "ТМ–400", while 63.5 keeps its decimal.
    const struct {
        const char* substation;
        QString tip;
    } cases[] = {
        {"ТП-901", QStringLiteral("ТМГ–63.5")},
        {"ТП-902", QStringLiteral("ТМ–400")},
        {"ТП-903", QString()}, // its transformer is missing from the references
    };
    // One tree serves all three cases. Walking a path a second time only reuses nodes that were
    // already filled, since a filled node is not read again.
    TmoxTreeView tree(Db());
    tree.Options = {tvoViewSections, tvoViewTP};
    tree.LoadRootLevel(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.substation);
        auto* tp = dynamic_cast<TTPTreeNode*>(
            Walk(tree, {kCompany, kPES, kLake, kTraction, "2С [10.00 кВ]", "Ф-5", QString::fromUtf8(c.substation)}));
        ASSERT_NE(tp, nullptr);
        EXPECT_EQ(tp->TipTP(), c.tip);
    }
}

// ---------------------------------------------------------------------------------------------------
// Parameters of the feeder lists

TEST_F(MoxTreeTest, SetParamsBindsTheCompanyAndTheNodesKey)
{
    TmoxTreeView tree(Db());
    tree.LoadRootLevel(0);
    TmoxTreeNode* company = Walk(tree, {kCompany});
    ASSERT_NE(company, nullptr);
    // The company is selected after loading, so the AOEnergo value below must come from the
    // settings at the time SetParams is called, not from when the tree loaded.
    SelectCompany(Keys().emptyCompany);

    TParams params;
    params.ParseSQL(QStringLiteral(R"(select 1 from "Fiders" where "OwnerGUID"=:GUID and :AOEnergo>0 and :WSampleIdent>0)"));
    // With no node there is no key, so GUID is left unset.
    tree.SetParams(nullptr, params);
    EXPECT_FALSE(params.ParamByName(QStringLiteral("GUID")).Value.isValid());
    tree.SetParams(company, params);
    EXPECT_EQ(params.ParamByName(QStringLiteral("GUID")).Value, QVariant(Keys().company));
    EXPECT_EQ(params.ParamByName(QStringLiteral("AOEnergo")).Value, QVariant(Keys().emptyCompany));
    // WSampleIdent is in the statement but is not bound by SetParams.
    EXPECT_FALSE(params.ParamByName(QStringLiteral("WSampleIdent")).Value.isValid());
}

// ---------------------------------------------------------------------------------------------------
// Copies added by an import

TEST_F(MoxTreeTest, ACopyStandsForAFileObjectAndNeverReadsTheDatabase)
{
    TmoxTreeView tree(Db());
    // With the import options the company gets a placeholder, which the copy added below must
    // clear.
    tree.Options = kImportTreeOptions;
    tree.LoadRootLevel(0);
    TmoxTreeNode* company = Walk(tree, {kCompany});
    ASSERT_NE(company, nullptr);
    ASSERT_TRUE(company->HasPlaceholder());

    TPlainTreeNode fileBranch(kLevelBranch, 77);
    // The level chooses the node class: a branch copy is a TPESTreeNode.
    TmoxTreeNode* branch = tree.AddCopy(company, kLevelBranch, QStringLiteral("Новые сети"), &fileBranch);
    ASSERT_NE(dynamic_cast<TPESTreeNode*>(branch), nullptr);
    // With its placeholder cleared, the company never reads its database branches, so the copy is
    // its only child.
    EXPECT_FALSE(company->HasPlaceholder()); // the company's own branches are not read any more
    EXPECT_EQ(company->Count(), 1);
    EXPECT_EQ(branch->Parent(), company);
    EXPECT_TRUE(branch->Added());
    EXPECT_EQ(branch->FileNode(), &fileBranch);
    // -1 marks a node that has no database row. The Status of the copy is built from its parents'
    // captions without any query.
    EXPECT_EQ(branch->GUID(), -1);
    EXPECT_EQ(branch->Key(), -1);
    EXPECT_FALSE(branch->HasPlaceholder());
    // A copy never reads children, whatever its level.
    EXPECT_FALSE(tree.CanExpand(branch));
    EXPECT_EQ(branch->Status(), kCompany + QStringLiteral(" | Новые сети"));

    // Each level has its class and pictures; a copy at the root reads nothing for its Status either.
    const struct {
        int level;
        int image, selected;
    } levels[] = {{kLevelCompany, 48, 49}, {kLevelBranch, 50, 51},     {kLevelDistrict, 52, 53},
                  {kLevelCentre, 54, 55},  {kLevelSection, 69, 70},    {kLevelFider, 56, 57},
                  {kLevelSubstation, 58, 59}, {kLevelLVFider, 60, 61}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.level);
        // A null parent puts the copy at the root, and a null file node is accepted.
        TmoxTreeNode* copy = tree.AddCopy(nullptr, l.level, QStringLiteral("Копия"), nullptr);
        EXPECT_EQ(copy->Level(), l.level);
        EXPECT_EQ(copy->ImageIndex(), l.image);
        EXPECT_EQ(copy->SelectedIndex(), l.selected);
        EXPECT_FALSE(copy->HasPlaceholder());
        EXPECT_EQ(copy->Status(), QStringLiteral("Копия"));
        // Copies are appended after the existing roots.
        EXPECT_EQ(tree.Item(tree.Count() - 1), copy);
        if (auto* tp = dynamic_cast<TTPTreeNode*>(copy)) {
            // A substation copy has no transformer, so its tip is empty.
            EXPECT_EQ(tp->TipTP(), QString());
        }
    }
    // The consumer level cannot be copied, nor can a copy be made under a parent from another
    // tree.
    EXPECT_THROW(tree.AddCopy(nullptr, kLevelConsumer, QStringLiteral("Потребитель"), nullptr), std::invalid_argument);
    TmoxTreeView other(Db());
    EXPECT_THROW(other.AddCopy(company, kLevelBranch, QStringLiteral("Чужие сети"), nullptr), std::invalid_argument);
}

// ---------------------------------------------------------------------------------------------------
// The selected company comes from the settings of the main connection

TEST_F(MoxTreeTest, WithoutTheSettingsTableNoCompanyIsSelected)
{
    // Starts from empty settings, so nothing stored by an earlier test can supply a company.
    ClearTestSettings();
    MemoryVault vault;
    ScriptedInteraction ui;
    TestDatabase withoutSettings;
    // A second database without the settings table. It is closed after preparation so that Data()
    // can open it by name.
    FillDemoNetwork(withoutSettings.connection(), DemoOptions{2, 1});
    withoutSettings.connection().executeOnce(QStringLiteral(R"(drop table "InitParams")"));
    withoutSettings.connection().close();
    // Credentials for opening the database through Data(): the user name from the registry and the
    // password from the vault.
    WriteRegString(QStringLiteral("user_name"), DefaultUserName());
    vault.entries[QStringLiteral("Password")] = DefaultPassword();
    InstallInitMOXStorage(Data());
    // The destructor restores the global data modules and the InitMOX hooks even when the ASSERT
    // below returns early, so later tests start from the fixture's state.
    struct Uninstall {
        ~Uninstall()
        {
            ReleaseDataModules();
            InitMOX().FOnReadParams = nullptr;
            InitMOX().FOnWriteParams = nullptr;
            InitMOX().FOnInitMOXWriteRanges = nullptr;
            InitMOX().Reset();
        }
    } uninstall;
    // Opening through Data() makes this the main connection, which is where the selected company
    // is read from.
    ASSERT_TRUE(Data().SetDataBaseName(withoutSettings.database()));

    EXPECT_EQ(SelectedCompany(), 0);
    TmoxTreeView tree(Data().Connection);
    tree.LoadRootLevel(0);
    // With no company selected and tvoViewEmpty off, the roots are the companies with something
    // below them. This database holds only the demo company.
    EXPECT_EQ(Children(tree, nullptr), QStringList{kDemo});
}

} // namespace
