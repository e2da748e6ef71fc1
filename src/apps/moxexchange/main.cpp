// moxexchange: the unattended side of the exchange tool.
#include "CliInteraction.h"
#include "Commands.h"

#include "common/Readable.h"
#include "database/DataModules.h"
#include "database/DbMessage.h"
#include "database/ProcessStop.h"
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
     "создать базу данных со схемой (с демонстрационной сетью при --demo, с одной компанией при --company); "
     "существующий файл заменяется только при --force и только готовой новой базой",
     RunCreateDb},
    {"db-info", "moxexchange db-info DB",
     "подключиться к базе данных и показать версию сервера и что в ней есть", RunDbInfo},
    {"export", "moxexchange export DB FILE [--feeder GUID]... [--no-topology] [--samples] [--results] [--idbd TEXT]",
     "выгрузить названные фидеры (все, если ни один не назван) базы данных в файл обмена", RunExport},
    {"info", "moxexchange info FILE",
     "прочитать файл обмена, как его читает импорт, показать, что в нём есть и каких значений справочников "
     "в нём нет (код выхода 3, если их нет)", RunInfo},
    {"import",
     "moxexchange import DB FILE [--no-topology] [--samples] [--results] [--coords] [--place FILE_GUID:DB_GUID]... "
     "[--links MAPFILE] [--save-links MAPFILE] [--on-exists update|add:TEXT] [--allow-missing-references] [--dry-run]",
     "импортировать файл обмена в базу данных одной транзакцией. Без --place иерархия файла повторяется по "
     "названиям (фидер, название которого в секции уже есть, получает только замеры и результаты); --place "
     "помещает объект файла на объект базы уровнем выше, и тогда импортируются только помещённые объекты; "
     "--links помещает фидеры, связанные прежним импортом (его файл --save-links); записи справочников, которые "
     "есть в базе с другими данными, не принимаются (код выхода 3), пока --on-exists не скажет, что делать; "
     "файл, в котором нет значений справочников, нужных его фидерам, не принимается (код выхода 3), пока не "
     "указан --allow-missing-references (тогда строки, которым они нужны, пропускаются или записываются без "
     "них, и каждая названа); --dry-run записывает и откатывает",
     RunImport},
};

void PrintHelp()
{
    std::printf("moxexchange: перенос фидеров между базами данных расчёта потерь через файлы обмена.\n\n");
    std::printf("Использование:\n");
    for (const Command& c : kCommands)
        std::printf("  %s\n      %s\n", c.usage, c.summary);
    std::printf("\nБаза данных: путь к файлу (встроенный сервер) или host:path, host/port:path (сервер Firebird).\n"
                "Имя пользователя и пароль для работы без диалога: ISC_USER и ISC_PASSWORD, если заданы.\n"
                "Коды выхода: 0 успех, 1 ошибка, 2 неверные аргументы, 3 в файле нет нужных значений справочников "
                "(info, import) или записи справочников есть в базе с другими данными (import).\n");
}

// One line on stderr, also for a message of several lines.
void PrintError(const QString& text)
{
    QStringList lines;
    for (const QString& line : QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    std::fprintf(stderr, "moxexchange: %s\n", lines.join(QStringLiteral("; ")).toUtf8().constData());
}

const char kShortUsage[] = "использование: moxexchange КОМАНДА ... (moxexchange --help)\n";

} // namespace

int main(int argc, char** argv)
{
    // Told to end (SIGTERM, SIGINT, SIGHUP): the database work in progress fails at once, the import's
    // rollback and the release of the attachments still run, and the program ends with 128 + the
    // signal's number. One that does not end in time is ended by the watcher, with the same words.
    StartStopWatcher({{}, [] { PrintError(StopReason() + QStringLiteral(" (программа не завершилась вовремя и остановлена)")); }});
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        PrintError(QStringLiteral("не указана команда"));
        std::fprintf(stderr, "%s", kShortUsage);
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
            std::fprintf(stderr, "использование: %s\n", command.usage);
            code = 2;
        } catch (const ExchangeFormatError& error) {
            PrintError(error.message());
            code = 1;
        } catch (const std::exception& error) {
            // A database error in the user's words; any other its text.
            PrintError(ReadableMessage(error));
            code = 1;
        }
        ReleaseDataModules();
        // A command that failed because the program was told to stop said so; the code tells the signal.
        if (StopRequested())
            EndStoppedProcess(code != 0 ? StopExitCode() : code);
        return code;
    }
    PrintError(QStringLiteral("неизвестная команда %1").arg(Quoted(name)));
    std::fprintf(stderr, "%s", kShortUsage);
    return 2;
}
