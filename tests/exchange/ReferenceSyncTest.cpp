// Reference comparison and synchronisation before an import, against a real target database: the
// comparison table, the additional-parameter dialog, what is stored and how the feeders are remapped.
#include "exchange/ReferenceSync.h"

#include "database/DataModules.h"

#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace RefClasses;

namespace {

using Press = ScriptedInteraction::AddStrPress;

// The conductor every test starts from; a target row and a source entry are made from it.
struct Conductor {
    QString marka = QStringLiteral("АС");
    double f = 95;
    double unom = 10;
    // A null QVariant is stored as SQL NULL by TargetConductor. An empty or blank string is stored
    // as text, and the blank-parameter cases compare these forms.
    QVariant addStr = QString();
    double r0 = 0.306;
    double x0 = 0.4;
    int idop = 330;
};

// Each test gets a fresh target database, one feeder and one 0.38 kV feeder, all filled directly
// by the test.
class ReferenceSync : public ::testing::Test {
protected:
    TestDatabase db;
    ScriptedInteraction ui;
    TALLFiders all;
    TFiderClass* fider = nullptr;
    TLVFider* lv = nullptr;

    void SetUp() override
    {
        // Points the shared reference data at the test database. SincrEquipment and
        // CreateCompareTable then work on it through RefData().SQLConnection, and TearDown closes
        // that connection.
        RefData().setDatabase(db.database());
        fider = all.NewFider(1);
        Include(fider->Options, flXML_Read); // the tables are filled by the test, as a reader fills them
        lv = all.NewLVFider();
    }
    void TearDown() override { RefData().SQLConnection.close(); }

    // Inserts a conductor type carrying the voltage, then a Provods row that refers to that type,
    // and returns the row's Ident. B0, G0, TgDelta and CableFlags are always zero.
    int TargetConductor(const Conductor& c)
    {
        SqlStatement& type = db.connection().execute(
            QStringLiteral(R"(INSERT INTO "ProvodTypes" ("Unom","Name","CableFlags") VALUES (?,'Провод',0) RETURNING "Ident")"),
            {c.unom});
        EXPECT_TRUE(type.next());
        const int typeIdent = IntValue(type.value(0));
        SqlStatement& row = db.connection().execute(
            QStringLiteral(R"(INSERT INTO "Provods" ("ProvodType","Marka",F,"AddStr",R0,X0,B0,"Idop",G0,"TgDelta") )"
                           R"(VALUES (?,?,?,?,?,?,0,?,0,0) RETURNING "Ident")"),
            {typeIdent, c.marka, c.f, c.addStr.isNull() ? NullOf(QMetaType::QString) : c.addStr, c.r0, c.x0, c.idop});
        EXPECT_TRUE(row.next());
        return IntValue(row.value(0));
    }

    // Adds an entry to the source reference under the given source GUID. Idop is narrowed to
    // qint16. The returned reference lets a test read the GUID that synchronisation assigns later.
    TProvod& SourceConductor(qint32 guid, const Conductor& c)
    {
        TProvod& p = *all.Reference.Provods().Add();
        p.SetGUID(guid);
        p.Marka = c.marka;
        p.F = c.f;
        p.Unom = c.unom;
        p.AddStr = c.addStr.toString();
        p.R0 = c.r0;
        p.X0 = c.x0;
        p.Idop = qint16(c.idop);
        p.strName = QStringLiteral("Провод");
        return p;
    }

    // Adds a line to the feeder naming a conductor, a balance and a structure by their source
    // identifiers. It returns the stored line, so a test can see how the sync rewrites them.
    TACLineLoadInfo& Line(qint32 provod, qint32 balance = 0, qint16 structure = 0)
    {
        auto line = std::make_unique<TACLineLoadInfo>();
        line->si.Provod = provod;
        line->si.onBalance.Ident = balance;
        line->si.Structure.Ident = structure;
        fider->AddLine(std::move(line));
        return fider->LineAt(fider->CountLines() - 1)->Line();
    }

    // Adds a 0.38 kV line whose phase and neutral conductors refer to source identifiers.
    TLVLine& LVLine(qint32 phase, qint32 neutral)
    {
        auto line = std::make_unique<TLVLine>();
        line->provodphase = phase;
        line->provodnull = neutral;
        lv->AddLine(std::move(line));
        return *lv->Line(lv->CountLines() - 1);
    }

