#pragma once
// The dialog "База данных": the user picks the database to work with. The editable list offers the
// databases used last (the latest first) and takes a path or a server string typed in ("host:path",
// "host/port:path"); "Обзор..." picks a file. OK is offered only while something is typed, and a local
// path where no file is stays refused with a message: the dialog stays open.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class UserInteraction;

class TfrmDatabase : public QDialog {
    Q_OBJECT
public:
    // Messages and the file dialog go through `interaction`.
    TfrmDatabase(const QStringList& recent, UserInteraction& interaction, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QComboBox* ComboBoxDatabase = nullptr;
    QPushButton* ButtonBrowse = nullptr; // "Обзор..."
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr; // "Отмена"

    // The database chosen, without leading and trailing blanks; set when the dialog closes with OK.
    QString database() const { return database_; }

    // The file dialog's filter: database files of both kinds, and any file.
    static const QString& FileFilter();

public slots:
    void accept() override;

private:
    void browse();

    UserInteraction& interaction_;
    QString database_;
};

// Shows the dialog modally: the database chosen, or an empty text when the user cancelled.
QString RunDatabaseDialog(const QStringList& recent, UserInteraction& interaction, QWidget* parent);
