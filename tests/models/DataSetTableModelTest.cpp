// The table model of the grids over a client data set in memory: columns and their texts, check boxes
// of Boolean fields with the undetermined state of a null, edits made as a grid makes them, and the
// model following every change of the data set (rows added, removed, moved by the index, values posted,
// fields changed, the data set gone), checked by QAbstractItemModelTester throughout.
#include "models/DataSetTableModel.h"

#include "ModelTestSupport.h"
#include "common/DecimalSeparator.h"
#include "support/ScriptedInteraction.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Gives midnight of the given day in one fixed month, so ordering by Taken follows the day number.
QDateTime Day(int day) { return QDateTime(QDate(2023, 1, day), QTime(0, 0)); }

// Readings taken on days, newest first: "Chosen" (a flag), "Name", "Taken", "Amount" (two decimals
// shown), "Kind" (shown through its own text), "Note" (not shown).
struct Readings {
    TField chosen{QStringLiteral("Chosen"), TFieldType::Boolean};
    TField name{QStringLiteral("Name"), TFieldType::String, 20};
    TField taken{QStringLiteral("Taken"), TFieldType::DateTime};
    TField amount{QStringLiteral("Amount"), TFieldType::Decimal, 2, 9};
    TField kind{QStringLiteral("Kind"), TFieldType::Integer};
    TField note{QStringLiteral("Note"), TFieldType::String, 10};
    TClientDataSet ds;

    Readings()
    {
        chosen.DisplayLabel = QStringLiteral("Выбран");
        taken.DisplayLabel = QStringLiteral("Дата");
        amount.DisplayFormat = QStringLiteral("0.00");
        // The text shown replaces the field's own: a null gives an empty text, otherwise the
        // number follows "вид", so a Kind of 3 reads "вид 3".
        kind.OnGetText = [](TField& field, QString& text) {
            text = field.IsNull() ? QString() : QStringLiteral("вид %1").arg(field.AsInteger());
        };
        // Hidden, so the model shows five columns from the six fields.
        note.Visible = false;
        for (TField* field : {&chosen, &name, &taken, &amount, &kind, &note})
            field->SetDataSet(&ds);
        // The tests expect rows in this index's order, newest Taken first, with Name as the second
        // key.
        ds.IndexDefs.push_back({QStringLiteral("ByTaken"), QStringLiteral("Taken;Name"), QStringLiteral("Taken")});
        ds.SetIndexName(QStringLiteral("ByTaken"));
        ds.CreateDataSet();
    }

    // Appends and posts one row. A nullopt leaves Chosen unset, so it stays null, which the model
    // shows as a partially checked box.
    void Add(std::optional<bool> isChosen, const QString& text, int day, double value = 1, int kindOf = 1)
    {
        ds.Append();
        if (isChosen)
            chosen.SetValue(*isChosen);
        name.SetValue(text);
        taken.SetValue(Day(day));
        amount.SetValue(value);
        kind.SetValue(kindOf);
        ds.Post();
    }
};

QStringList Column(const QAbstractItemModel& model, int column, int role = Qt::DisplayRole)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data(role).toString();
    return texts;
}

// Numbers written with a point, as the process writes them.
QStringList Decimals(std::initializer_list<const char*> texts)
{
    // Expected texts are written with a point and converted to the process's separator, so the
    // checks hold under any locale.
    QStringList list;
    for (const char* text : texts)
        list << QString::fromLatin1(text).replace(QLatin1Char('.'), DecimalSeparator());
    return list;
}

// The Name column is found by field name because column positions depend on which fields are
// visible or chosen.
QStringList Names(const TDataSetTableModel& model) { return Column(model, model.ColumnOf(QStringLiteral("Name"))); }

