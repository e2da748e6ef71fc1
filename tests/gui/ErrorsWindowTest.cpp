/*
 * Checks the errors window both through GuiInteraction, which shows the lines under a caption and
 * returns once the window's OK button closes it, and on its own, where its width follows its
 * longest line and it sits centred on the screen. The first test reads the window from a
 * zero-delay timer set before the call, since the call waits inside the window's loop and the
 * checks after it need what the timer read.
 */
#include "gui/ErrorsWindow.h"
#include "gui/GuiInteraction.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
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

// A summary's long lines are read without scrolling sideways; short ones keep the narrow window; the
// window sits in the middle of the screen.
TEST(ErrorsWindow, IsAsWideAsItsLinesAndCentredOnTheScreen)
{
    const QString longLine = QStringLiteral("Линия 0,38 кВ «Л-1 Садовая»: фидер «Ф-1 Троицкое» уже есть в базе, он получает только замеры и результаты");
    for (const QStringList& lines : {QStringList{QStringLiteral("АС-50")}, QStringList{QStringLiteral("АС-50"), longLine}}) {
        TfrmErrors window;
        window.SetLines(lines);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const int needed = window.Memo1->fontMetrics().horizontalAdvance(lines.back());
        EXPECT_GE(window.Memo1->width(), 225);
        // The viewport is as wide as the last line, but at most three quarters of the available
        // screen width less 40: on a screen 1920 pixels wide, at most 1440 - 40 = 1400 pixels are
        // required.
        EXPECT_GE(window.Memo1->viewport()->width(), std::min(needed, window.screen()->availableGeometry().width() * 3 / 4 - 40));
        // There is no horizontal scroll range exactly when there is one line or the last line is
        // narrower than half the screen width.
        EXPECT_EQ(window.Memo1->horizontalScrollBar()->maximum() == 0, lines.size() == 1 || needed < window.screen()->availableGeometry().width() / 2);
        EXPECT_LE((window.geometry().center() - window.screen()->availableGeometry().center()).manhattanLength(), 8);
    }
}

} // namespace
