// The dialog "База данных" driven as a person drives it: typing a server string, picking a database
// used before, browsing for a file, cancelling, and a local path where no file is.
#include "gui/DatabaseDialog.h"
#include "gui/GuiInteraction.h"
#include "support/ScriptedInteraction.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Returns the first top-level widget of the given class that is visible, or null; a hidden widget
// of that class is passed over. The tests call it from zero-delay timers, which fire only once an
// event loop runs, such as the modal loop of the window they look for.
template <class Window>
Window* Shown()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

// Runs `act` on the dialog once it shows.
void WhenShown(std::function<void(TfrmDatabase&)> act)
{
    // The lambda keeps its own copy of act because WhenShown returns at once and the timer fires
    // later, once the dialog's modal loop turns; so WhenShown must be called before the call that
    // opens the dialog, or the timer would find nothing shown.
    QTimer::singleShot(0, [act] {
        TfrmDatabase* dialog = Shown<TfrmDatabase>();
        // A failed ASSERT returns from this lambda only, not from the test body, so act is not
        // run.
        ASSERT_NE(dialog, nullptr) << "the dialog is open";
        act(*dialog);
        // When act leaves the dialog open, the failure is recorded and the dialog is rejected, so
        // the modal call returns and the test ends instead of hanging.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog is still open";
            dialog->reject();
        }
    });
}

