// Draws the program's pictures and trees into PNG files, for people to look at (./run screenshots):
//   mox3_screenshots [output folder] [file name ...]
// Runs on Qt's offscreen platform unless another is set; writes every picture, or only those named.
#include "Shots.h"

#include "database/DataModules.h"
#include "gui/QtTranslations.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Pairs an output file name with the function that draws it. kShots is walked in order, so its
// order is the order of drawing and printing.
struct Shot {
    const char* file;
    std::function<QImage()> draw;
};

const Shot kShots[] = {
    {"icons.png", [] { return IconSheet(1.0); }},
    {"icons@2x.png", [] { return IconSheet(2.0); }},
    {"icons-16px-zoom.png", IconPixels},
    {"plain-tree.png", PlainTree},
    {"export-database-tree.png", ExportDatabaseTree},
    {"export-window.png", ExportWindowShot},
    {"import-window.png", ImportWindowShot},
    {"main-window.png", MainWindowShot},
    {"options-window-samples.png", OptionsWindowSamples},
    {"options-window-results.png", OptionsWindowResults},
    {"database-dialog.png", DatabaseDialogShot},
    {"login-dialog.png", LoginDialogShot},
    {"compare-window.png", CompareWindowShot},
};

} // namespace

int main(int argc, char** argv)
{
    // The overwrite flag 0 keeps a platform already set in the environment. This must run before
    // QApplication is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    InstallQtTranslations(app);
    // The first argument is the folder, build/screenshots when absent. The remaining arguments are
    // file names matched exactly against kShots; a name that matches no entry draws nothing and is
    // not reported.
    const QStringList arguments = app.arguments().mid(1);
    const QString folder = arguments.value(0, QStringLiteral("build/screenshots"));
    const QStringList only = arguments.mid(1);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "mox3_screenshots: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    int failures = 0;
    for (const Shot& shot : kShots) {
        const QString file = QString::fromLatin1(shot.file);
        if (!only.isEmpty() && !only.contains(file))
            continue;
        const QString path = QDir(folder).filePath(file);
        const QImage image = shot.draw();
        // A null image or a failed save is counted and reported, and the loop moves on to the
        // remaining shots. Any failure makes the exit code 1.
        if (image.isNull() || !image.save(path, "PNG")) {
            std::fprintf(stderr, "mox3_screenshots: %s not written\n", qPrintable(path));
            ++failures;
            continue;
        }
        std::printf("%s (%dx%d)\n", qPrintable(path), image.width(), image.height());
    }
    // This runs once after the loop, whether or not any shot failed.
    ReleaseDataModules();
    return failures == 0 ? 0 : 1;
}
