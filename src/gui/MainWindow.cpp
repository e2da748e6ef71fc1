#include "gui/MainWindow.h"

#include "common/UserInteraction.h"
#include "database/DbMessage.h"
#include "database/SettingsStore.h"
#include "gui/ExportWindow.h"

#include <QPushButton>

#include <exception>

TfrmCreateXML::TfrmCreateXML(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("MOX 3"));
    setFixedSize(297, 112);
    Button4 = new QPushButton(QStringLiteral("Экспорт XML"), this);
    Button4->setGeometry(8, 16, 129, 81);
    Button6 = new QPushButton(QStringLiteral("ИмпортXML"), this);
    Button6->setGeometry(152, 16, 129, 81);
    connect(Button4, &QPushButton::clicked, this, &TfrmCreateXML::Button4Click);
    // The import arrives with its window; until then the command is not offered.
    Button6->setEnabled(false);
}

void TfrmCreateXML::Button4Click()
{
    try {
        const QString database = Interaction().askDatabase(RecentDatabases());
        if (database.isEmpty())
            return;
        RememberDatabase(database);
        RunExport(database, this);
    } catch (const std::exception& error) {
        Interaction().showMessage(MessageKind::Error, ReadableMessage(error));
    }
}
