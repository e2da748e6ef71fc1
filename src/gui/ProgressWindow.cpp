/*
 * A borderless, application-modal progress strip. Start resets the gauge and shows the strip
 * centred. Move advances the gauge and repaints at most every kRepaintIntervalMs. Finish flushes
 * pending input and hides the strip. Repaints come from processing all but user-input events from
 * inside the caller's work.
 */
#include "gui/ProgressWindow.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

TfrmProgress::TfrmProgress(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setFixedSize(318, 26);
    setWindowModality(Qt::ApplicationModal);
    Gauge1 = new QProgressBar(this);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setAlignment(Qt::AlignCenter);
    Gauge1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Gauge1);
}

void TfrmProgress::Centre()
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = owner && owner->isVisible() ? owner->frameGeometry() : screen()->availableGeometry();
    // Example: a 318 x 26 rect has its centre at (158, 12), so on an area centred at (960, 540)
    // the window moves to (802, 528).
    move(area.center() - rect().center());
}

void TfrmProgress::Start(int maximum)
{
    // A negative maximum becomes 0, which keeps the clamp in Move valid.
    Gauge1->setRange(0, std::max(maximum, 0));
    Gauge1->setValue(0);
    if (!isVisible()) {
        Centre();
        show();
    }
    Repaint();
}

void TfrmProgress::Move(int position)
{
    Gauge1->setValue(std::clamp(position, Gauge1->minimum(), Gauge1->maximum()));
    // A timer that was never started counts as due.
    if (!sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= kRepaintIntervalMs || Gauge1->value() == Gauge1->maximum())
        Repaint();
}

void TfrmProgress::Repaint()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sinceRepaint_.start();
}

void TfrmProgress::Finish()
{
    if (!isVisible())
        return;
    // The input held back during the work reaches windows this one blocks, which drop it.
    QCoreApplication::processEvents();
    hide();
}
