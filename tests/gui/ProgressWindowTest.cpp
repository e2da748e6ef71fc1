// The progress window as the desktop interaction drives it: where it appears, its gauge, nested runs,
// and how often the application is repainted during the work.
#include "gui/GuiInteraction.h"
#include "gui/ProgressWindow.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QPaintEvent>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QList<TfrmProgress*> ProgressWindows()
{
    QList<TfrmProgress*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TfrmProgress*>(widget))
            windows << window;
    return windows;
}

// Counts the passes of the event loop: a posted event that posts itself again on delivery is delivered
// once per pass.
class LoopPasses : public QObject {
public:
    LoopPasses() { Post(); }
    int passes = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++passes;
        Post();
        return true;
    }

private:
    void Post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
};

// The values the gauge showed each time it was painted.
class PaintedValues : public QObject {
public:
    explicit PaintedValues(QProgressBar* gauge) : gauge_(gauge) { gauge->installEventFilter(this); }
    std::vector<int> values;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == gauge_ && event->type() == QEvent::Paint)
            values.push_back(gauge_->value());
        return false;
    }

private:
    QProgressBar* gauge_;
};

TEST(ProgressWindow, AppearsCentredOnTheMainWindowBlocksItMovesAndDisappears)
{
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("MOX 3"));
    mainWindow.setGeometry(40, 60, 500, 300);
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    GuiInteraction interaction(&mainWindow);

    interaction.startProgress(40);
    ASSERT_EQ(ProgressWindows().size(), 1);
    TfrmProgress* window = ProgressWindows().front();
    EXPECT_EQ(window, interaction.progressWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->size(), QSize(318, 26));
    EXPECT_EQ(window->Gauge1->geometry(), window->rect()) << "the gauge fills the window";
    EXPECT_EQ(window->frameGeometry().center(), mainWindow.frameGeometry().center());
    EXPECT_EQ(window->Gauge1->minimum(), 0);
    EXPECT_EQ(window->Gauge1->maximum(), 40);
    EXPECT_EQ(window->Gauge1->value(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), window) << "the main window takes no commands meanwhile";

    interaction.setProgress(25);
    EXPECT_EQ(window->Gauge1->value(), 25);

    interaction.finishProgress();
    EXPECT_TRUE(ProgressWindows().isEmpty()) << "the window is freed";
    EXPECT_EQ(interaction.progressWindow(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ProgressWindow, WithoutAMainWindowItIsCentredOnTheScreen)
{
    GuiInteraction interaction;
    interaction.startProgress(3);
    TfrmProgress* window = interaction.progressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->geometry().center(), window->screen()->availableGeometry().center());
    interaction.finishProgress();
    EXPECT_TRUE(ProgressWindows().isEmpty());
}

// A run inside a run takes the gauge over and gives it back; repeated runs leave no window behind, and
// unmatched calls do nothing.
TEST(ProgressWindow, NestedAndRepeatedRunsShareOneWindowAndLeaveNoneBehind)
{
    GuiInteraction interaction;
    interaction.setProgress(5);
    interaction.finishProgress();
    EXPECT_TRUE(ProgressWindows().isEmpty());

    interaction.startProgress(10);
    interaction.setProgress(4);
    TfrmProgress* window = interaction.progressWindow();
    interaction.startProgress(3);
    EXPECT_EQ(interaction.progressWindow(), window);
    EXPECT_EQ(window->Gauge1->maximum(), 3);
    EXPECT_EQ(window->Gauge1->value(), 0);
    interaction.setProgress(2);
    EXPECT_EQ(window->Gauge1->value(), 2);
    interaction.finishProgress();
    ASSERT_EQ(ProgressWindows().size(), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Gauge1->maximum(), 10);
    EXPECT_EQ(window->Gauge1->value(), 4);
    interaction.finishProgress();
    EXPECT_TRUE(ProgressWindows().isEmpty());

    for (int run = 0; run < 3; ++run) {
        interaction.startProgress(run + 1);
        interaction.setProgress(run);
        interaction.finishProgress();
    }
    interaction.finishProgress();
    EXPECT_TRUE(ProgressWindows().isEmpty());

    // An interaction that goes away with its window open frees it.
    {
        GuiInteraction other;
        other.startProgress(2);
        EXPECT_EQ(ProgressWindows().size(), 1);
    }
    EXPECT_TRUE(ProgressWindows().isEmpty());
}

// Moves faster than the repaint interval repaint the application at most once per interval, and the
// gauge's last move to its maximum is painted whenever it comes.
TEST(ProgressWindow, RepaintsAtMostEveryIntervalAndAlwaysAtTheEnd)
{
    GuiInteraction interaction;
    constexpr int kSteps = 2000;
    interaction.startProgress(kSteps);
    TfrmProgress* window = interaction.progressWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    PaintedValues painted(window->Gauge1);
    LoopPasses loop;

    QElapsedTimer clock;
    clock.start();
    for (int position = 1; position < kSteps; ++position)
        interaction.setProgress(position);
    const qint64 elapsed = clock.elapsed();
    EXPECT_LE(loop.passes, elapsed / TfrmProgress::kRepaintIntervalMs + 1) << elapsed << " ms";
    EXPECT_EQ(window->Gauge1->value(), kSteps - 1);

    // A move after a pause longer than the interval repaints.
    QThread::msleep(TfrmProgress::kRepaintIntervalMs + 10);
    int before = loop.passes;
    interaction.setProgress(kSteps - 1);
    EXPECT_EQ(loop.passes, before + 1);

    // The last move comes right after a repaint and still repaints.
    before = loop.passes;
    interaction.setProgress(kSteps);
    EXPECT_EQ(loop.passes, before + 1);
    EXPECT_EQ(window->Gauge1->value(), kSteps);
    ASSERT_FALSE(painted.values.empty());
    EXPECT_EQ(painted.values.back(), kSteps);
    interaction.finishProgress();
}

} // namespace
