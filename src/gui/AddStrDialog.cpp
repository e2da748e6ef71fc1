/*
 * Asks the user for a new additional-parameter text for an entry that already exists. "Добавление"
 * closes the dialog as accepted only when the request's acceptAdd check, if one is set, approves
 * the edited text, while "Обновление" rejects it. RunAddStrDialog runs the dialog modally and
 * copies the edited text and the check box back into the request whatever the outcome.
 */
#include "gui/AddStrDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmAddStr::TFrmAddStr(AddStrRequest& request, QWidget* parent) : QDialog(parent), request_(request)
{
    setWindowTitle(QStringLiteral("Дополнительный параметр"));
    auto* notice = new QLabel(
        QStringLiteral("Данный элемент существует. Для добавления элемента необходимо изменить дополнительный параметр.  "),
        this);
    QFont bold = notice->font();
    bold.setBold(true);
    notice->setFont(bold);
    notice->setWordWrap(true);
    Label1 = new QLabel(request.description, this);
    Edit1 = new QLineEdit(request.text, this);
    Edit1->setMaxLength(32); // the width of "AddStr"
    CheckBox1 = new QCheckBox(QStringLiteral("Применить ко всем элементам"), this);
    // Applying the choice to every element is the preselected answer.
    CheckBox1->setChecked(true);
    AddButton = new QPushButton(QStringLiteral("Добавление"), this);
    UpdateButton = new QPushButton(QStringLiteral("Обновление"), this);
    // Enter presses "Добавление", so it too goes through the acceptAdd check.
    AddButton->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddButton);
    buttons->addWidget(UpdateButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notice);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addWidget(CheckBox1);
    layout->addLayout(buttons);

    connect(AddButton, &QPushButton::clicked, this, &TFrmAddStr::tryAdd);
    // The update path needs no check, so it closes the dialog as rejected straight away.
    connect(UpdateButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmAddStr::tryAdd()
{
    // An empty acceptAdd means there is no check, and any text is accepted.
    if (request_.acceptAdd && !request_.acceptAdd(Edit1->text()))
        return; // the reason was shown; the user edits the text or chooses the update
    accept();
}

bool RunAddStrDialog(AddStrRequest& request, QWidget* parent)
{
    TFrmAddStr dialog(request, parent);
    const bool added = dialog.exec() == QDialog::Accepted;
    // Read after exec returns, so the text and the check box reach the request on update and on
    // close as well as on add.
    request.text = dialog.Edit1->text();
    request.applyToAll = dialog.CheckBox1->isChecked();
    return added;
}