// Replaces the text of the list's entry by typing.
void Type(TfrmDatabase& dialog, const QString& text)
{
    // Ctrl+A selects all of the entry's text and Backspace erases it, so the new text replaces the
    // old instead of being appended; typing key by key lets the dialog react to each change as it
    // would to a person.
    QLineEdit* edit = dialog.ComboBoxDatabase->lineEdit();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Each test gets a fresh temporary folder, removed with the fixture, for the files it needs, and a
// fresh ScriptedInteraction that records the messages and file dialogs asked for and hands out the
// scripted file answers.
struct DatabaseDialog : ::testing::Test {
    QTemporaryDir folder;
    ScriptedInteraction ui;

    // Creates an empty file with the given name in the folder and returns its full path; the QFile
    // closes when it leaves scope. EXPECT is used because ASSERT needs a void function, so a
    // failed open is recorded and the path is still returned.
    QString File(const char* name)
    {
        const QString path = QDir(folder.path()).filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
};

TEST_F(DatabaseDialog, ATypedServerStringIsTakenAsItIsOkOnlyWhileSomethingIsTyped)
{
    const QStringList recent{File("new.fdb"), File("old.gdb")};
    // Starts true so that the final check also fails when the lambda never got as far as reading
    // the button.
    bool blankOffered = true;
    WhenShown([&](TfrmDatabase& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("База данных"));
        EXPECT_EQ(dialog.ButtonBrowse->text(), QStringLiteral("Обзор..."));
        EXPECT_EQ(dialog.ComboBoxDatabase->count(), 2);
        EXPECT_EQ(dialog.ComboBoxDatabase->itemText(0), recent[0]) << "the latest first";
        EXPECT_EQ(dialog.ComboBoxDatabase->currentText(), recent[0]);
        EXPECT_TRUE(dialog.OKButton->isEnabled());
        Type(dialog, QStringLiteral("   "));
        blankOffered = dialog.OKButton->isEnabled();
        // The surrounding spaces are dropped, as the result expected below is the same text
        // trimmed; since it names a server, no file check is made and no message appears.
        Type(dialog, QStringLiteral("  srv/3051:C:\\db\\net.gdb "));
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(RunDatabaseDialog(recent, ui, nullptr), QStringLiteral("srv/3051:C:\\db\\net.gdb"));
    EXPECT_FALSE(blankOffered) << "OK is not offered for blanks";
    EXPECT_TRUE(ui.messages.empty()) << "a server's files are not looked for here";
}

TEST_F(DatabaseDialog, ADatabaseUsedBeforeIsPickedFromTheList)
{
    const QStringList recent{File("new.fdb"), File("old.gdb"), QStringLiteral("localhost:/var/db/net.fdb")};
    WhenShown([&](TfrmDatabase& dialog) {
        QComboBox* list = dialog.ComboBoxDatabase;
        // The entry is editable, so a click in its text would only place the cursor; a click near
        // the right edge, at half the height, falls on the arrow and opens the popup.
        QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(list->width() - 8, list->height() / 2));
        QAbstractItemView* view = list->view();
        ASSERT_TRUE(view->isVisible()) << "the list drops down";
        // The list ignores a click that comes as fast as a double click after it dropped down.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        // Row 1 holds recent[1], since the list keeps the order it was given.
        const QModelIndex old = view->model()->index(1, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(old).center());
        EXPECT_EQ(list->currentText(), recent[1]);
        // Return in the list accepts the dialog with the text now shown.
        QTest::keyClick(list, Qt::Key_Return);
    });
    EXPECT_EQ(RunDatabaseDialog(recent, ui, nullptr), recent[1]);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DatabaseDialog, CancelChoosesNothing)
{
    WhenShown([](TfrmDatabase& dialog) {
        Type(dialog, QStringLiteral("localhost:/var/db/net.fdb"));
        QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
    });
    EXPECT_EQ(RunDatabaseDialog({}, ui, nullptr), QString());
    WhenShown([](TfrmDatabase& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(RunDatabaseDialog({QStringLiteral("localhost:/var/db/net.fdb")}, ui, nullptr), QString());
}

TEST_F(DatabaseDialog, WithoutRecentDatabasesNothingIsOfferedUntilTyped)
{
    WhenShown([](TfrmDatabase& dialog) {
        EXPECT_EQ(dialog.ComboBoxDatabase->currentText(), QString());
        EXPECT_FALSE(dialog.OKButton->isEnabled());
        // The button is disabled, so the click does nothing and the dialog stays open; Cancel then
        // closes it so WhenShown records no failure.
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
    });
    EXPECT_EQ(RunDatabaseDialog({}, ui, nullptr), QString());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DatabaseDialog, ALocalPathWhereNoFileIsIsRefusedAndTheDialogStays)
{
    const QString missing = QDir(folder.path()).filePath(QStringLiteral("missing.fdb"));
    const QString existing = File("net.fdb");
    bool stayed = false;
    WhenShown([&](TfrmDatabase& dialog) {
        // Three tries in one showing: a missing file by Return, the folder itself by OK, then an
        // existing file by OK. The && keeps stayed true only if the dialog stayed open after both
        // refusals.
        Type(dialog, missing);
        QTest::keyClick(dialog.ComboBoxDatabase->lineEdit(), Qt::Key_Return);
        stayed = dialog.isVisible();
        Type(dialog, folder.path());
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
        stayed = stayed && dialog.isVisible();
        Type(dialog, existing);
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(RunDatabaseDialog({}, ui, nullptr), existing);
    EXPECT_TRUE(stayed);
    // One message per refusal; the second is checked only for the word папка, its full wording is
    // not pinned here.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Файл базы данных «%1» не найден.").arg(missing));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("База данных"));
    EXPECT_TRUE(ui.messages[1].text.contains(QStringLiteral("папка"))) << ui.messages[1].text.toStdString();
}

TEST_F(DatabaseDialog, BrowsingPutsThePickedFileIntoTheListAndCancellingTheFileDialogKeepsTheText)
{
    const QString picked = File("picked.fdb");
    // Answers are taken in order: the empty first one is a cancelled file dialog and must leave
    // the typed text alone, the second picks the file.
    ui.fileAnswers = {QString(), picked};
    WhenShown([&](TfrmDatabase& dialog) {
        Type(dialog, QStringLiteral("typed:/db.fdb"));
        QTest::mouseClick(dialog.ButtonBrowse, Qt::LeftButton);
        EXPECT_EQ(dialog.ComboBoxDatabase->currentText(), QStringLiteral("typed:/db.fdb"));
        QTest::mouseClick(dialog.ButtonBrowse, Qt::LeftButton);
        EXPECT_EQ(dialog.ComboBoxDatabase->currentText(), QDir::toNativeSeparators(picked));
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(RunDatabaseDialog({}, ui, nullptr), QDir::toNativeSeparators(picked));
    ASSERT_EQ(ui.fileDialogs.size(), 2u);
    EXPECT_FALSE(ui.fileDialogs[0].save);
    // The filter is passed as pairs of name and patterns split by '|'; the desktop test below sees
    // the same choice as Qt name filters.
    EXPECT_EQ(ui.fileDialogs[0].filter, QStringLiteral("БД|*.gdb;*.fdb|Все файлы|*"));
}

// The desktop interaction: the dialog over the main window, its file dialog with both kinds of
// database file and every file, and the path pasted into the file dialog.
TEST_F(DatabaseDialog, TheDesktopInteractionBrowsesWithTheFileDialog)
{
    const QString picked = File("net.gdb");
    QWidget mainWindow;
    mainWindow.show();
    GuiInteraction desktop(&mainWindow);
    QStringList filters;
    WhenShown([&](TfrmDatabase& dialog) {
        // Set from inside the dialog's lambda, this timer fires once the file dialog opened by the
        // Browse click runs its own loop; the Browse click below returns only after that dialog is
        // answered.
        QTimer::singleShot(0, [&] {
            QFileDialog* files = Shown<QFileDialog>();
            ASSERT_NE(files, nullptr);
            filters = files->nameFilters();
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* buttons = files->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            // Without these children the file dialog is rejected, so the Browse click returns and
            // the test reports the failure instead of waiting.
            if (!name || !buttons) {
                ADD_FAILURE() << "no file name or buttons in the file dialog";
                files->reject();
                return;
            }
            // The path pasted into the name, then "Open".
            name->setText(picked);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
        });
        QTest::mouseClick(dialog.ButtonBrowse, Qt::LeftButton);
        QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(desktop.askDatabase({}), picked);
    EXPECT_EQ(filters, QStringList({QStringLiteral("БД (*.gdb *.fdb)"), QStringLiteral("Все файлы (*)")}));
}

TEST(AskYesNo, TheDesktopQuestionAnswersYesOrNoUnderTheProgramsCaption)
{
    GuiInteraction desktop;
    struct Case {
        QString caption;
        std::function<void(QMessageBox&)> answer;
        bool expected;
    };
    const Case cases[] = {
        {QString(), [](QMessageBox& box) { QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton); }, true},
        {QStringLiteral("Импорт"), [](QMessageBox& box) { QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton); }, false},
        {QString(), [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
    };
    for (const Case& c : cases) {
        QString title, text, yes, no;
        // The lambda captures the loop's locals by reference; this holds because it fires during
        // askYesNo, while the same iteration is still running.
        QTimer::singleShot(0, [&] {
            QMessageBox* box = Shown<QMessageBox>();
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            yes = box->button(QMessageBox::Yes)->text();
            no = box->button(QMessageBox::No)->text();
            c.answer(*box);
        });
        EXPECT_EQ(desktop.askYesNo(QStringLiteral("Продолжить?"), c.caption), c.expected);
        EXPECT_EQ(title, c.caption.isEmpty() ? QStringLiteral("MOX 3") : c.caption);
        EXPECT_EQ(text, QStringLiteral("Продолжить?"));
        EXPECT_EQ(yes, QStringLiteral("Да"));
        EXPECT_EQ(no, QStringLiteral("Нет"));
    }
}

} // namespace
