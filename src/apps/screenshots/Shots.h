#pragma once
// The pictures the screenshot tool draws. Each is one function that returns the image; main.cpp lists
// them with their file names. A new picture is a new function here and one line in that list.

#include <QImage>

#include <functional>

class QAbstractItemModel;
class QTreeView;

// Every tree picture at 16 and 32 px, on white and on the selection colour, with its meaning; drawn at
// the given device pixel ratio (2: as a high-DPI screen shows it).
QImage IconSheet(qreal pixelRatio);

// Every picture drawn at 16 px (on white and on the selection colour) and enlarged pixel by pixel.
QImage IconPixels();

// A tree of plain nodes a few levels deep, expanded, as the import window draws it (bold green, blue and
// red nodes; one node selected).
QImage PlainTree();

// The export window's database tree over a demo network, opened down to the feeders of one centre.
QImage ExportDatabaseTree();
// The export window over a demo network after its company has been dropped onto the exchange tree, a
// few levels open on both sides.
QImage ExportWindowShot();
// The import window over a demo target and an exchange file of another demo network, after a section
// and a feeder have been dropped: the target's tree with the copies (bold green), and the file's.
QImage ImportWindowShot();

// The main window "MOX 3".
QImage MainWindowShot();
// The export settings window with samples and results over a small year of sample dates (a gray date
// among them): the samples part on its power tab, the results part on its energy tab.
QImage OptionsWindowSamples();
QImage OptionsWindowResults();
// The dialog "База данных" with the databases used last.
QImage DatabaseDialogShot();
// The login dialog "Подключение к базе данных" with a saved user name, waiting for the password.
QImage LoginDialogShot();
// The comparison window over a small comparison table with rows of every status, the row of a conductor
// that exists with other data current (its drop-down button shown) and switched to "обновление".
QImage CompareWindowShot();

// A tree view showing `model`, prepared by `prepare` (expand, select), as an image; the view is made as
// large as the rows it shows.
QImage GrabTree(QAbstractItemModel& model, const std::function<void(QTreeView&)>& prepare);