TEST(DataSetTableModel, ShowsTheVisibleFieldsWithTheirTextsAndFlagsAsThreeStateCheckBoxes)
{
    Readings r;
    // The rows are added out of order (days 5, 20 and 1) so the index has to reorder them. First
    // then leaves the cursor on the first record, and the test checks that drawing does not move
    // it.
    r.Add(true, QStringLiteral("январь"), 5, 2.5, 3);
    r.Add(std::nullopt, QStringLiteral("смешанный"), 20, 10);
    r.Add(false, QStringLiteral("старый"), 1, 0.126);
    r.ds.First();
    TDataSetTableModel model(r.ds);
    ModelTesterComplaints complaints;
    auto tester = TestModel(&model);

    // There are six fields, and Note is hidden, so five columns remain.
    ASSERT_EQ(model.columnCount(), 5) << "the hidden field is no column";
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c)
        titles << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, QStringList({QStringLiteral("Выбран"), QStringLiteral("Name"), QStringLiteral("Дата"),
                                   QStringLiteral("Amount"), QStringLiteral("Kind")}));

    // Newest first, as the index orders them; texts as the fields give them.
    EXPECT_EQ(Names(model), QStringList({QStringLiteral("смешанный"), QStringLiteral("январь"), QStringLiteral("старый")}));
    EXPECT_EQ(Column(model, 2), QStringList({QStringLiteral("20.01.2023"), QStringLiteral("05.01.2023"),
                                             QStringLiteral("01.01.2023")}));
    // DisplayFormat "0.00" gives two decimals: 10 shows "10.00", 2.5 shows "2.50" and 0.126 rounds
    // to "0.13".
    EXPECT_EQ(Column(model, 3), Decimals({"10.00", "2.50", "0.13"}));
    EXPECT_EQ(Column(model, 4), QStringList({QStringLiteral("вид 1"), QStringLiteral("вид 3"), QStringLiteral("вид 1")}));
    // Row 1 holds 2.5. Its edit text is the plain value "2.5", not the formatted "2.50".
    EXPECT_EQ(Column(model, 3, Qt::EditRole)[1], Decimals({"2.5"})[0]) << "edited as the plain value";
    EXPECT_EQ(Column(model, 1, Qt::ToolTipRole), Names(model)) << "a text cut off by its column is read from the tip";

    // The states follow the display order: смешанный was added without a flag (partially checked),
    // январь with true, старый with false.
    const Qt::CheckState expected[] = {Qt::PartiallyChecked, Qt::Checked, Qt::Unchecked};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QModelIndex flag = model.index(row, 0);
        EXPECT_EQ(flag.data(Qt::CheckStateRole).value<Qt::CheckState>(), expected[row]);
        EXPECT_FALSE(flag.data(Qt::DisplayRole).isValid()) << "a check box shows no text";
        EXPECT_FALSE(flag.data(Qt::ToolTipRole).isValid()) << "nor a tip";
        EXPECT_FALSE(model.index(row, 1).data(Qt::CheckStateRole).isValid());
    }
    EXPECT_EQ(r.ds.RecNo(), 1) << "drawing the rows leaves the cursor where it was";
    EXPECT_TRUE(complaints.List().isEmpty()) << complaints.List().join(QLatin1Char('\n')).toStdString();
}

// Which cells a person may change: flags become check boxes, other fields editors; never a read-only
// field or column, nor a closed data set.
TEST(DataSetTableModel, CellsAreEditableWhereNeitherFieldNorColumnIsReadOnly)
{
    struct Case {
        const char* label;
        const char* field;
        bool fieldReadOnly;
        bool columnReadOnly;
        Qt::ItemFlags expected;
    };
    // Every cell has these flags; an editable cell adds exactly one more, a check box or an
    // editor.
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const Case cases[] = {
        {"flag", "Chosen", false, false, base | Qt::ItemIsUserCheckable},
        {"flag of a read-only field", "Chosen", true, false, base},
        {"flag in a read-only column", "Chosen", false, true, base},
        {"text", "Name", false, false, base | Qt::ItemIsEditable},
        {"text of a read-only field", "Name", true, false, base},
        {"date in a read-only column", "Taken", false, true, base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh set of readings for each case, so a read-only setting cannot carry over to the
        // next case.
        Readings r;
        r.Add(true, QStringLiteral("a"), 1);
        r.ds.FieldByName(QString::fromUtf8(c.field)).ReadOnly = c.fieldReadOnly;
        TDataSetTableModel model(r.ds);
        // SetColumns replaces the default columns with a single one: its field, its title and
        // whether the column is read-only. The header check confirms that column 0 is now that
        // field.
        model.SetColumns({{QString::fromUtf8(c.field), QStringLiteral("Заголовок"), c.columnReadOnly}});
        EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Заголовок"));
        EXPECT_EQ(model.flags(model.index(0, 0)), c.expected);
        // setData succeeds exactly when the cell is checkable or editable. The text "1" is offered
        // the same way to every case.
        EXPECT_EQ(model.setData(model.index(0, 0), QStringLiteral("1"), Qt::EditRole),
                  bool(c.expected & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)));
    }
}

