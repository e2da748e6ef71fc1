// mox3: the desktop exchange tool.
#include "database/DataModules.h"
#include "database/ProcessStop.h"
#include "database/SettingsStore.h"
#include "gui/GuiInteraction.h"
#include "gui/MainWindow.h"
#include "gui/QtTranslations.h"

#include <QApplication>
#include <QMetaObject>
#include <QScreen>

namespace {

// The code the program ends with; a program told to stop ends at once with the stop's code.
int EndCode(int code)
{
    ReleaseDataModules();
    if (StopRequested())
        EndStoppedProcess(StopExitCode());
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    // Told to end (SIGTERM, SIGINT, SIGHUP): the database work in progress is interrupted (its rollback
    // still runs) and every event loop ends, the modal windows' too; main then lets the attachments go.
    StartStopWatcher({[] {
                          if (QCoreApplication* app = QCoreApplication::instance())
                              QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(StopExitCode()); },
                                                        Qt::QueuedConnection);
                      },
                      {}});
    QApplication app(argc, argv);
    // The window system's library ends the process with exit() when the display connection breaks (the
    // session ended): the import in progress is rolled back and the attachments let go first.
    StopAtUnplannedExit(1, QStringLiteral("работа прервана: связь с экраном потеряна"));
    InstallQtTranslations(app);
    InitRegistryStore();
    InitDataModule();

    TfrmCreateXML window;
    GuiInteraction interaction(&window);
    InteractionScope scope(interaction);

    // Started for an import ("I", the database, the exchange file): the import window only, then the end.
    if (window.FormShow(app.arguments().mid(1)))
        return EndCode(0);
    if (StopRequested())
        return EndCode(0);
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    return EndCode(app.exec());
}
