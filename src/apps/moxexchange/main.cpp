// moxexchange: the unattended side of the exchange tool.
#include "CliInteraction.h"
#include "Commands.h"

#include "database/DataModules.h"
#include "database/DbError.h"
#include "database/SettingsStore.h"
#include "exchange/ExchangeFile.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>

namespace {

struct Command {
    const char* name;
    const char* usage;
    const char* summary;
    std::function<int(const QStringList&)> run;
};

const Command kCommands[] = {
    {"create-db", "moxexchange create-db DB [--demo] [--feeders N] [--seed S] [--company NAME] [--force]",
     "create a database with the schema (and the demo network with --demo, or one company with --company)",
     RunCreateDb},
    {"db-info", "moxexchange db-info DB",
     "log in to a database and print the server version and what the database holds", RunDbInfo},
    {"export", "moxexchange export DB FILE [--feeder GUID]... [--no-topology] [--samples] [--results] [--idbd TEXT]",
     "write the named feeders (all feeders when none is named) of a database to an exchange file", RunExport},
    {"info", "moxexchange info FILE",
     "read an exchange file as an import would and print what it holds and which references it lacks "
     "(exit code 3 when some are missing)", RunInfo},
    {"import",
     "moxexchange import DB FILE [--no-topology] [--samples] [--results] [--coords] [--place FILE_GUID:DB_GUID]... "
     "[--links MAPFILE] [--save-links MAPFILE] [--on-exists update|add:TEXT] [--allow-missing-references] [--dry-run]",
     "import an exchange file into a database in one transaction. Without --place, the file's hierarchy is "
     "mirrored by names (a feeder whose name its section has already receives only samples and results); "
     "--place drops one file object onto a target object one level up, and then only placed objects are "
     "imported; --links places the feeders an earlier import linked (its --save-links file); reference "
     "entries that exist with other data are refused (exit code 3) unless --on-exists says what to do; "
     "a file lacking references its feeders need is refused (exit code 3) unless --allow-missing-references "
     "(the rows that need them are then left out or stored without them, each listed); "
     "--dry-run stores and rolls back",
     RunImport},
};

void PrintHelp()
{
    std::printf("moxexchange: moves feeders between loss-calculation databases through exchange files.\n\n");
    std::printf("Usage:\n");
    for (const Command& c : kCommands)
        std::printf("  %s\n      %s\n", c.usage, c.summary);
    std::printf("\nDatabases: a file path (embedded engine) or host:path, host/port:path (a Firebird server).\n"
                "Credentials of unattended connections: ISC_USER and ISC_PASSWORD when set.\n"
                "Exit codes: 0 success, 1 error, 2 wrong arguments, 3 references missing (info, import) or refused (import).\n");
}

// One line on stderr, also for the engine's messages of several lines.
void PrintError(const QString& text)
{
    std::fprintf(stderr, "moxexchange: %s\n", OneLineMessage(text).toUtf8().constData());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: moxexchange COMMAND ... (moxexchange --help)\n");
        return 2;
    }
    if (arguments.front() == QLatin1String("--help") || arguments.front() == QLatin1String("-h")) {
        PrintHelp();
        return 0;
    }
    const QString name = arguments.takeFirst();
    for (const Command& command : kCommands) {
        if (name != QLatin1String(command.name))
            continue;
        CliInteraction interaction;
        InteractionScope scope(interaction);
        int code = 1;
        try {
            InitRegistryStore();
            code = command.run(arguments);
        } catch (const UsageError& error) {
            // Our own one-line text, which names options ("--place"): printed as it is.
            std::fprintf(stderr, "moxexchange: %s\n", error.what());
            std::fprintf(stderr, "usage: %s\n", command.usage);
            code = 2;
        } catch (const DbError& error) {
            PrintError(error.message());
            code = 1;
        } catch (const ExchangeFormatError& error) {
            PrintError(error.message());
            code = 1;
        } catch (const std::exception& error) {
            PrintError(QString::fromUtf8(error.what()));
            code = 1;
        }
        ReleaseDataModules();
        return code;
    }
    PrintError(QStringLiteral("unknown command \"%1\"").arg(name));
    std::fprintf(stderr, "usage: moxexchange COMMAND ... (moxexchange --help)\n");
    return 2;
}
