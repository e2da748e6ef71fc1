#pragma once
// The shared progress window: a borderless strip of 318 x 26, centred on its parent window (or on the
// screen), filled by one gauge. While it shows, the rest of the application takes no input: the work
// runs without an event loop, and the gauge's moves let only painting through.

#include <QElapsedTimer>
#include <QWidget>

class QProgressBar;

class TfrmProgress : public QWidget {
    Q_OBJECT
public:
    // At most one repaint of the application per this many milliseconds of work.
    static constexpr int kRepaintIntervalMs = 50;

    explicit TfrmProgress(QWidget* parent = nullptr);

    QProgressBar* Gauge1 = nullptr;

    // The gauge from 0 to `maximum`, at 0; the window shown centred and painted at once.
    void Start(int maximum);
    // Moves the gauge. The application is repainted when the last repaint is kRepaintIntervalMs old,
    // and always when the gauge reaches its maximum; user input waits.
    void Move(int position);
    // Hides the window. Clicks and keys that arrived during the work are dropped first, while the window
    // still blocks the others, so nothing the user pressed meanwhile starts after the work.
    void Finish();

private:
    void Repaint();
    void Centre();

    QElapsedTimer sinceRepaint_;
};
