#pragma once
// The interaction of the tests: answers queued in advance, and a record of every message, dialog and
// status the code showed, so a test can assert what the user saw. Installs itself for its lifetime.
// A question with no queued answer fails the test and is answered with Cancel.

#include "support/QtPrinters.h"
#include "exchange/ExchangeInteraction.h"
#include "database/PasswordVault.h"
#include "exchange/ReferenceSync.h"

#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class ScriptedInteraction : public ExchangeInteraction {
public:
    ScriptedInteraction();
    ~ScriptedInteraction() override;

    struct Message {
        MessageKind kind;
        QString text;
        QString caption;
    };
    struct LoginAnswer {
        QString userName;
        QString password;
        bool savePassword = false;
    };

    // Answers for the coming Yes/No questions, in order (true: Yes), and the questions asked.
    std::deque<bool> yesNoAnswers;
    std::vector<QString> questions;
    // Answers for the coming database choices, in order (an empty text: Cancel), and the recent lists
    // each choice offered.
    std::deque<QString> databaseAnswers;
    std::vector<QStringList> databaseChoices;

    // Answers for the coming login dialogs, in order; std::nullopt means Cancel.
    std::deque<std::optional<LoginAnswer>> loginAnswers;
    bool shiftPressed = false;

    // What was shown.
    std::vector<Message> messages;
    std::vector<LoginRequest> loginDialogs; // as the dialogs were opened (before the user typed)
    std::vector<QString> statuses;
    // Progress windows: -(maximum + 1) when one opens, the positions it is moved to, -1 when it closes.
    std::vector<int> progress;
    int beeps = 0;
    struct ErrorList {
        QStringList lines;
        QString caption;
    };
    std::vector<ErrorList> errorLists;
    // Answers for the coming options windows, in order: the options chosen and a change made to the
    // table's rows; std::nullopt means Cancel.
    struct OptionsAnswer {
        quint16 options = 0;
        std::function<void(std::vector<TSampleDate>&)> markRows;
    };
    std::deque<std::optional<OptionsAnswer>> optionsAnswers;
    int optionsWindows = 0;
    // Answers for the coming file dialogs (open and save alike), in order; an empty text is Cancel.
    std::deque<QString> fileAnswers;
    struct FileDialog {
        bool save;
        QString filter;
        QString defaultExtension;
    };
    std::vector<FileDialog> fileDialogs;

    // Answers for the coming comparison windows, in order: the actions chosen in the action menu (row
    // index, action; a row the menu cannot change fails the test); std::nullopt means Cancel.
    struct ComparisonAnswer {
        std::vector<std::pair<int, TSyncAction>> actions;
    };
    std::deque<std::optional<ComparisonAnswer>> comparisonAnswers;
    std::vector<TCompareTable> comparisonTables; // as each window was opened
    // Answers for the coming additional-parameter dialogs, in order: the buttons pressed in one dialog,
    // until one closes it. A press sets the text (std::nullopt leaves it as it stands) and the check box.
    struct AddStrPress {
        bool add = false; // "Добавление"; false: "Обновление"
        std::optional<QString> text;
        bool applyToAll = true;
    };
    std::deque<std::vector<AddStrPress>> addStrAnswers;
    struct AddStrDialog {
        QString description;
        QString text;
    };
    std::vector<AddStrDialog> addStrDialogs; // as each dialog was opened

    // What the coming import windows do (place objects, say OK), in order; none left fails the test.
    std::deque<std::function<bool(TALLFiders&)>> mergeAnswers;
    int merges = 0; // import windows opened

    // Called whenever a window waits for the person (a message, a Yes/No question, the comparison
    // window, the additional-parameter dialog, the list of skipped rows), before it is answered: a test
    // checks there what the database looks like while a person thinks.
    std::function<void()> whenAsked;
    // Called with every status shown, after it is recorded: a test acts there while the code waits.
    std::function<void(const QString&)> whenStatus;
    // Called whenever a progress window opens (a long run starts, such as storing the feeders).
    std::function<void()> whenProgressStarts;
    // Called whenever a progress window moves on (after the position is recorded): a test acts there
    // in the middle of long work.
    std::function<void(int)> whenProgress;

    bool sawMessage(const QString& text) const;
    int countMessages(MessageKind kind) const;

    void showMessage(MessageKind kind, const QString& text, const QString& caption) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    QString askDatabase(const QStringList& recent) override;
    bool askLogin(LoginRequest& request) override;
    bool isShiftPressed() override { return shiftPressed; }
    void showStatus(const QString& text) override
    {
        statuses.push_back(text);
        if (whenStatus)
            whenStatus(text);
    }
    void startProgress(int maximum) override
    {
        progress.push_back(-maximum - 1);
        if (whenProgressStarts)
            whenProgressStarts();
    }
    void setProgress(int position) override
    {
        progress.push_back(position);
        if (whenProgress)
            whenProgress(position);
    }
    void finishProgress() override { progress.push_back(-1); }
    void beep() override { ++beeps; }
    void showErrorList(const QStringList& lines, const QString& caption) override
    {
        asked();
        errorLists.push_back({lines, caption});
    }
    bool editExchangeOptions(quint16& options, std::vector<TSampleDate>& table) override;
    QString askOpenFile(const QString& filter, const QString& defaultExtension) override;
    QString askSaveFile(const QString& filter, const QString& defaultExtension) override;
    bool compareReferences(TCompareTable& table) override;
    bool askAddStr(AddStrRequest& request) override;
    bool showMerge(TALLFiders& all) override;

private:
    void asked() const
    {
        if (whenAsked)
            whenAsked();
    }

    InteractionScope scope_;
};

// A credential store in memory; "available" false makes it refuse like a machine without one.
class MemoryVault : public PasswordVault {
public:
    MemoryVault() : scope_(*this) {}
    bool available = true;
    std::map<QString, QString> entries;

    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& password, QString& error) override;

private:
    VaultScope scope_;
};
