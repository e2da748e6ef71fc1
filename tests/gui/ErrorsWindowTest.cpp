#include "gui/ErrorsWindow.h"
#include "gui/GuiInteraction.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(ErrorsWindow, ShowsTheLinesUnderTheCaptionUntilOk)
{
    GuiInteraction interaction;
    QString caption;
    QString text;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<TfrmErrors*>(w); window && window->isVisible()) {
                caption = window->windowTitle();
                text = window->Memo1->toPlainText();
                window->BitBtn1->click();
            }
        }
    });
    interaction.showErrorList({QStringLiteral("АС-50 (10 кВ)"), QStringLiteral("ТМ-400 (10 кВ)")},
                              QStringLiteral("Ошибки при сохранении"));
    EXPECT_EQ(caption.toStdString(), "Ошибки при сохранении");
    EXPECT_EQ(text.toStdString(), "АС-50 (10 кВ)\nТМ-400 (10 кВ)");
    EXPECT_EQ(TfrmErrors().windowTitle().toStdString(), "Ошибки при сохранении");
}

} // namespace
