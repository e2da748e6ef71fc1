#pragma once
// A demo network with a second company added by hand, for the database tree's tests:
//
//   Северная энергокомпания
//     Северные сети
//       Озёрный РЭС
//         ПС Тяговая   1С 27.5 kV: Ф-10, Ф-2, ф-1 (in that order of insertion)
//                      2С 10 kV:   Ф-5 with ТП-901 (ТМГ 63.5 kVA: lines Л-10, Л-2; consumers of its own
//                                  Банк, Аптека; below Л-10 the consumers "ул. Садовая, 10" (load type 7)
//                                  and "ул. Садовая, 2" (load type 3) and a plain node),
//                                  ТП-902 (ТМ 400 kVA), ТП-903 (a transformer the references lack)
//                      3С 10 kV:   nothing
//         balance objects Баланс А (with Баланс А1 below it), Баланс Б
//       Лесной РЭС
//         ПС Лесная    1С 10 kV: Ф-7
//     Пустые сети (nothing below)
//   Пустая компания (nothing below)
//   balance objects: Корневой баланс at the root, Баланс ТП below ТП-901
//
// The selected company is set through the settings object, as the program sets it; each test starts and
// ends with none selected.

#include "database/InitMOX.h"
#include "demo/DemoNetwork.h"
#include "trees/MoxTreeNodes.h"

#include "support/QtPrinters.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

struct MoxTreeKeys {
    int company = 0, emptyCompany = 0, pes = 0, emptyPes = 0, lake = 0, forest = 0;
    int traction = 0, forestCentre = 0, s275 = 0, s10 = 0, s10empty = 0, forestSection = 0;
    int f10 = 0, f2 = 0, f1 = 0, f5 = 0, f7 = 0;
    int tp901 = 0, tp902 = 0, tp903 = 0, line10 = 0, line2 = 0;
    int balanceA = 0, balanceA1 = 0, balanceB = 0, balanceRoot = 0, balanceTP = 0;
};

class MoxTreeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db_ = new TestDatabase;
        FillDemoNetwork(db_->connection(), DemoOptions{16, 5});
        AddRows();
    }
    static void TearDownTestSuite()
    {
        delete db_;
        db_ = nullptr;
    }
    void SetUp() override
    {
        InitMOX().Reset();
        SelectCompany(0);
    }
    void TearDown() override { InitMOX().Reset(); }

    static DbConnection& Db() { return db_->connection(); }
    static const MoxTreeKeys& Keys() { return keys_; }

    // The company of the stored settings (0: none).
    static void SelectCompany(int company) { InitMOX().SetByIndex(smAOEnergoGUID, company); }

    static int Insert(const QString& sql, const std::vector<QVariant>& values)
    {
        SqlStatement& s = Db().execute(sql, values);
        EXPECT_TRUE(s.next());
        const int key = IntValue(s.value(0));
        s.finish();
        return key;
    }
    static int Owned(const char* table, const QString& name, int owner)
    {
        return Insert(QStringLiteral(R"(insert into "%1" ("Name", "OwnerGUID") values (?, ?) returning GUID)")
                          .arg(QLatin1String(table)),
                      {name, owner});
    }
    static int Section(const QString& name, int centre, double unom)
    {
        return Insert(QStringLiteral(R"(insert into "Sections" ("Name", "OwnerGUID", "Unom") values (?, ?, ?) returning GUID)"),
                      {name, centre, unom});
    }
    static int Transformer(const QString& type, double snom)
    {
        return Insert(QStringLiteral(R"(insert into "Transforms2" ("Unom", "TypeTR", "Snom") values (10, ?, ?) returning "Ident")"),
                      {type, snom});
    }
    static int Substation(int feeder, const QString& info, int transformer)
    {
        return Insert(QStringLiteral(R"(insert into "Nodes" ("OwnerGUID", "Name", "Info", "Transf", "TPType") )"
                                     R"(values (?, ?, ?, ?, 1) returning GUID)"),
                      {feeder, info, info, transformer});
    }
    static int LVNode(int line, const QString& info)
    {
        return Insert(QStringLiteral(R"(insert into "LVNodes" ("OwnerGUID", "Name", "Info") values (?, ?, ?) returning GUID)"),
                      {line, info, info});
    }
    static int Consumer(int line, const QString& info, int typeLoad)
    {
        const int node = LVNode(line, info);
        Db().execute(QStringLiteral(R"(insert into "LVConsumers" (GUID, "TypeLoad", "Pust") values (?, ?, 5))"),
                     {node, typeLoad});
        return node;
    }
    static void ConsumerA(int substation, const QString& info)
    {
        Db().execute(QStringLiteral(R"(insert into "LVConsumersA" (GUID, "OwnerGUID", "Info") )"
                                    R"(values (gen_id("GUIDIdent", 1), ?, ?))"),
                     {substation, info});
    }
    static int Balance(const QString& name, int owner, double unom)
    {
        return Insert(QStringLiteral(R"(insert into "BalanceObjects" ("Name", "OwnerGUID", "Unom") values (?, ?, ?) returning GUID)"),
                      {name, owner, unom});
    }

    static void AddRows()
    {
        MoxTreeKeys& k = keys_;
        k.company = Insert(QStringLiteral(R"(insert into "AOEnergo" ("Name") values (?) returning GUID)"),
                           {QStringLiteral("Северная энергокомпания")});
        k.emptyCompany = Insert(QStringLiteral(R"(insert into "AOEnergo" ("Name") values (?) returning GUID)"),
                                {QStringLiteral("Пустая компания")});
        k.pes = Owned("PES", QStringLiteral("Северные сети"), k.company);
        k.emptyPes = Owned("PES", QStringLiteral("Пустые сети"), k.company);
        k.lake = Owned("RES", QStringLiteral("Озёрный РЭС"), k.pes);
        k.forest = Owned("RES", QStringLiteral("Лесной РЭС"), k.pes);
        k.traction = Owned("Centers", QStringLiteral("ПС Тяговая"), k.lake);
        k.forestCentre = Owned("Centers", QStringLiteral("ПС Лесная"), k.forest);
        k.s275 = Section(QStringLiteral("1С"), k.traction, 27.5);
        k.s10 = Section(QStringLiteral("2С"), k.traction, 10);
        k.s10empty = Section(QStringLiteral("3С"), k.traction, 10);
        k.forestSection = Section(QStringLiteral("1С"), k.forestCentre, 10);
        k.f10 = Owned("Fiders", QStringLiteral("Ф-10"), k.s275);
        k.f2 = Owned("Fiders", QStringLiteral("Ф-2"), k.s275);
        k.f1 = Owned("Fiders", QStringLiteral("ф-1"), k.s275);
        k.f5 = Owned("Fiders", QStringLiteral("Ф-5"), k.s10);
        k.f7 = Owned("Fiders", QStringLiteral("Ф-7"), k.forestSection);

        k.tp901 = Substation(k.f5, QStringLiteral("ТП-901"), Transformer(QStringLiteral("ТМГ"), 63.5));
        k.tp902 = Substation(k.f5, QStringLiteral("ТП-902"), Transformer(QStringLiteral("ТМ"), 400));
        k.tp903 = Substation(k.f5, QStringLiteral("ТП-903"), 999999);
        Substation(k.f5, QStringLiteral("Опора 12"), 0); // a plain node of the scheme
        k.line10 = Owned("LVFiders", QStringLiteral("Л-10"), k.tp901);
        k.line2 = Owned("LVFiders", QStringLiteral("Л-2"), k.tp901);
        Consumer(k.line10, QStringLiteral("ул. Садовая, 10"), 7);
        Consumer(k.line10, QStringLiteral("ул. Садовая, 2"), 3);
        LVNode(k.line10, QStringLiteral("Опора 3"));
        ConsumerA(k.tp901, QStringLiteral("Банк"));
        ConsumerA(k.tp901, QStringLiteral("Аптека"));

        k.balanceA = Balance(QStringLiteral("Баланс А"), k.lake, 10);
        k.balanceA1 = Balance(QStringLiteral("Баланс А1"), k.balanceA, 0.38);
        k.balanceB = Balance(QStringLiteral("Баланс Б"), k.lake, 6);
        k.balanceRoot = Balance(QStringLiteral("Корневой баланс"), 0, 110);
        k.balanceTP = Balance(QStringLiteral("Баланс ТП"), k.tp901, 0.38);
    }

    // The node reached from the roots through children of these captions, each expanded on the way.
    static TmoxTreeNode* Walk(TmoxTreeView& tree, const QStringList& path)
    {
        TTreeNode* node = nullptr;
        for (const QString& caption : path) {
            if (node)
                tree.CanExpand(node);
            TTreeNode* found = nullptr;
            const int count = node ? node->Count() : tree.Count();
            for (int i = 0; i < count && !found; ++i) {
                TTreeNode* child = node ? node->Item(i) : tree.Item(i);
                if (child->Text() == caption)
                    found = child;
            }
            if (!found) {
                ADD_FAILURE() << "no node " << caption.toStdString() << " on the path " << path.join(" / ").toStdString();
                return nullptr;
            }
            node = found;
        }
        return dynamic_cast<TmoxTreeNode*>(node);
    }

    // The captions of a node's children after expanding it (of the roots for nullptr).
    static QStringList Children(TmoxTreeView& tree, TTreeNode* node)
    {
        QStringList captions;
        if (node)
            tree.CanExpand(node);
        const int count = node ? node->Count() : tree.Count();
        for (int i = 0; i < count; ++i)
            captions << (node ? node->Item(i) : tree.Item(i))->Text();
        return captions;
    }

    static inline TestDatabase* db_ = nullptr;
    static inline MoxTreeKeys keys_;
};

// The path to the second company's objects.
inline const QString kCompany = QStringLiteral("Северная энергокомпания");
inline const QString kPES = QStringLiteral("Северные сети");
inline const QString kLake = QStringLiteral("Озёрный РЭС");
inline const QString kTraction = QStringLiteral("ПС Тяговая");
