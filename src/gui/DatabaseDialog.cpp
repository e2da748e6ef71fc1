/*
 * Builds the database-choice dialog: an editable list filled with the recent entries, a browse
 * button, OK and Cancel. OK is enabled only while the edit text holds something other than blanks.
 * Pressing it hands the text to CheckDatabaseChoice, and only a usable choice is stored and closes
 * the dialog; otherwise the problem is shown and the text is selected for retyping.
 * RunDatabaseDialog runs the dialog modally and returns the stored choice, or an empty text on
 * cancel.
 */
#include "gui/DatabaseDialog.h"

#include "common/UserInteraction.h"
#include "database/DatabaseChoice.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDatabase::TfrmDatabase(const QStringList& recent, UserInteraction& interaction, QWidget* parent)
    : QDialog(parent), interaction_(interaction)
{
    setWindowTitle(QStringLiteral("База данных"));

    Label1 = new QLabel(QStringLiteral("&Файл базы данных или сервер (сервер:путь, сервер/порт:путь):"), this);
    ComboBoxDatabase = new QComboBox(this);
    ComboBoxDatabase->setEditable(true);
    // Typed text is never added to the list as a new entry.
    ComboBoxDatabase->setInsertPolicy(QComboBox::NoInsert);
    // Typing must give exactly what is typed: no completion from the list into the text.
    ComboBoxDatabase->setCompleter(nullptr);
    ComboBoxDatabase->setMinimumContentsLength(48);
    ComboBoxDatabase->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBoxDatabase->addItems(recent);
    // With recent entries the latest is shown; with none, index -1 leaves the edit empty, so OK
    // starts disabled.
    ComboBoxDatabase->setCurrentIndex(recent.isEmpty() ? -1 : 0);
    Label1->setBuddy(ComboBoxDatabase);
    ButtonBrowse = new QPushButton(QStringLiteral("Обзор..."), this);
    // Browse and Cancel never take the default role when they have focus, so Enter keeps going to
    // OK.
    ButtonBrowse->setAutoDefault(false);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    CancelButton->setAutoDefault(false);
    for (QPushButton* button : {OKButton, CancelButton})
        button->setMinimumWidth(88);

    auto* choice = new QHBoxLayout;
    choice->addWidget(ComboBoxDatabase, 1);
    choice->addWidget(ButtonBrowse);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(choice);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // For example "  " trims to empty and disables OK; it is called once below because
    // editTextChanged has not fired for the starting text.
    auto offerOk = [this](const QString& text) { OKButton->setEnabled(!text.trimmed().isEmpty()); };
    connect(ComboBoxDatabase, &QComboBox::editTextChanged, this, offerOk);
    offerOk(ComboBoxDatabase->currentText());
    connect(OKButton, &QPushButton::clicked, this, &TfrmDatabase::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonBrowse, &QPushButton::clicked, this, &TfrmDatabase::browse);
    ComboBoxDatabase->setFocus();
}

const QString& TfrmDatabase::FileFilter()
{
    static const QString filter = QStringLiteral("БД|*.gdb;*.fdb|Все файлы|*");
    return filter;
}

void TfrmDatabase::browse()
{
    // An empty result means the file dialog was cancelled, and the typed text is kept.
    const QString file = interaction_.askOpenFile(FileFilter(), QStringLiteral("fdb"));
    if (file.isEmpty())
        return;
    ComboBoxDatabase->setEditText(QDir::toNativeSeparators(file));
    ComboBoxDatabase->setFocus();
}

void TfrmDatabase::accept()
{
    const TDatabaseChoice choice = CheckDatabaseChoice(ComboBoxDatabase->currentText());
    if (!choice.usable()) {
        interaction_.showMessage(MessageKind::Warning, choice.problem, windowTitle());
        ComboBoxDatabase->setFocus();
        // Selecting the rejected text lets the next keystroke replace it.
        ComboBoxDatabase->lineEdit()->selectAll();
        return;
    }
    database_ = choice.database;
    QDialog::accept();
}

QString RunDatabaseDialog(const QStringList& recent, UserInteraction& interaction, QWidget* parent)
{
    TfrmDatabase dialog(recent, interaction, parent);
    // The stack dialog is gone on return, so the choice is copied out first.
    return dialog.exec() == QDialog::Accepted ? dialog.database() : QString();
}
