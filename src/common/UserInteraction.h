#pragma once
// Everything the core needs from a person goes through this interface: messages, questions, the login
// dialog, the state of the keyboard and the status line (the exchange's own windows extend it in
// exchange/ExchangeInteraction.h). The desktop program implements it with real windows, the command-line
// tool answers from its options (and refuses what would need a person), and the tests answer from a
// script and record what was shown.

#include <QString>
#include <QStringList>

enum class MessageKind {
    Information, // an information box with an OK button
    Warning,     // a warning box with an OK button
    Error,       // an error box with an OK button
};

// What the login dialog shows and what the user typed into it.
struct LoginRequest {
    QString databaseName;      // shown read-only in the dialog
    QString userName;          // in: pre-filled, out: as typed
    QString password;          // in: pre-filled, out: as typed
    bool userNameReadOnly = false;
    bool savePassword = false; // out: "Сохранить пароль" ticked
};

class UserInteraction {
public:
    virtual ~UserInteraction() = default;

    // A message box with an OK button; caption empty means the application's own.
    virtual void showMessage(MessageKind kind, const QString& text, const QString& caption = {}) = 0;

    // A question with Yes and No buttons: true for Yes. By default the answer is No.
    virtual bool askYesNo(const QString& text, const QString& caption = {})
    {
        Q_UNUSED(text);
        Q_UNUSED(caption);
        return false;
    }

    // The choice of a database: a file path, or a server string "host:path" or "host/port:path";
    // `recent` lists the databases used last, the latest first. Empty when the user cancelled (and by
    // default).
    virtual QString askDatabase(const QStringList& recent)
    {
        Q_UNUSED(recent);
        return {};
    }

    // The login dialog. True on OK (request filled with what was typed), false on Cancel.
    virtual bool askLogin(LoginRequest& request) = 0;

    // Whether the Shift key is held down right now (it forces the login dialog).
    virtual bool isShiftPressed() = 0;

    // A step of a long action for the status line of the main window; may be ignored.
    virtual void showStatus(const QString& text) = 0;

    // The progress window of a long run: opened with the number of steps, moved to a step, closed.
    // By default nothing is shown.
    virtual void startProgress(int maximum) { Q_UNUSED(maximum); }
    virtual void setProgress(int position) { Q_UNUSED(position); }
    virtual void finishProgress() {}
    // The system's default sound.
    virtual void beep() {}

    // The error-list window: the lines in a read-only text box with an OK button, shown modally.
    virtual void showErrorList(const QStringList& lines, const QString& caption) = 0;

    // File dialogs. `filter` lists pairs "description|pattern|description|pattern"; the chosen file, or
    // an empty text when the user cancelled.
    virtual QString askOpenFile(const QString& filter, const QString& defaultExtension) = 0;
    virtual QString askSaveFile(const QString& filter, const QString& defaultExtension) = 0;

    // The busy cursor (an hourglass) while a database question runs; false puts the normal one back.
    virtual void setBusy(bool busy) { Q_UNUSED(busy); }
};

// The interaction the process uses. Until an application installs one, a quiet interaction answers:
// it ignores messages and status, and refuses every question.
UserInteraction& Interaction();

// Asks nothing and shows nothing: the interaction in force until a program installs its own, and the
// one for drawing a window that is never answered.
class QuietInteraction final : public UserInteraction {
public:
    void showMessage(MessageKind, const QString&, const QString&) override {}
    bool askLogin(LoginRequest&) override { return false; }
    bool isShiftPressed() override { return false; }
    void showStatus(const QString&) override {}
    void showErrorList(const QStringList&, const QString&) override {}
    QString askOpenFile(const QString&, const QString&) override { return {}; }
    QString askSaveFile(const QString&, const QString&) override { return {}; }
};

// Installs an interaction for the lifetime of the scope (the previous one comes back afterwards).
class InteractionScope {
public:
    explicit InteractionScope(UserInteraction& interaction);
    ~InteractionScope();
    InteractionScope(const InteractionScope&) = delete;
    InteractionScope& operator=(const InteractionScope&) = delete;

private:
    UserInteraction* previous_;
};

// Opens the progress window for a run and closes it however the run ends.
class ProgressScope {
public:
    explicit ProgressScope(int maximum) { Interaction().startProgress(maximum); }
    ~ProgressScope() { Interaction().finishProgress(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
};

// Shows the busy cursor for the lifetime of the scope, however the scope ends.
class BusyScope {
public:
    BusyScope() { Interaction().setBusy(true); }
    ~BusyScope() { Interaction().setBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};
