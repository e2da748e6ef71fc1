#pragma once
// The desktop program's interaction: message boxes, the login dialog and the keyboard state.

#include "exchange/ExchangeInteraction.h"

#include <QPointer>

#include <utility>
#include <vector>

class QWidget;
class TfrmProgress;

class GuiInteraction final : public ExchangeInteraction {
public:
    // Dialogs are centred on the parent (the main window) when there is one.
    explicit GuiInteraction(QWidget* parent = nullptr) : parent_(parent) {}
    ~GuiInteraction() override;
    GuiInteraction(const GuiInteraction&) = delete;
    GuiInteraction& operator=(const GuiInteraction&) = delete;

    void setParent(QWidget* parent) { parent_ = parent; }

    void showMessage(MessageKind kind, const QString& text, const QString& caption) override;
    // A question with the buttons "Да" and "Нет".
    bool askYesNo(const QString& text, const QString& caption) override;
    // The dialog "База данных".
    QString askDatabase(const QStringList& recent) override;
    bool askLogin(LoginRequest& request) override;
    bool isShiftPressed() override;
    // The main window has no status line: the steps are not shown.
    void showStatus(const QString&) override {}
    // The progress window "TfrmProgress": opened by the first start, closed by the matching finish. A
    // start while it is open (a long step inside a long run) takes the gauge over; its finish gives
    // the outer run its range and position back.
    void startProgress(int maximum) override;
    void setProgress(int position) override;
    void finishProgress() override;
    void showErrorList(const QStringList& lines, const QString& caption) override;
    // The export settings window "Настройки экспорта", modal; on "Сохранить" the options it shows.
    bool editExchangeOptions(flOption& options, TTableSampleDates& table) override;
    QString askOpenFile(const QString& filter, const QString& defaultExtension) override;
    QString askSaveFile(const QString& filter, const QString& defaultExtension) override;
    // The comparison window "Сравнение справочников", modal; on OK the table holds the actions chosen.
    bool compareReferences(std::vector<TCompareRow>& table) override;
    bool askAddStr(AddStrRequest& request) override;
    // The import window "Импорт данных", modal.
    bool showMerge(TALLFiders& all) override;
    void setBusy(bool busy) override;

    // The open progress window, if any (for tests and the screenshots).
    TfrmProgress* progressWindow() const;

private:
    QWidget* parent_ = nullptr;
    QPointer<TfrmProgress> progress_;
    std::vector<std::pair<int, int>> outerProgress_; // maximum and position of the runs taken over
};