    // The conductors of the target as "AddStr R0" texts, by identifier.
    std::map<int, QString> TargetConductors()
    {
        std::map<int, QString> rows;
        SqlStatement& s = db.connection().execute(QStringLiteral(R"(select "Ident","AddStr",R0 from "Provods")"));
        while (s.next())
            rows[IntValue(s.value(0))] = TextValue(s.value(1)) + QLatin1Char(' ') + QString::number(RealValue(s.value(2)));
        return rows;
    }
};

TEST_F(ReferenceSync, IdenticalConductorIsTakenAsItStands)
{
    const int target = TargetConductor({});
    TProvod& entry = SourceConductor(7, {});
    TACLineLoadInfo& line = Line(7);
    TLVLine& lvLine = LVLine(7, 7);
    // A default answer accepts the comparison window as proposed. std::nullopt (see
    // CancelStoresNothing) cancels it instead.
    ui.comparisonAnswers.push_back(ScriptedInteraction::ComparisonAnswer{});

    ASSERT_TRUE(SincrEquipment(RefData().SQLConnection, all));

    ASSERT_EQ(ui.comparisonTables.size(), 1u);
    ASSERT_EQ(ui.comparisonTables[0].size(), 1u);
    const TCompareRow& row = ui.comparisonTables[0][0];
    EXPECT_EQ(row.Sync, QStringLiteral("совпадает"));
    EXPECT_EQ(row.Sync2, QStringLiteral("нет"));
    EXPECT_EQ(row.SyncID, 1);
    EXPECT_EQ(row.IDBD, target);
    EXPECT_EQ(row.IDXML, 7);
    EXPECT_EQ(row.TypeRef, 1);
    EXPECT_EQ(row.Type, QStringLiteral("провод или кабель"));
    // The name is built as brand, a dash, the cross-section and the voltage in kV: "АС" + "-95" +
    // "(10кВ)".
    EXPECT_EQ(row.Name, QStringLiteral("АС-95(10кВ)"));

    EXPECT_EQ(TargetConductors().size(), 1u);
    // A matching entry keeps its source GUID, while every line reference is rewritten to the
    // target's Ident.
    EXPECT_EQ(entry.GUID(), 7) << "an entry the target has as it stands is not touched";
    EXPECT_EQ(line.si.Provod, target);
    EXPECT_EQ(lvLine.provodphase, target);
    EXPECT_EQ(lvLine.provodnull, target);
    EXPECT_TRUE(ui.addStrDialogs.empty());
    EXPECT_TRUE(all.ErrList().isEmpty());
}

// The same brand, cross-section, voltage and parameter with another resistance: how each answer ends.
struct CollisionCase {
    const char* name;
    // The action is applied to row 0 of the comparison window. With no action the row keeps its
    // proposal.
    std::optional<TSyncAction> windowAction; // chosen in the comparison window for the row
    // In each press, the first field is true for the add answer and false for the update answer,
    // as the cases' newRow shows. The second field is the edited text, where nullopt leaves the
    // shown text unchanged.
    std::vector<Press> presses;              // empty: no dialog expected
    bool newRow;                             // a new conductor is inserted (else the existing row is updated)
    QString storedAddStr;
    int refusals;                            // "Добавление" refused with the message
};

// Makes gtest print a case by its name in failure output.
void PrintTo(const CollisionCase& c, std::ostream* os) { *os << c.name; }

class ReferenceSyncCollision : public ReferenceSync, public ::testing::WithParamInterface<CollisionCase> {};

TEST_P(ReferenceSyncCollision, EndsAsAnswered)
{
    const CollisionCase& c = GetParam();
    // The existing row and the source entry share brand, cross-section, voltage and an empty
    // parameter, and differ only in R0 (0.306 against 0.5).
    const int existing = TargetConductor({});
    Conductor changed;
    changed.r0 = 0.5;
    TProvod& entry = SourceConductor(7, changed);
    TACLineLoadInfo& line = Line(7);
    ScriptedInteraction::ComparisonAnswer window;
    if (c.windowAction)
        window.actions.push_back({0, *c.windowAction});
    ui.comparisonAnswers.push_back(window);
    // Answers are queued only when a dialog is expected. The size check below fails if a dialog
    // opens anyway.
    if (!c.presses.empty())
        ui.addStrAnswers.push_back(c.presses);

    ASSERT_TRUE(SincrEquipment(RefData().SQLConnection, all));

    const TCompareRow& shown = ui.comparisonTables.at(0).at(0);
    EXPECT_EQ(shown.Sync, QStringLiteral("существует"));
    EXPECT_EQ(shown.Sync2, QStringLiteral("добавление"));
    EXPECT_EQ(shown.SyncID, -1);
    EXPECT_EQ(shown.IDBD, existing);

    ASSERT_EQ(ui.addStrDialogs.size(), c.presses.empty() ? 0u : 1u);
    if (!c.presses.empty()) {
        EXPECT_EQ(ui.addStrDialogs[0].description, QStringLiteral("АС-95(10кВ)"));
        // The dialog opens with the row's current parameter text, which is empty here.
        EXPECT_EQ(ui.addStrDialogs[0].text, QString());
    }
    int refusals = 0;
    // Every message shown must be the refusal, so counting the messages counts the refusals.
    for (const auto& m : ui.messages) {
        EXPECT_EQ(m.text, QStringLiteral("Для добавления необходимо изменить параметр"));
        EXPECT_EQ(m.caption, QStringLiteral("Элемент существует"));
        ++refusals;
    }
    EXPECT_EQ(refusals, c.refusals);

    const std::map<int, QString> rows = TargetConductors();
    if (c.newRow) {
        ASSERT_EQ(rows.size(), 2u);
        // The new row takes the edited parameter, while the existing row keeps R0 0.306.
        EXPECT_EQ(rows.at(existing), QStringLiteral(" 0.306")) << "the existing row stays as it was";
        EXPECT_NE(entry.GUID(), existing);
        EXPECT_EQ(rows.at(entry.GUID()), c.storedAddStr + QStringLiteral(" 0.5"));
    } else {
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(entry.GUID(), existing);
        EXPECT_EQ(rows.at(existing), c.storedAddStr + QStringLiteral(" 0.5"));
    }
    // The line follows the entry to whichever row it ended in, and OldGUID still holds source
    // identifier 7.
    EXPECT_EQ(line.si.Provod, entry.GUID());
    EXPECT_EQ(entry.OldGUID(), 7);
    EXPECT_TRUE(all.ErrList().isEmpty()) << all.ErrList().join(QLatin1Char('\n')).toStdString();
}

// For example, the first case presses add twice. The unchanged empty text is refused once, because
// the row already has it. "новый" then inserts a second row reading "новый 0.5".
INSTANTIATE_TEST_SUITE_P(
    Answers, ReferenceSyncCollision,
    ::testing::Values(
        CollisionCase{"UnchangedTextRefusedThenNewTextAdds", std::nullopt,
                      {Press{true, std::nullopt}, Press{true, QStringLiteral("новый")}}, true, QStringLiteral("новый"), 1},
        CollisionCase{"UpdateButtonUpdatesTheExistingRow", std::nullopt, {Press{false, std::nullopt}}, false, QString(), 0},
        CollisionCase{"EditedThenUpdateKeepsTheEditedText", std::nullopt, {Press{false, QStringLiteral("правка")}}, false,
                      QStringLiteral("правка"), 0},
        CollisionCase{"WindowUpdateNeedsNoDialog", TSyncAction::Update, {}, false, QString(), 0},
        CollisionCase{"WindowAddAsksAsProposed", TSyncAction::Add, {Press{true, QStringLiteral("x")}}, true,
                      QStringLiteral("x"), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// SyncID codes as used here are 1 for a match, 0 for an update and -1 for an add. Only a
// "существует" row accepts a change of action.
TEST_F(ReferenceSync, ActionMenuChangesOnlyRowsThatExist)
{
    for (const QString& status : {QStringLiteral("совпадает"), QStringLiteral("отсутствует")}) {
        TCompareRow row;
        row.Sync = status;
        row.Sync2 = QStringLiteral("нет");
        row.SyncID = 1;
        EXPECT_FALSE(ChooseSyncAction(row, TSyncAction::Update));
        EXPECT_EQ(row.SyncID, 1);
        EXPECT_EQ(row.Sync2, QStringLiteral("нет"));
    }
    TCompareRow row;
    row.Sync = QStringLiteral("существует");
    ASSERT_TRUE(ChooseSyncAction(row, TSyncAction::Update));
    EXPECT_EQ(row.SyncID, 0);
    EXPECT_EQ(row.Sync2, QStringLiteral("обновление"));
    ASSERT_TRUE(ChooseSyncAction(row, TSyncAction::Add));
    EXPECT_EQ(row.SyncID, -1);
    EXPECT_EQ(row.Sync2, QStringLiteral("добавление"));
}

// Target rows are АС-95, АС-120 and АС-150 with empty parameters, plus АС-150 "новый". All three
// source entries have R0 0.7, so each collides. The first dialog's "новый" is applied to all, so
// АС-120 reuses it silently. For АС-150 "новый" is taken, and the dialog opens prefilled with it
// and is answered "другой".
TEST_F(ReferenceSync, ApplyToAllReusesTheTextWhileItIsFree)
{
    // Three colliding conductors; the third's key already has a row with the text entered for the first.
    Conductor a, b, c;
    b.f = 120;
    c.f = 150;
    TargetConductor(a);
    TargetConductor(b);
    TargetConductor(c);
    Conductor taken = c;
    taken.addStr = QStringLiteral("новый");
    TargetConductor(taken);
    for (Conductor* s : {&a, &b, &c})
        s->r0 = 0.7;
    TProvod& first = SourceConductor(1, a);
    TProvod& second = SourceConductor(2, b);
    TProvod& third = SourceConductor(3, c);
    ui.comparisonAnswers.push_back(ScriptedInteraction::ComparisonAnswer{});
    ui.addStrAnswers.push_back({Press{true, QStringLiteral("новый"), true}});
    ui.addStrAnswers.push_back({Press{true, QStringLiteral("другой"), true}});

    ASSERT_TRUE(SincrEquipment(RefData().SQLConnection, all));

    ASSERT_EQ(ui.addStrDialogs.size(), 2u);
    EXPECT_EQ(ui.addStrDialogs[1].description, QStringLiteral("АС-150(10кВ)"));
    EXPECT_EQ(ui.addStrDialogs[1].text, QStringLiteral("новый")) << "the dialog shows the text taken";
    const std::map<int, QString> rows = TargetConductors();
    // 4 target rows plus 3 inserted.
    EXPECT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows.at(first.GUID()), QStringLiteral("новый 0.7"));
    EXPECT_EQ(rows.at(second.GUID()), QStringLiteral("новый 0.7"));
    EXPECT_EQ(rows.at(third.GUID()), QStringLiteral("другой 0.7"));
    EXPECT_EQ(second.AddStr, QStringLiteral("новый"));
}

// The questions are all asked before anything is stored: a text taken by an entry this same pass adds
// is as taken as one in the target.
TEST_F(ReferenceSync, ApplyToAllChecksTheTextAgainstTheEntriesThePassAdds)
{
    // Both source entries collide on the same key. The text "новый" chosen for the first is taken
    // by that pending entry before anything is stored, so the second dialog must refuse it once.
    Conductor a;
    TargetConductor(a);
    Conductor one = a, two = a;
    one.r0 = 0.7;
    two.r0 = 0.8;
    TProvod& first = SourceConductor(1, one);
    TProvod& second = SourceConductor(2, two);
    ui.comparisonAnswers.push_back(ScriptedInteraction::ComparisonAnswer{});
    ui.addStrAnswers.push_back({Press{true, QStringLiteral("новый"), true}});
    ui.addStrAnswers.push_back({Press{true, QStringLiteral("новый"), true}, Press{true, QStringLiteral("другой"), true}});
    int asked = 0, askedBeforeStoring = 0;
    // Runs on every question and counts those asked while the target still holds only its seed
    // row.
    ui.whenAsked = [&] {
        ++asked;
        askedBeforeStoring += TargetConductors().size() == 1u ? 1 : 0;
    };

    ASSERT_TRUE(SincrEquipment(RefData().SQLConnection, all));

    ASSERT_EQ(ui.addStrDialogs.size(), 2u);
    // The comparison window, one dialog per entry, and the refusal message: 4 questions.
    EXPECT_EQ(asked, 4) << "the comparison, two dialogs, the refusal of the taken text";
    EXPECT_EQ(askedBeforeStoring, asked) << "every question while the target held its one row";
    EXPECT_EQ(ui.addStrDialogs[1].text, QStringLiteral("новый"));
    EXPECT_TRUE(ui.sawMessage(QStringLiteral("Для добавления необходимо изменить параметр")));
    const std::map<int, QString> rows = TargetConductors();
    // The seed row plus two inserted rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.at(first.GUID()), QStringLiteral("новый 0.7"));
    EXPECT_EQ(rows.at(second.GUID()), QStringLiteral("другой 0.8"));
}

TEST_F(ReferenceSync, ApplyToAllAfterAnUpdateKeepsEachEntrysOwnText)
{
    // Target rows are АС-95 with an empty parameter and АС-120 with "свой". Both source entries
    // have R0 0.7.
    Conductor a, b;
    b.f = 120;
    b.addStr = QStringLiteral("свой");
    const int rowA = TargetConductor(a);
    const int rowB = TargetConductor(b);
    a.r0 = b.r0 = 0.7;
    SourceConductor(1, a);
    TProvod& second = SourceConductor(2, b);
    ui.comparisonAnswers.push_back(ScriptedInteraction::ComparisonAnswer{});
    // One update answer with an unchanged text, applied to all. The second entry must be updated
    // in place without a dialog and keep its own parameter.
    ui.addStrAnswers.push_back({Press{false, std::nullopt, true}});

    ASSERT_TRUE(SincrEquipment(RefData().SQLConnection, all));

    EXPECT_EQ(ui.addStrDialogs.size(), 1u);
    const std::map<int, QString> rows = TargetConductors();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at(rowA), QStringLiteral(" 0.7"));
    EXPECT_EQ(rows.at(rowB), QStringLiteral("свой 0.7")) << "an update never takes another entry's parameter";
    EXPECT_EQ(second.GUID(), rowB);
}

TEST_F(ReferenceSync, ConductorListedTwiceIsInsertedTwiceAndLinesNameTheFirstRow)
{
    // Two entries with the same source GUID and the same data. Both are inserted, giving two rows.
    SourceConductor(7, {}); // once for the medium-voltage lines, once for the 0.38 kV lines
    SourceConductor(7, {});
    TACLineLoadInfo& line = Line(7);
    TLVLine& lvLine = LVLine(7, 7);
    // No answers are queued. In silent mode no comparison window is shown (see
    // SilentModeShowsNoWindowButStillAsks), and identical insertions raise no dialog.
    all.SilentMode = true;

    ASSERT_TRUE(SincrEquipment(RefData().SQLConnection, all));

    const std::map<int, QString> rows = TargetConductors();
    ASSERT_EQ(rows.size(), 2u);
    // The map is ordered by Ident, so this is the lower identifier of the two inserted rows.
    const int first = rows.begin()->first;
    EXPECT_EQ(line.si.Provod, first);
    EXPECT_EQ(lvLine.provodphase, first);
    EXPECT_EQ(lvLine.provodnull, first);
}

TEST_F(ReferenceSync, SilentModeShowsNoWindowButStillAsks)
{
    const int existing = TargetConductor({});
    Conductor changed;
    changed.r0 = 0.5;
    TProvod& entry = SourceConductor(7, changed);
    all.SilentMode = true;
    // The collision dialog still comes up in silent mode. An update answer with the unchanged text
    // rewrites the existing row in place.
    ui.addStrAnswers.push_back({Press{false, std::nullopt}});

    ASSERT_TRUE(SincrEquipment(RefData().SQLConnection, all));

    EXPECT_TRUE(ui.comparisonTables.empty());
    EXPECT_EQ(ui.addStrDialogs.size(), 1u);
    EXPECT_EQ(entry.GUID(), existing);
    EXPECT_EQ(TargetConductors().at(existing), QStringLiteral(" 0.5"));
}

TEST_F(ReferenceSync, CancelStoresNothing)
{
    SourceConductor(7, {});
    all.AddBalance({1, QStringLiteral("Новый баланс")});
    all.AddStructure({1, QStringLiteral("Новая структура"), QStringLiteral("НС")});
    all.AddPeriod({42, QStringLiteral("Период")});
    TACLineLoadInfo& line = Line(7, 1, 1);
    // Cancelling the comparison window makes SincrEquipment return false.
    ui.comparisonAnswers.push_back(std::nullopt);
    const int owners = db.scalar(QStringLiteral(R"(select count(*) from "Owners")"));
    const int structures = db.scalar(QStringLiteral(R"(select count(*) from "Structures")"));

    EXPECT_FALSE(SincrEquipment(RefData().SQLConnection, all));

    ASSERT_EQ(ui.comparisonTables.size(), 1u);
    // One row each for the conductor, the balance, the structure and the period.
    EXPECT_EQ(ui.comparisonTables[0].size(), 4u);
    EXPECT_TRUE(TargetConductors().empty());
    EXPECT_EQ(db.scalar(QStringLiteral(R"(select count(*) from "Owners")")), owners);
    EXPECT_EQ(db.scalar(QStringLiteral(R"(select count(*) from "Structures")")), structures);
    EXPECT_EQ(db.scalar(QStringLiteral(R"(select count(*) from "Periods")")), 0);
    // The lines keep their source identifiers 7, 1 and 1, because nothing was remapped.
    EXPECT_EQ(line.si.Provod, 7);
    EXPECT_EQ(line.si.onBalance.Ident, 1);
    EXPECT_EQ(line.si.Structure.Ident, 1);
}

TEST_F(ReferenceSync, BalancesAreRemappedOnceEvenWhenTargetAndSourceIdentifiersMeet)
{
    // The target's seed rows: 2 "Сети потребителей", 5 "Транзит".
    all.AddBalance({1, QStringLiteral("Сети потребителей")});
    // Source 1 maps to target 2, which is also source 2's identifier. Line one must stay at 2
    // rather than being carried on to 5 by the mapping of source 2.
    all.AddBalance({2, QStringLiteral("Транзит")});
    all.AddBalance({3, QStringLiteral("Новый баланс")});
    TACLineLoadInfo& one = Line(0, 1);
    TACLineLoadInfo& two = Line(0, 2);
    TACLineLoadInfo& three = Line(0, 3);
    all.SilentMode = true;

    ASSERT_TRUE(SincrEquipment(RefData().SQLConnection, all));

    EXPECT_EQ(one.si.onBalance.Ident, 2);
    EXPECT_EQ(two.si.onBalance.Ident, 5);
    const int added = db.scalar(QStringLiteral(R"(select "Ident" from "Owners" where "Name"='Новый баланс')"));
    // The new balance gets an identifier above the seed ones, and the table ends with 6 rows.
    EXPECT_GT(added, 5);
    EXPECT_EQ(three.si.onBalance.Ident, added);
    // The source balance list is rewritten to target identifiers too.
    EXPECT_EQ(all.Balance(0)->Ident, 2);
    EXPECT_EQ(all.Balance(1)->Ident, 5);
    EXPECT_EQ(db.scalar(QStringLiteral(R"(select count(*) from "Owners")")), 6);
}

TEST_F(ReferenceSync, PeriodMissingIsInsertedUnderItsSourceIdentifier)
{
    // Target 43 already exists under another name. It is matched by identifier and shown as
    // "совпадает" with IDBD 43.
    db.connection().execute(QStringLiteral(R"(insert into "Periods" ("Ident","Name") values (43,'Есть'))"));
    all.AddPeriod({42, QStringLiteral("Январь")});
    all.AddPeriod({43, QStringLiteral("Другое имя")});
    ui.comparisonAnswers.push_back(ScriptedInteraction::ComparisonAnswer{});

    ASSERT_TRUE(SincrEquipment(RefData().SQLConnection, all));

    const TCompareTable& table = ui.comparisonTables.at(0);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].Sync, QStringLiteral("отсутствует"));
    EXPECT_EQ(table[0].Type, QStringLiteral("Период"));
    EXPECT_EQ(table[1].Sync, QStringLiteral("совпадает"));
    EXPECT_EQ(table[1].IDBD, 43);
    // The missing period 42 is inserted under its source identifier and name.
    EXPECT_EQ(db.scalar(QStringLiteral(R"(select count(*) from "Periods" where "Ident"=42 and "Name"='Январь')")), 1);
    EXPECT_EQ(db.scalar(QStringLiteral(R"(select count(*) from "Periods")")), 2);
    EXPECT_EQ(all.Period(0)->Ident, 42);
}

