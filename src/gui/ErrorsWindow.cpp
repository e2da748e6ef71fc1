#include "gui/ErrorsWindow.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmErrors::TfrmErrors(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Ошибки при сохранении"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setMinimumSize(225, 257);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
}
