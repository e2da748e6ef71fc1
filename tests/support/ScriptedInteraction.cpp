/*
 * Each override records what the code asked, then takes the front of its own answer queue. An
 * empty queue fails the test and returns the Cancel-like value. Messages, Yes/No questions, the
 * comparison window, the additional-parameter dialog and the error list call `whenAsked` first.
 * The destructor fails the test for answers left unused. `MemoryVault` keeps passwords in a map.
 */
#include "support/ScriptedInteraction.h"

#include <gtest/gtest.h>

// `scope_` is given this object for its whole lifetime.
ScriptedInteraction::ScriptedInteraction() : scope_(*this) {}

// Leftover answers mean a dialog the script expected never opened; each message gives how many
// remain.
ScriptedInteraction::~ScriptedInteraction()
{
    EXPECT_TRUE(yesNoAnswers.empty()) << yesNoAnswers.size() << " Yes/No answer(s) were never asked for";
    EXPECT_TRUE(databaseAnswers.empty()) << databaseAnswers.size() << " database answer(s) were never asked for";
    EXPECT_TRUE(fileAnswers.empty()) << fileAnswers.size() << " file answer(s) were never asked for";
    EXPECT_TRUE(optionsAnswers.empty()) << optionsAnswers.size() << " options answer(s) were never asked for";
    EXPECT_TRUE(loginAnswers.empty()) << loginAnswers.size() << " login answer(s) were never asked for";
    EXPECT_TRUE(mergeAnswers.empty()) << mergeAnswers.size() << " import window answer(s) were never asked for";
    EXPECT_TRUE(comparisonAnswers.empty()) << comparisonAnswers.size() << " comparison answer(s) were never asked for";
    EXPECT_TRUE(addStrAnswers.empty()) << addStrAnswers.size() << " additional-parameter answer(s) were never asked for";
}

// Compares the text only; the caption and kind are ignored.
bool ScriptedInteraction::sawMessage(const QString& text) const
{
    for (const Message& m : messages)
        if (m.text == text)
            return true;
    return false;
}

int ScriptedInteraction::countMessages(MessageKind kind) const
{
    int count = 0;
    for (const Message& m : messages)
        count += m.kind == kind ? 1 : 0;
    return count;
}

// The hook runs before the message is recorded, so it sees the database while the message is up.
void ScriptedInteraction::showMessage(MessageKind kind, const QString& text, const QString& caption)
{
    asked();
    messages.push_back({kind, text, caption});
}

