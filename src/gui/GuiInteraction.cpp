/*
 * Implements the program's user interaction with Qt widgets: message boxes, yes/no questions, file
 * dialogs and the program's own modal windows, each opened over the parent widget given at
 * construction or through setParent. Most dialog methods hand off to a Run or Show function of the
 * matching window and return whether it was accepted. Progress can nest. The first startProgress
 * creates the progress window, each later start saves the running gauge on a stack, and each
 * finishProgress restores one saved level, deleting the window only when no level is left.
 * setBusy(true) and setBusy(false) must be paired, as Qt keeps override cursors on a stack.
 */
#include "gui/GuiInteraction.h"

#include "gui/AddStrDialog.h"
#include "gui/CompareWindow.h"
#include "gui/DatabaseDialog.h"
#include "gui/ErrorsWindow.h"
#include "gui/ImportWindow.h"
#include "gui/LoginDialog.h"
#include "gui/ProgressWindow.h"
#include "gui/SamplesWindow.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProgressBar>

GuiInteraction::~GuiInteraction() { delete progress_; }

void GuiInteraction::showMessage(MessageKind kind, const QString& text, const QString& caption)
{
    // An empty caption falls back to the program's default title, the same rule askYesNo applies.
    const QString title = caption.isEmpty() ? QStringLiteral("MOX 3") : caption;
    switch (kind) {
    case MessageKind::Information:
        QMessageBox::information(parent_, title, text);
        break;
    case MessageKind::Warning:
        QMessageBox::warning(parent_, title, text);
        break;
    case MessageKind::Error:
        QMessageBox::critical(parent_, title, text);
        break;
    }
}

bool GuiInteraction::askYesNo(const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Question, caption.isEmpty() ? QStringLiteral("MOX 3") : caption, text,
                    QMessageBox::Yes | QMessageBox::No, parent_);
    // The standard buttons are relabelled for the program's language. Enter answers yes and Escape
    // answers no, so any outcome but the yes button gives false.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString GuiInteraction::askDatabase(const QStringList& recent) { return RunDatabaseDialog(recent, *this, parent_); }

bool GuiInteraction::askLogin(LoginRequest& request) { return RunLoginDialog(request, parent_); }

bool GuiInteraction::askAddStr(AddStrRequest& request) { return RunAddStrDialog(request, parent_); }

bool GuiInteraction::compareReferences(std::vector<TCompareRow>& table) { return RunCompareWindow(table, parent_); }

void GuiInteraction::setBusy(bool busy)
{
    // Each true call pushes a wait cursor onto Qt's override stack and each false call pops one,
    // so nested busy sections bring back the earlier cursor only when the calls are balanced.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool GuiInteraction::showMerge(TALLFiders& all) { return ShowImportWindow(all, parent_); }

bool GuiInteraction::editExchangeOptions(flOption& options, TTableSampleDates& table)
{
    TfrmSamples window(options, table, parent_);
    if (window.exec() != QDialog::Accepted)
        return false;
    // The window's FOptions are assigned only on accept; on cancel the caller's options are not
    // assigned at all.
    options = window.FOptions;
    return true;
}

void GuiInteraction::startProgress(int maximum)
{
    // Before Start takes the gauge over, the outer run's maximum and value are saved. For example,
    // an outer run at 40 of 100 pushes (100, 40) for the matching finish.
    if (progress_)
        outerProgress_.emplace_back(progress_->Gauge1->maximum(), progress_->Gauge1->value());
    else
        progress_ = new TfrmProgress(parent_);
    progress_->Start(maximum);
}

TfrmProgress* GuiInteraction::progressWindow() const { return progress_; }

void GuiInteraction::setProgress(int position)
{
    if (progress_)
        progress_->Move(position);
}

void GuiInteraction::finishProgress()
{
    // With no window there is nothing to restore, so saved levels are dropped. The QPointer is
    // null once the window has been destroyed by any means.
    if (!progress_) {
        outerProgress_.clear();
        return;
    }
    // An inner run ends: the outer run's range and position come back, and the window stays open.
    if (!outerProgress_.empty()) {
        const auto [maximum, position] = outerProgress_.back();
        outerProgress_.pop_back();
        progress_->Gauge1->setRange(0, maximum);
        progress_->Move(position);
        return;
    }
    progress_->Finish();
    // The QPointer turns null when the window is destroyed, so the next startProgress creates a
    // new window.
    delete progress_;
}

bool GuiInteraction::isShiftPressed()
{
    // Asks the platform for the modifier state now, not from the last input event, so the answer
    // holds even when no key event reached the application.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void GuiInteraction::showErrorList(const QStringList& lines, const QString& caption)
{
    // Over the window that reported (the import window, say), else over the main window.
    QWidget* over = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : parent_;
    TfrmErrors window(over);
    window.SetLines(lines);
    if (!caption.isEmpty())
        window.setWindowTitle(caption);
    window.exec();
}

namespace {

// "БД|*.gdb|БД|*.fdb" as the dialog's filter list "БД (*.gdb);;БД (*.fdb)".
QString DialogFilter(const QString& filter)
{
    // Descriptions and patterns alternate. A trailing description with no pattern is dropped by
    // the i + 1 bound, and semicolons between patterns become spaces for Qt's syntax. For example,
    // "XML|*.xml;*.XML" gives "XML (*.xml *.XML)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return entries.join(QStringLiteral(";;"));
}

} // namespace

QString GuiInteraction::askOpenFile(const QString& filter, const QString& defaultExtension)
{
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only an existing file can be picked. The default suffix is appended when the typed name has
    // none.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(DialogFilter(filter));
    dialog.setDefaultSuffix(defaultExtension);
    // A cancel, or an accept with no selection, gives an empty string.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                   : QString();
}

QString GuiInteraction::askSaveFile(const QString& filter, const QString& defaultExtension)
{
    QFileDialog dialog(parent_);
    // No file mode is set, so the dialog keeps Qt's default AnyFile and a new name can be typed.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(DialogFilter(filter));
    dialog.setDefaultSuffix(defaultExtension);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                   : QString();
}
