#pragma once
// A person answering a modal window the code under test is about to open: once the event loop runs,
// the window of that class that is open modally is handed to `person`; should the person leave it open,
// the test fails and the window is closed, so the code goes on.

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// `shown` (when given) tells afterwards whether such a window was there.
template <class Window>
void AnswerModalWindow(std::function<void(Window&)> person, bool* shown = nullptr)
{
    QTimer::singleShot(0, [person = std::move(person), shown] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (shown)
            *shown = window != nullptr;
        if (!window)
            return;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        person(*window);
        if (window->isVisible()) {
            ADD_FAILURE() << "the window was left open";
            window->reject();
        }
    });
}