// The question is recorded even when unexpected; with no answer the result is false, that is No.
bool ScriptedInteraction::askYesNo(const QString& text, const QString&)
{
    asked();
    questions.push_back(text);
    if (yesNoAnswers.empty()) {
        ADD_FAILURE() << "unexpected question " << text.toStdString();
        return false;
    }
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

// Does not call `whenAsked`; an empty answer text is returned as Cancel.
QString ScriptedInteraction::askDatabase(const QStringList& recent)
{
    databaseChoices.push_back(recent);
    if (databaseAnswers.empty()) {
        ADD_FAILURE() << "unexpected choice of a database";
        return {};
    }
    const QString answer = databaseAnswers.front();
    databaseAnswers.pop_front();
    return answer;
}

// The request is recorded as opened, before the answer fills it; a std::nullopt answer returns
// false and leaves the request untouched.
bool ScriptedInteraction::askLogin(LoginRequest& request)
{
    loginDialogs.push_back(request);
    if (loginAnswers.empty()) {
        ADD_FAILURE() << "unexpected login dialog for " << request.databaseName.toStdString();
        return false;
    }
    const std::optional<LoginAnswer> answer = loginAnswers.front();
    loginAnswers.pop_front();
    if (!answer)
        return false;
    request.userName = answer->userName;
    request.password = answer->password;
    request.savePassword = answer->savePassword;
    return true;
}

// The window is counted even when unexpected. `markRows` is optional, and the options are replaced
// only on OK.
bool ScriptedInteraction::editExchangeOptions(quint16& options, std::vector<TSampleDate>& table)
{
    ++optionsWindows;
    if (optionsAnswers.empty()) {
        ADD_FAILURE() << "unexpected options window";
        return false;
    }
    const std::optional<OptionsAnswer> answer = optionsAnswers.front();
    optionsAnswers.pop_front();
    if (!answer)
        return false;
    options = answer->options;
    if (answer->markRows)
        answer->markRows(table);
    return true;
}

// Whatever the scripted function returns (OK or Cancel) is the window's result.
bool ScriptedInteraction::showMerge(TALLFiders& all)
{
    ++merges;
    if (mergeAnswers.empty()) {
        ADD_FAILURE() << "the import window opened, but the script has no answer for it";
        return false;
    }
    const auto answer = std::move(mergeAnswers.front());
    mergeAnswers.pop_front();
    return answer(all);
}

// The table is recorded before the actions change it. Each action goes through `ChooseSyncAction`,
// and a row it refuses or out of range fails the test. The remaining actions still run and the
// window still returns OK.
bool ScriptedInteraction::compareReferences(TCompareTable& table)
{
    asked();
    comparisonTables.push_back(table);
    if (comparisonAnswers.empty()) {
        ADD_FAILURE() << "unexpected comparison window";
        return false;
    }
    const std::optional<ComparisonAnswer> answer = comparisonAnswers.front();
    comparisonAnswers.pop_front();
    if (!answer)
        return false;
    for (const auto& [row, action] : answer->actions) {
        if (row < 0 || row >= int(table.size()) || !ChooseSyncAction(table[size_t(row)], action))
            ADD_FAILURE() << "the action menu cannot change row " << row;
    }
    return true;
}

// Presses run in order. Each sets the text when given and always sets `applyToAll`. An update
// press closes the dialog with false. An add press closes it with true unless `acceptAdd` rejects
// the text; then the next press follows. Example: add "x" rejected, then add "y" accepted, leaves
// "y" and returns true.
bool ScriptedInteraction::askAddStr(AddStrRequest& request)
{
    asked();
    addStrDialogs.push_back({request.description, request.text});
    if (addStrAnswers.empty()) {
        ADD_FAILURE() << "unexpected additional-parameter dialog for " << request.description.toStdString();
        return false;
    }
    const std::vector<AddStrPress> presses = addStrAnswers.front();
    addStrAnswers.pop_front();
    for (const AddStrPress& press : presses) {
        if (press.text)
            request.text = *press.text;
        request.applyToAll = press.applyToAll;
        if (!press.add)
            return false;
        if (!request.acceptAdd || request.acceptAdd(request.text))
            return true;
    }
    ADD_FAILURE() << "the additional-parameter dialog for " << request.description.toStdString()
                  << " was left open";
    return false;
}

namespace {

// Open and save dialogs share one answer queue; the dialog is recorded even when unexpected.
QString NextFile(ScriptedInteraction& ui, bool save, const QString& filter, const QString& extension)
{
    ui.fileDialogs.push_back({save, filter, extension});
    if (ui.fileAnswers.empty()) {
        ADD_FAILURE() << "unexpected file dialog " << filter.toStdString();
        return {};
    }
    const QString answer = ui.fileAnswers.front();
    ui.fileAnswers.pop_front();
    return answer;
}

} // namespace

QString ScriptedInteraction::askOpenFile(const QString& filter, const QString& defaultExtension)
{
    return NextFile(*this, false, filter, defaultExtension);
}

QString ScriptedInteraction::askSaveFile(const QString& filter, const QString& defaultExtension)
{
    return NextFile(*this, true, filter, defaultExtension);
}

// An unavailable store and an unknown key both give no value.
std::optional<QString> MemoryVault::read(const QString& key)
{
    if (!available)
        return std::nullopt;
    const auto found = entries.find(key);
    if (found == entries.end())
        return std::nullopt;
    return found->second;
}

// Overwrites any password stored under the same key.
bool MemoryVault::write(const QString& key, const QString& password, QString& error)
{
    if (!available) {
        error = QStringLiteral("no credential store");
        return false;
    }
    entries[key] = password;
    return true;
}