TEST_F(ReferenceSync, LongNamesAreStoredCutAndFoundCutNextTime)
{
    // A 70-character name is stored cut to 60, and a 10-character short name is stored cut to 8.
    // The second comparison finds both as matches only if it compares the cut forms.
    const QString longName = QString(70, QChar(u'б'));
    const QString longShort = QStringLiteral("ДлинноеИмя");
    all.AddBalance({9, longName});
    all.AddStructure({9, longName, longShort});
    TACLineLoadInfo& line = Line(0, 9, 9);
    all.SilentMode = true;

    ASSERT_TRUE(SincrEquipment(RefData().SQLConnection, all));

    const TCompareTable table = CreateCompareTable(RefData().SQLConnection, all); // the second import of the same names
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].Name, longName.left(60));
    EXPECT_EQ(table[1].NameSh, longShort.left(8));
    EXPECT_EQ(table[0].Sync, QStringLiteral("совпадает"));
    EXPECT_EQ(table[1].Sync, QStringLiteral("совпадает"));

    SqlStatement& s = db.connection().execute(
        QStringLiteral(R"(select "Ident","Name","ShortName" from "Structures" where "Ident"=:p1)"), {table[1].IDBD});
    ASSERT_TRUE(s.next());
    EXPECT_EQ(IntValue(s.value(0)), 4) << "the next identifier after the seed structures 0 to 3";
    EXPECT_EQ(TextValue(s.value(1)), longName.left(60));
    EXPECT_EQ(TextValue(s.value(2)), longShort.left(8));
    // Finished before the connection runs the next query.
    s.finish();
    EXPECT_EQ(line.si.Structure.Ident, 4);
    EXPECT_EQ(line.si.onBalance.Ident, table[0].IDBD);
    SqlStatement& owners = db.connection().execute(
        QStringLiteral(R"(select count(*) from "Owners" where "Name"=:p1)"), {longName.left(60)});
    ASSERT_TRUE(owners.next());
    // The long balance name was stored once.
    EXPECT_EQ(IntValue(owners.value(0)), 1);
    owners.finish();
}