TEST(DataSetTableModel, ACheckBoxClickEditsTheRowAsAGridDoesAndPosts)
{
    Readings r;
    r.Add(std::nullopt, QStringLiteral("смешанный"), 3);
    r.Add(true, QStringLiteral("выбранный"), 2);
    r.Add(false, QStringLiteral("первый"), 1);
    int edits = 0;
    // Counts each edit and writes Note, so a changed Note after each click shows the model went
    // through the data set's Edit, not straight to the field.
    r.ds.AfterEdit = [&](TClientDataSet& ds) {
        ++edits;
        ds.FieldByName(QStringLiteral("Note")).SetValue(QStringLiteral("изменён"));
    };
    r.ds.First();
    TDataSetTableModel model(r.ds);
    ModelTesterComplaints complaints;
    auto tester = TestModel(&model);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // An undetermined row checked, a checked row cleared, and one made undetermined again.
    const std::pair<int, Qt::CheckState> clicks[] = {{0, Qt::Checked}, {1, Qt::Unchecked}, {2, Qt::PartiallyChecked}};
    for (const auto& [row, state] : clicks) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(model.setData(model.index(row, 0), state, Qt::CheckStateRole));
        EXPECT_EQ(model.index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), state);
        EXPECT_EQ(r.ds.GetState(), TClientDataSet::State::Browse) << "posted";
        // RecNo counts from 1, so model row 0 is record 1.
        EXPECT_EQ(r.ds.RecNo(), row + 1) << "the data set moved to the row edited";
        EXPECT_EQ(r.note.AsString(), QStringLiteral("изменён")) << "the data set's after-edit handler ran";
    }
    EXPECT_EQ(edits, 3);
    // FieldByName reads the current record, which the last click left on model row 2. This
    // therefore checks that PartiallyChecked stored a null.
    EXPECT_TRUE(r.ds.FieldByName(QStringLiteral("Chosen")).IsNull());
    // At least one notice per click; extra notices are allowed.
    EXPECT_GE(changed.count(), 3);
    EXPECT_TRUE(complaints.List().isEmpty()) << complaints.List().join(QLatin1Char('\n')).toStdString();
}

TEST(DataSetTableModel, AValueTheFieldRefusesIsToldToTheUserAndLeavesTheRow)
{
    // Collects the messages meant for the user instead of showing them, so the test can read them.
    ScriptedInteraction ui;
    Readings r;
    r.Add(true, QStringLiteral("a"), 1, 4);
    TDataSetTableModel model(r.ds);
    const int amount = model.ColumnOf(QStringLiteral("Amount"));

    // "четыре" is no number. setData returns false, one error naming the text is recorded, the
    // data set is back in Browse, and the value 4 is kept.
    EXPECT_FALSE(model.setData(model.index(0, amount), QStringLiteral("четыре"), Qt::EditRole));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("четыре"))) << ui.messages[0].text.toStdString();
    EXPECT_EQ(r.ds.GetState(), TClientDataSet::State::Browse);
    EXPECT_DOUBLE_EQ(r.amount.AsFloat(), 4.0);

    // A blank text is accepted, empties the number and adds no message.
    EXPECT_TRUE(model.setData(model.index(0, amount), QStringLiteral(" "), Qt::EditRole));
    EXPECT_TRUE(r.amount.IsNull()) << "an emptied number holds nothing";
    EXPECT_EQ(ui.messages.size(), 1u);
}

