#pragma once
// The command-line tool's interaction: nobody is there to answer. Messages go to the terminal (errors and
// warnings to stderr), the login takes the unattended credentials (ISC_USER / ISC_PASSWORD or the
// settings' defaults) and any other question is refused.

#include "exchange/ExchangeInteraction.h"

class CliInteraction : public ExchangeInteraction {
public:
    void showMessage(MessageKind kind, const QString& text, const QString& caption) override;
    bool askLogin(LoginRequest& request) override;
    bool isShiftPressed() override { return false; }
    void showStatus(const QString&) override {}
    void showErrorList(const QStringList& lines, const QString& caption) override;
    // Options come from the command line: the window is never needed.
    bool editExchangeOptions(quint16&, std::vector<TSampleDate>&) override { return false; }
    // Files are named on the command line: a dialog would need a person.
    QString askOpenFile(const QString&, const QString&) override { return {}; }
    QString askSaveFile(const QString&, const QString&) override { return {}; }
    // An unattended import takes the proposed actions and updates colliding entries.
    bool compareReferences(std::vector<TCompareRow>&) override { return true; }
    bool askAddStr(AddStrRequest&) override { return false; }
};
