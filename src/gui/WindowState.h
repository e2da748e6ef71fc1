#pragma once
// Window sizes and splitter positions kept between runs in the program's settings store, by a name the
// window chooses ("Windows/<name>/Geometry", "Windows/<name>/Splitter"). A window restores them when it is
// made and saves them when it closes; nothing stored (the first run) leaves the designed layout.

#include <QString>

class QSplitter;
class QWidget;

void SaveWindowGeometry(const QWidget& window, const QString& name);
// False when nothing usable is stored: the window keeps its size and place.
bool RestoreWindowGeometry(QWidget& window, const QString& name);

// The window as it was last left, or (the first run) at its designed size in the middle of its screen.
void RestoreOrCentre(QWidget& window, const QString& name);

void SaveSplitterState(const QSplitter& splitter, const QString& name);
// False when nothing usable is stored: the splitter keeps its sizes.
bool RestoreSplitterState(QSplitter& splitter, const QString& name);
