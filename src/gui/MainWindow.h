#pragma once
// The main window "MOX 3" with its two commands, export to an exchange file and import into a database,
// and the import the program runs at once when started for it ("I", the database, the exchange file).

#include <QStringList>
#include <QWidget>

class QPushButton;

class TfrmCreateXML : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCreateXML(QWidget* parent = nullptr);

    QPushButton* Button4 = nullptr; // "Экспорт XML"
    QPushButton* Button6 = nullptr; // "ИмпортXML"
    bool SMode = false;             // the window runs the command-line import

    // The export: a database chosen (the ones used last offered first), remembered, and the export window
    // over it.
    void Button4Click();
    // The import: a database chosen as for the export, remembered, and the import window over it, where
    // the exchange file is opened. The lines the import reports are shown in one message box.
    void Button6Click();
    // Runs the command-line import when the arguments (the program's, without its own name) start with
    // "I": the import window over the database and the exchange file (or source database) they name,
    // loaded, samples ticked. True when the program is to end then (the main window is not shown).
    bool FormShow(const QStringList& arguments);
};
