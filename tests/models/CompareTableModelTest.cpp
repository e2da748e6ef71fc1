// The grid model of the comparison window: its four columns and their texts, nothing editable, and the
// action menu's choice taking effect only on rows whose status is "существует"; checked by
// QAbstractItemModelTester throughout.
#include "models/CompareTableModel.h"

#include "ModelTestSupport.h"
#include "support/CompareRows.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A balance the target has, a conductor it has with other data, a transformer it lacks.
TCompareTable ThreeStatuses()
{
    // Rows 0, 1 and 2 have the statuses same, exists and missing. Later checks expect row 0's
    // SyncID to be 1, row 2's SyncID -1 and row 1's IDBD 12, which match the sixth and seventh
    // arguments.
    return {CompareRow(kTypeRefBalance, QStringLiteral("Баланс"), QStringLiteral("Сетевая компания"), kSyncSame, kActionNone, 1, 4),
            CompareRow(1, QStringLiteral("провод или кабель"), QStringLiteral("АС-95(10кВ)"), kSyncExists, kActionAdd, -1, 12),
            CompareRow(4, QStringLiteral("двухобмоточный трансформатор"), QStringLiteral("ТМ-400/10"), kSyncMissing, kActionAdd, -1, -1)};
}

// Collects the display text of one column from top to bottom, so a whole column is checked in one
// expectation.
QStringList Column(const QAbstractItemModel& model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

TEST(CompareTableModel, ShowsKindItemStatusAndActionAndEditsNothing)
{
    TCompareTable table = ThreeStatuses();
    // The model writes into this same table: the later checks read table directly after calling
    // the model.
    TCompareTableModel model(table);
    ModelTesterComplaints complaints;
    // The tester's complaints are gathered while it watches the model and are checked at the end
    // of the test.
    auto tester = TestModel(&model);

    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 4);
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, QStringList({QStringLiteral("ТИП"), QStringLiteral("XML"), QStringLiteral("БД"), QStringLiteral("Действие")}));

    EXPECT_EQ(Column(model, 0), QStringList({QStringLiteral("Баланс"), QStringLiteral("провод или кабель"),
                                             QStringLiteral("двухобмоточный трансформатор")}));
    EXPECT_EQ(Column(model, 1), QStringList({QStringLiteral("Сетевая компания"), QStringLiteral("АС-95(10кВ)"), QStringLiteral("ТМ-400/10")}));
    // The third column, titled "БД", shows the status text of each row and not the item found in
    // the target.
    EXPECT_EQ(Column(model, 2), QStringList({QStringLiteral("совпадает"), QStringLiteral("существует"), QStringLiteral("отсутствует")}));
    EXPECT_EQ(Column(model, 3), QStringList({QStringLiteral("нет"), QStringLiteral("добавление"), QStringLiteral("добавление")}));

    // This snapshot proves that the refused setData calls below changed neither field an action
    // choice writes.
    const TCompareTable before = table;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            SCOPED_TRACE(testing::Message() << row << ',' << column);
            const QModelIndex cell = model.index(row, column);
            EXPECT_FALSE(model.flags(cell).testFlag(Qt::ItemIsEditable));
            EXPECT_TRUE(model.flags(cell).testFlag(Qt::ItemIsSelectable));
            EXPECT_FALSE(model.setData(cell, QStringLiteral("обновление")));
            // Only row 1, the one whose status is "существует", reports a choosable action, and it
            // does so in every column.
            EXPECT_EQ(cell.data(TCompareTableModel::ActionChoosableRole).toBool(), row == 1);
        }
    }
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].Sync2, before[i].Sync2);
        EXPECT_EQ(table[i].SyncID, before[i].SyncID);
    }
    EXPECT_TRUE(complaints.List().isEmpty()) << complaints.List().join(QLatin1Char('\n')).toStdString();
}

TEST(CompareTableModel, TheActionChangesOnlyARowThatExistsAndTellsTheViews)
{
    TCompareTable table = ThreeStatuses();
    TCompareTableModel model(table);
    ModelTesterComplaints complaints;
    auto tester = TestModel(&model);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // Refused: a row that the target has as it stands, one it lacks, and rows that are not there.
    struct Refusal {
        int row;
        TSyncAction action;
    };
    // Row 0 has status same, row 2 has status missing, and -1 and 3 lie outside the three rows;
    // every one of them must be refused.
    for (const Refusal& r : {Refusal{0, TSyncAction::Update}, Refusal{0, TSyncAction::Add}, Refusal{2, TSyncAction::Update},
                             Refusal{-1, TSyncAction::Update}, Refusal{3, TSyncAction::Update}}) {
        SCOPED_TRACE(r.row);
        EXPECT_FALSE(model.CanChooseAction(r.row));
        EXPECT_FALSE(model.ChooseAction(r.row, r.action));
    }
    // A refused choice must not notify the views, so no dataChanged may have been emitted.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(table[0].Sync2, kActionNone);
    EXPECT_EQ(table[0].SyncID, 1);
    EXPECT_EQ(table[2].Sync2, kActionAdd);
    EXPECT_EQ(table[2].SyncID, -1);

    ASSERT_TRUE(model.CanChooseAction(1));
    // Choosing Update on the existing row sets Sync2 to "обновление" and SyncID to 0.
    ASSERT_TRUE(model.ChooseAction(1, TSyncAction::Update));
    EXPECT_EQ(table[1].Sync2, QStringLiteral("обновление"));
    EXPECT_EQ(table[1].SyncID, 0);
    EXPECT_EQ(model.index(1, TCompareTableModel::ColAction).data().toString(), QStringLiteral("обновление"));
    // Exactly one dataChanged is emitted, and it covers only the action cell of the row that
    // changed.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), model.index(1, TCompareTableModel::ColAction));
    EXPECT_EQ(changed[0][1].value<QModelIndex>(), model.index(1, TCompareTableModel::ColAction));

    // Choosing Add again puts back SyncID -1, the value the missing row carries, while the status
    // and the target row found stay untouched.
    ASSERT_TRUE(model.ChooseAction(1, TSyncAction::Add));
    EXPECT_EQ(table[1].Sync2, QStringLiteral("добавление"));
    EXPECT_EQ(table[1].SyncID, -1);
    EXPECT_EQ(table[1].IDBD, 12) << "the target row found stays";
    EXPECT_EQ(table[1].Sync, kSyncExists);
    EXPECT_TRUE(complaints.List().isEmpty()) << complaints.List().join(QLatin1Char('\n')).toStdString();
}

} // namespace
