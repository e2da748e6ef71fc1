// How an import meets the person and the other users of its target: every question is answered before
// the write transaction starts, and a row another connection holds ends the import instead of being
// skipped, the target left as it was.
#include "ImportFixture.h"

#include "references/RefCollection.h"

using namespace RefClasses;

namespace {

using Press = ScriptedInteraction::AddStrPress;

class ImportFlow : public Import {
protected:
    // Imports the file once, committed; the node links it made.
    TGUIDEx FirstImport(const QString& file)
    {
        TALLFiders first;
        ReadAndPlace(first, file);
        EXPECT_TRUE(WriteBD_2(RefData().SQLConnection, first));
        RefData().SQLConnection.close();
        ui.beeps = 0;
        ui.messages.clear();
        ui.errorLists.clear();
        return first.GUIDEx;
    }
};

TEST_F(ImportFlow, EveryQuestionIsAnsweredBeforeTheImportWritesAnything)
{
    const QString file = Exported();
    TALLFiders all;
    ReadAndPlace(all, file);
    all.SilentMode = false; // the comparison window is shown
    // The target holds the file's first conductor under its key with other values: the comparison
    // says "существует", and adding it asks for a new additional parameter.
    const TProvod& conductor = *all.Reference.Provods().At(0);
    ASSERT_GT(ConductorWithOtherValues(conductor), 0);
    DbConnection& other = target.connection();
    const QStringList before = TableCounts(other);
    int exists = -1;
    const TCompareTable table = CreateCompareTable(RefData().SQLConnection, all);
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].TypeRef == 1 && table[i].IDXML == conductor.GUID() && table[i].Sync == kSyncExists)
            exists = int(i);
    ASSERT_GE(exists, 0);
    ui.comparisonAnswers.push_back(ScriptedInteraction::ComparisonAnswer{{{exists, TSyncAction::Add}}});
    ui.addStrAnswers.push_back({Press{true, QStringLiteral("из файла"), false}});

    // Whenever a window waits for the person: no write transaction of the import is open, and nothing
    // of it is in the target.
    int asked = 0;
    ui.whenAsked = [&] {
        ++asked;
        EXPECT_EQ(RefData().SQLConnection.transactionIndex(), -1) << "question " << asked;
        EXPECT_EQ(RefData().SQLConnection.transactionIndex(), -1) << "question " << asked;
        if (ui.beeps == 0) { // before the closing message
            EXPECT_EQ(TableCounts(other), before) << "question " << asked;
        }
    };

    ASSERT_TRUE(WriteBD_2(RefData().SQLConnection, all));
    RefData().SQLConnection.close();

    EXPECT_EQ(ui.comparisonTables.size(), 1u);
    EXPECT_EQ(ui.addStrDialogs.size(), 1u);
    EXPECT_GE(asked, 3) << "the comparison, the dialog and the closing message";
    EXPECT_EQ(target.scalar(QStringLiteral(R"(select count(*) from "Provods" where "Marka"=? and "AddStr"='из файла')"),
                            {QVariant(conductor.Marka)}),
              1);
    EXPECT_GT(target.scalar(QStringLiteral(R"(select count(*) from "Fiders")")), 0);
}

TEST_F(ImportFlow, ARowAnotherConnectionHoldsEndsTheImportAndLeavesTheTargetAsItWas)
{
    const QString file = Exported();
    const TGUIDEx links = FirstImport(file);
    TALLFiders second;
    ReadForImport(second, file);
    second.GUIDEx = links;
    // The target's row of the file's first conductor gets other values, and one structure is gone:
    // the next import adds the structure, then updates the conductor's row.
    qint32 row = -1;
    for (const TCompareRow& compared : CreateCompareTable(RefData().SQLConnection, second))
        if (compared.TypeRef == 1 && compared.IDXML == second.Reference.Provods().At(0)->GUID())
            row = compared.IDBD;
    ASSERT_GT(row, 0);
    RefData().SQLConnection.close();
    DbConnection& check = target.connection();
    check.execute(QStringLiteral(R"(update "Provods" set R0 = R0 + 1 where "Ident"=?)"), {QVariant(row)});
    check.execute(QStringLiteral(R"(delete from "Structures" where "Ident"=(select max("Ident") from "Structures"))"));
    const QStringList before = TableCounts(check) + Lines(check, QStringLiteral(R"(select "Ident", R0 from "Provods" order by 1)"));
    check.close();

    second.SilentMode = false;
    ImportPlacement(second, RefData().SQLConnection).PlaceByNames();
    int update = -1;
    const TCompareTable table = CreateCompareTable(RefData().SQLConnection, second);
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].TypeRef == 1 && table[i].IDBD == row && table[i].Sync == kSyncExists)
            update = int(i);
    ASSERT_GE(update, 0);
    ui.comparisonAnswers.push_back(ScriptedInteraction::ComparisonAnswer{{{update, TSyncAction::Update}}});

    // Another user changes that row and has not committed yet.
    DbConnection other;
    other.setParams(target.params());
    other.startTransaction();
    other.execute(QStringLiteral(R"(update "Provods" set R0 = R0 where "Ident"=?)"), {QVariant(row)});
    RefData().SQLConnection.setLockTimeout(1);

    EXPECT_FALSE(WriteBD_2(RefData().SQLConnection, second));
    RefData().SQLConnection.close();
    other.rollback();
    other.close();

    EXPECT_EQ((TableCounts(target.connection()) + Lines(target.connection(), QStringLiteral(R"(select "Ident", R0 from "Provods" order by 1)")))
                  .join('\n').toStdString(),
              before.join('\n').toStdString());
    EXPECT_EQ(ui.beeps, 0);
    EXPECT_TRUE(ui.errorLists.empty()) << (ui.errorLists.empty() ? std::string() : ui.errorLists[0].lines.join(QLatin1Char('\n')).toStdString());
    ASSERT_FALSE(ui.messages.empty());
    const QString told = ui.messages.back().text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("Данные не сохранены, база данных осталась прежней: "))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("конфликт блокировок"))) << told.toStdString();
}

} // namespace
