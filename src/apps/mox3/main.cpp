// mox3: the desktop exchange tool.
#include "database/DataModules.h"
#include "database/SettingsStore.h"
#include "gui/GuiInteraction.h"
#include "gui/MainWindow.h"
#include "gui/QtTranslations.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallQtTranslations(app);
    InitRegistryStore();
    InitDataModule();

    TfrmCreateXML window;
    GuiInteraction interaction(&window);
    InteractionScope scope(interaction);

    // Started for an import ("I", the database, the exchange file): the import window only, then the end.
    if (window.FormShow(app.arguments().mid(1))) {
        ReleaseDataModules();
        return 0;
    }
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    const int code = app.exec();
    ReleaseDataModules();
    return code;
}
