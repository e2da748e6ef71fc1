#include "gui/GuiInteraction.h"

#include "gui/ErrorsWindow.h"
#include "gui/LoginDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>

void GuiInteraction::showMessage(MessageKind kind, const QString& text, const QString& caption)
{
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

bool GuiInteraction::askLogin(LoginRequest& request) { return RunLoginDialog(request, parent_); }

bool GuiInteraction::isShiftPressed()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void GuiInteraction::showErrorList(const QStringList& lines, const QString& caption)
{
    TfrmErrors window(parent_);
    window.Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    if (!caption.isEmpty())
        window.setWindowTitle(caption);
    window.exec();
}