// An empty additional parameter on either side: NULL, '' and ' ' are the same.
class ReferenceSyncBlankAddStr : public ReferenceSync, public ::testing::WithParamInterface<std::pair<QVariant, QString>> {};

// The four parameter pairs are NULL against empty, empty against empty, blank against empty, and
// NULL against blank. Each pair must find the stored row and report the source text as in use.
TEST_P(ReferenceSyncBlankAddStr, FindsTheRowItWasStoredAs)
{
    Conductor stored;
    stored.addStr = GetParam().first;
    const int target = TargetConductor(stored);
    Conductor source;
    source.addStr = GetParam().second;
    TProvod& entry = SourceConductor(7, source);

    const TCompareTable table = CreateCompareTable(RefData().SQLConnection, all);

    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].Sync, QStringLiteral("совпадает"));
    EXPECT_EQ(table[0].IDBD, target);
    EXPECT_TRUE(AddStrInUse(RefData().SQLConnection, entry, source.addStr.toString()));
    EXPECT_FALSE(AddStrInUse(RefData().SQLConnection, entry, QStringLiteral("другой")));
}

INSTANTIATE_TEST_SUITE_P(Sides, ReferenceSyncBlankAddStr,
                         ::testing::Values(std::pair(QVariant(), QString()), std::pair(QVariant(QString()), QString()),
                                           std::pair(QVariant(QStringLiteral(" ")), QString()),
                                           std::pair(QVariant(), QStringLiteral(" "))),
                         [](const auto& info) { return std::to_string(info.index); });

