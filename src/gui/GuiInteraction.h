#pragma once
// The desktop program's interaction: message boxes, the login dialog and the keyboard state.

#include "exchange/ExchangeInteraction.h"

class QWidget;

class GuiInteraction final : public ExchangeInteraction {
public:
    // Dialogs are centred on the parent (the main window) when there is one.
    explicit GuiInteraction(QWidget* parent = nullptr) : parent_(parent) {}

    void setParent(QWidget* parent) { parent_ = parent; }

    void showMessage(MessageKind kind, const QString& text, const QString& caption) override;
    bool askLogin(LoginRequest& request) override;
    bool isShiftPressed() override;
    // The main window has no status line: the steps are not shown.
    void showStatus(const QString&) override {}
    void showErrorList(const QStringList& lines, const QString& caption) override;
    // The export settings window "Настройки экспорта", modal; on "Сохранить" the options it shows.
    bool editExchangeOptions(flOption& options, TTableSampleDates& table) override;
    QString askOpenFile(const QString& filter, const QString& defaultExtension) override;
    QString askSaveFile(const QString& filter, const QString& defaultExtension) override;
    // The comparison window arrives with the import window; until then the proposed actions stand.
    bool compareReferences(std::vector<TCompareRow>&) override { return true; }
    bool askAddStr(AddStrRequest& request) override;
    void setBusy(bool busy) override;

private:
    QWidget* parent_ = nullptr;
};
