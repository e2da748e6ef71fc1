/*
 * Each test queues a callback on a zero-delay timer that runs inside the modal loop of
 * RunAddStrDialog. The callback finds the shown dialog, checks its fields, edits them and clicks
 * its buttons. The test then checks what RunAddStrDialog returned and what it wrote back into the
 * request.
 */
#include "gui/AddStrDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Returns the first visible TFrmAddStr among the top-level widgets, or null while none is shown;
// hidden dialogs are skipped.
TFrmAddStr* OpenDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<TFrmAddStr*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// "Добавление" is refused while the core refuses the text; the dialog stays open until a text it
// accepts, and hands back the text and the check box.
TEST(AddStrDialog, AddStaysRefusedUntilTheTextIsAccepted)
{
    QStringList asked;
    AddStrRequest request;
    request.description = QStringLiteral("АС-95(10кВ)");
    request.text = QStringLiteral("старый");
    request.applyToAll = false;
    request.acceptAdd = [&](const QString& text) {
        asked << text;
        return text != QStringLiteral("старый");
    };
    bool stayedOpen = false;
    // A zero-delay timer runs this only after RunAddStrDialog below has started its modal loop;
    // called directly, it would find no dialog.
    QTimer::singleShot(0, [&] {
        TFrmAddStr* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Дополнительный параметр"));
        EXPECT_EQ(dialog->Label1->text(), QStringLiteral("АС-95(10кВ)"));
        EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("старый"));
        EXPECT_TRUE(dialog->CheckBox1->isChecked()) << "the check box is ticked when the dialog opens";
        dialog->AddButton->click();
        // Read right after the refused click, since acceptAdd returns false for "старый".
        stayedOpen = dialog->isVisible();
        dialog->Edit1->setText(QStringLiteral("новый"));
        dialog->CheckBox1->setChecked(false);
        dialog->AddButton->click();
    });
    // True here means the dialog closed through "Добавление".
    EXPECT_TRUE(RunAddStrDialog(request, nullptr));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(asked, QStringList({QStringLiteral("старый"), QStringLiteral("новый")}));
    EXPECT_EQ(request.text, QStringLiteral("новый"));
    EXPECT_FALSE(request.applyToAll);
}

TEST(AddStrDialog, UpdateClosesWithTheEditedText)
{
    AddStrRequest request;
    request.text = QStringLiteral("a");
    // Fails the test if "Обновление" consults the core at all.
    request.acceptAdd = [](const QString&) {
        ADD_FAILURE() << "the update asks nothing";
        return true;
    };
    QTimer::singleShot(0, [] {
        TFrmAddStr* dialog = OpenDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->Edit1->setText(QStringLiteral("b"));
        dialog->UpdateButton->click();
    });
    EXPECT_FALSE(RunAddStrDialog(request, nullptr));
    EXPECT_EQ(request.text, QStringLiteral("b"));
    // True although never set here, because the check box is ticked on opening and left so.
    EXPECT_TRUE(request.applyToAll);
}

} // namespace