// Rows added, moved by a new key, filtered, deleted and emptied reach the views as insertions, moves and
// removals at the right rows; a persistent index stays on its row.
TEST(DataSetTableModel, FollowsTheDataSetsRowsInTheOrderOfItsIndex)
{
    Readings r;
    // Days 10, 20 and 30 are shown as д30 д20 д10.
    for (int day : {10, 20, 30})
        r.Add(false, QStringLiteral("д%1").arg(day), day);
    TDataSetTableModel model(r.ds);
    ModelTesterComplaints complaints;
    auto tester = TestModel(&model);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    const auto names = [&] { return Names(model).join(QLatin1Char(' ')); };

    // д25 falls between д30 and д20. The second argument of rowsInserted is the first row
    // inserted, here 1.
    r.Add(true, QStringLiteral("д25"), 25);
    EXPECT_EQ(names(), QStringLiteral("д30 д25 д20 д10"));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1) << "inserted where the index puts it";

    // Row 3, column 1 is д10's name cell before the move.
    QPersistentModelIndex oldest(model.index(3, 1));
    ASSERT_TRUE(r.ds.Locate(QStringLiteral("Name"), {QStringLiteral("д10")}));
    r.ds.Edit();
    // Day 31 makes д10 the newest, so it moves to the top. The move reaches the views as one
    // layoutChanged, and the persistent index follows it.
    r.taken.SetValue(Day(31));
    r.ds.Post();
    EXPECT_EQ(names(), QStringLiteral("д10 д30 д25 д20"));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(oldest.row(), 0) << "the persistent index moved with its row";
    EXPECT_EQ(oldest.data().toString(), QStringLiteral("д10"));

    // The filter hides д25 and turning it off brings the row back; only the names are checked
    // here, not the notices.
    r.ds.SetFilter(QStringLiteral("Name <> 'д25'"));
    r.ds.SetFiltered(true);
    EXPECT_EQ(names(), QStringLiteral("д10 д30 д20"));
    r.ds.SetFiltered(false);
    EXPECT_EQ(names(), QStringLiteral("д10 д30 д25 д20"));

    ASSERT_TRUE(r.ds.Locate(QStringLiteral("Name"), {QStringLiteral("д30")}));
    r.ds.Delete();
    EXPECT_EQ(names(), QStringLiteral("д10 д25 д20"));

    // Emptying drops the three remaining rows. Together with the earlier filtering and the Delete,
    // they arrive as rowsRemoved and never as a reset.
    r.ds.EmptyDataSet();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(reset.count(), 0) << "rows come and go without resetting the model";
    EXPECT_GE(removed.count(), 3);
    EXPECT_TRUE(complaints.List().isEmpty()) << complaints.List().join(QLatin1Char('\n')).toStdString();
}

TEST(DataSetTableModel, ChangesUnderDisabledControlsReachTheViewsOnceAtTheEnd)
{
    Readings r;
    for (int day = 1; day <= 4; ++day)
        r.Add(false, QStringLiteral("д%1").arg(day), day);
    TDataSetTableModel model(r.ds);
    ModelTesterComplaints complaints;
    auto tester = TestModel(&model);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // While controls are disabled the model sends no notices, but data() still reads the data
    // set's current values.
    r.ds.DisableControls();
    for (r.ds.First(); !r.ds.Eof(); r.ds.Next()) {
        r.ds.Edit();
        r.chosen.SetValue(true);
        r.ds.Post();
    }
    EXPECT_EQ(changed.count(), 0) << "nothing reaches the views while the controls sleep";
    // A check state read as text is its enum's number, so every row reads as
    // QString::number(Qt::Checked).
    EXPECT_EQ(Column(model, 0, Qt::CheckStateRole), QStringList(4, QString::number(Qt::Checked)))
        << "what a view draws meanwhile is the data set's current state";
    r.ds.EnableControls();
    // Enabling the controls sends one dataChanged spanning every row and column, from (0, 0) to
    // (3, 4).
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(3, model.columnCount() - 1));
    EXPECT_TRUE(complaints.List().isEmpty()) << complaints.List().join(QLatin1Char('\n')).toStdString();
}

TEST(DataSetTableModel, AChangeOfTheFieldsOrTheDataSetGoingResetsTheModel)
{
    // Held through a pointer so the data set can be destroyed while the model still lives.
    auto r = std::make_unique<Readings>();
    r->Add(true, QStringLiteral("a"), 1);
    TDataSetTableModel model(r->ds);
    ModelTesterComplaints complaints;
    auto tester = TestModel(&model);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // Closing the data set leaves the model with no rows.
    r->ds.Close();
    EXPECT_EQ(model.rowCount(), 0);
    TField extra(QStringLiteral("Extra"), TFieldType::Integer);
    extra.SetDataSet(&r->ds);
    // The new field joins the five visible ones as a sixth column, titled with its name.
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("Extra"));
    EXPECT_GE(reset.count(), 1);
    r->ds.CreateDataSet();
    r->Add(false, QStringLiteral("b"), 2);
    // Only "b" is shown, because closing the data set dropped "a".
    EXPECT_EQ(Names(model), QStringList({QStringLiteral("b")}));

    // Destroying the readings destroys the data set. The model then holds no data set and shows no
    // rows or columns.
    r.reset();
    EXPECT_EQ(model.DataSet(), nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_TRUE(complaints.List().isEmpty()) << complaints.List().join(QLatin1Char('\n')).toStdString();
}

} // namespace