// Every kind compared: a twin stored by the book's own storing is found as it stands; a change in one
// compared value leaves the key row ("существует"), except for reactors, whose key is all their data.
TEST_F(ReferenceSync, EveryKindFindsItsTwinAndNoticesAChange)
{
    TReference twins;
    QStringList errors;

    auto transform = [](TTransform& e) {
        e.Marka = QStringLiteral("ТМ"); e.Unom = 10; e.Snom = 400; e.Ukz = 4.5; e.Pxx = 0.95; e.Pkz = 5.5;
        e.Ixx = 2.1; e.Uhv = 10; e.Ulv = 0.4;
    };
    auto threeWinding = [](TThreeWindingFields& e) {
        e.Marka = QStringLiteral("ТДТН"); e.Unom = 110; e.Snom = 25000; e.UnomB = 115; e.UnomC = 38.5;
        e.UnomH = 11; e.Pxx = 28.5; e.Ixx = 0.7; e.PkzBC = 140; e.PkzBH = 140; e.PkzCH = 95; e.UkBC = 10.5;
        e.UkBH = 17.5; e.UkCH = 6.5; e.NumberOtpB = 9; e.DeltaUotpB = 1.78;
    };
    auto split = [](TTransformSS& e) {
        e.Marka = QStringLiteral("ТРДН"); e.Unom = 110; e.Snom = 25000; e.UkBH = 10.5; e.UkHH = 30; e.Pxx = 25;
        e.Pkz = 120; e.Ixx = 0.65; e.UnomB = 115; e.UnomH1 = 10.5; e.UnomH2 = 10.5;
    };
    auto device = [](TSwitchGR& e) {
        e.Marka = QStringLiteral("ВВ/TEL"); e.Unom = 10; e.sName = QStringLiteral("Выключатель"); e.Inom = 630;
        e.Ioff = 20;
    };
    auto reactor = [](TCurrentLimitReactorsRef& e) {
        e.Marka = QStringLiteral("РБ"); e.Unom = 10; e.Snom = QStringLiteral("630"); e.Inom = 630; e.Dp = 3.2;
        e.X = 0.25;
    };
    // Stores a twin, then adds the source entry (with source identifier `guid`).
    std::vector<int> stored;
    auto both = [&](auto& targetBook, auto& sourceBook, qint32 guid, auto fill) {
        auto* twin = targetBook.Add();
        fill(*twin);
        twin->Edited = true;
        twin->SaveBD(RefData().SQLConnection, errors);
        stored.push_back(twin->GUID());
        auto* entry = sourceBook.Add();
        fill(*entry);
        entry->SetGUID(guid);
        return entry;
    };
    TTransform* t2 = both(twins.Transforms(), all.Reference.Transforms(), 104, transform);
    TTransform3* t3 = both(twins.Transforms3(), all.Reference.Transforms3(), 106, threeWinding);
    TTransformSS* tss = both(twins.TransformsSS(), all.Reference.TransformsSS(), 105, split);
    // The autotransformer is filled with the three-winding fields, so its name matches the
    // three-winding one.
    TTransformA* ta = both(twins.TransformsA(), all.Reference.TransformsA(), 107, threeWinding);
    TSwitchGR* sw = both(twins.SwitchGRs(), all.Reference.SwitchGRs(), 102, device);
    TCurrentLimitReactorsRef* cr = both(twins.CurrentLimitReactorsRefs(), all.Reference.CurrentLimitReactorsRefs(), 114, reactor);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

    const TCompareTable same = CreateCompareTable(RefData().SQLConnection, all);
    // The table rows come in the order the entries were added, matching `stored`.
    const std::vector<qint32> kinds{4, 6, 5, 7, 2, 14};
    const QStringList names{QStringLiteral("ТМ-400(10кВ)"), QStringLiteral("ТДТН-25000(110кВ)"),
                            QStringLiteral("ТРДН-25000(110кВ)"), QStringLiteral("ТДТН-25000(110кВ)"),
                            QStringLiteral("ВВ/TEL(10кВ)"), QStringLiteral("РБ(10кВ)")};
    ASSERT_EQ(same.size(), kinds.size());
    for (size_t i = 0; i < same.size(); ++i) {
        EXPECT_EQ(same[i].TypeRef, kinds[i]);
        EXPECT_EQ(same[i].Name, names[qsizetype(i)]);
        EXPECT_EQ(same[i].Sync, QStringLiteral("совпадает")) << same[i].TypeRef;
        EXPECT_EQ(same[i].IDBD, stored[i]) << same[i].TypeRef;
    }

    // Each line changes one compared value of one kind.
    t2->Pkz = 6;
    t3->UkCH = 7;
    tss->Ixx = 0.7;
    ta->DeltaUotpB = 2;
    sw->Ioff = 25;
    cr->X = 0.3;
    const TCompareTable changed = CreateCompareTable(RefData().SQLConnection, all);
    ASSERT_EQ(changed.size(), kinds.size());
    // Every kind except the reactor keeps its key row and becomes "существует". The reactor, last,
    // has a key made of all its data, so it becomes "отсутствует" with IDBD -1.
    for (size_t i = 0; i + 1 < changed.size(); ++i) {
        EXPECT_EQ(changed[i].Sync, QStringLiteral("существует")) << changed[i].TypeRef;
        EXPECT_EQ(changed[i].IDBD, stored[i]) << changed[i].TypeRef;
    }
    EXPECT_EQ(changed.back().Sync, QStringLiteral("отсутствует"));
    EXPECT_EQ(changed.back().IDBD, -1);

    // The key with another parameter is free for every kind that has one.
    for (const TBaseElement* e : std::initializer_list<const TBaseElement*>{t2, t3, tss, ta, sw}) {
        EXPECT_TRUE(AddStrInUse(RefData().SQLConnection, *e, QString()));
        EXPECT_FALSE(AddStrInUse(RefData().SQLConnection, *e, QStringLiteral("другой")));
    }
}

} // namespace
