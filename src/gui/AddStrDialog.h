#pragma once
// The additional-parameter dialog ("Дополнительный параметр"): an entry that exists in the target with
// other data is either added under a new additional parameter or updates the existing row.

#include "exchange/ExchangeInteraction.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFrmAddStr : public QDialog {
    Q_OBJECT
public:
    TFrmAddStr(AddStrRequest& request, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* Edit1;
    QCheckBox* CheckBox1;
    QPushButton* AddButton;    // "Добавление"
    QPushButton* UpdateButton; // "Обновление"

private:
    void tryAdd();

    AddStrRequest& request_;
};

// Shows the dialog modally; the request receives the edited text and the check box. True when closed
// with "Добавление".
bool RunAddStrDialog(AddStrRequest& request, QWidget* parent);
