#pragma once
// The main window "MOX 3" with its two commands, export to an exchange file and import into a database.

#include <QWidget>

class QPushButton;

class TfrmCreateXML : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCreateXML(QWidget* parent = nullptr);

    QPushButton* Button4 = nullptr; // "Экспорт XML"
    QPushButton* Button6 = nullptr; // "ИмпортXML"

    // The export: a database chosen (the ones used last offered first), remembered, and the export window
    // over it.
    void Button4Click();
};
