/*
 * Shows two buttons that each ask for a database, record it among the recent ones and start an
 * export or an import on it. It also runs an import straight from the program arguments. A
 * std::exception thrown anywhere in these steps ends as one error message instead of leaving the
 * handler.
 */
#include "gui/MainWindow.h"

#include "common/DecimalSeparator.h"
#include "common/UserInteraction.h"
#include "database/DbMessage.h"
#include "database/SettingsStore.h"
#include "gui/ExportWindow.h"
#include "workflow/ImportRun.h"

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
    connect(Button6, &QPushButton::clicked, this, &TfrmCreateXML::Button6Click);
}

void TfrmCreateXML::Button4Click()
{
    try {
        const QString database = Interaction().askDatabase(RecentDatabases());
        // An empty name means the choice was cancelled, and nothing is remembered.
        if (database.isEmpty())
            return;
        RememberDatabase(database);
        RunExport(database, this);
    } catch (const std::exception& error) {
        Interaction().showMessage(MessageKind::Error, ReadableMessage(error));
    }
}

void TfrmCreateXML::Button6Click()
{
    // Made before the try, so it lasts through the error message as well.
    const DecimalSeparatorScope separator;
    try {
        const QString database = Interaction().askDatabase(RecentDatabases());
        if (database.isEmpty())
            return;
        RememberDatabase(database);
        // No exchange file is passed, and false marks an interactive run, unlike the command-line
        // call in FormShow.
        const QStringList lines = RunImport(database, QString(), false);
        if (!lines.isEmpty())
            Interaction().showMessage(MessageKind::Information, lines.join(QLatin1Char('\n')), QStringLiteral("MOX 3"));
    } catch (const std::exception& error) {
        Interaction().showMessage(MessageKind::Error, ReadableMessage(error));
    }
}

bool TfrmCreateXML::FormShow(const QStringList& arguments)
{
    SMode = false;
    const DecimalSeparatorScope separator;
    // Anything but a first argument of "I" leaves SMode false and lets the main window show.
    if (arguments.isEmpty() || arguments.front() != QLatin1String("I"))
        return false;
    SMode = true;
    try {
        // Missing arguments arrive as empty strings, because QStringList::value returns a default
        // value out of range.
        RunImport(arguments.value(1), arguments.value(2), true);
    } catch (const std::exception& error) {
        Interaction().showMessage(MessageKind::Error, ReadableMessage(error));
    }
    // Still true after a failed import, so the program ends once the error has been shown.
    return SMode;
}
