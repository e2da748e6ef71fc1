// import: an unattended import of an exchange file into a database, placed as a person would place it
// in the import window: by names, by explicit drops, or by the links of an earlier import.
#include "Arguments.h"
#include "Checks.h"
#include "CliInteraction.h"
#include "Commands.h"

#include "common/Readable.h"
#include "database/DbMessage.h"
#include "database/ImportLock.h"
#include "exchange/ReferenceSync.h"
#include "workflow/ImportRun.h"
#include "workflow/ImportSummary.h"

#include <algorithm>
#include <cstdio>

namespace {

void Print(const QString& text) { std::printf("%s\n", text.toUtf8().constData()); }

// What to do with reference entries that the target holds under the same key with other data.
struct OnExists {
    enum class Kind { Refuse, Update, Add } kind = Kind::Refuse;
    QString text; // the additional parameter of the added entries
};

OnExists ParseOnExists(const QString& value)
{
    OnExists policy;
    if (value.isEmpty())
        return policy;
    if (value == QLatin1String("update")) {
        policy.kind = OnExists::Kind::Update;
    } else if (value.startsWith(QLatin1String("add:")) && !value.mid(4).trimmed().isEmpty()) {
        policy.kind = OnExists::Kind::Add;
        policy.text = value.mid(4);
    } else {
        throw UsageError(QStringLiteral("--on-exists принимает update или add:TEXT (TEXT — непустой дополнительный параметр), а не %1").arg(Quoted(value)));
    }
    return policy;
}

// The comparison and the additional-parameter question answered from the command line.
class ImportInteraction final : public CliInteraction {
public:
    explicit ImportInteraction(OnExists policy) : policy_(std::move(policy)) {}

    QStringList refused; // entries that exist with other data, when the import may not touch them

    bool compareReferences(std::vector<TCompareRow>& table) override
    {
        for (TCompareRow& row : table) {
            if (row.Sync != kSyncExists)
                continue;
            switch (policy_.kind) {
            case OnExists::Kind::Refuse:
                refused << QStringLiteral("%3 %4 (ключ в файле %1, в базе %2)").arg(row.IDXML).arg(row.IDBD).arg(row.Type, Quoted(row.Name));
                break;
            case OnExists::Kind::Update:
                ChooseSyncAction(row, TSyncAction::Update);
                break;
            case OnExists::Kind::Add:
                ChooseSyncAction(row, TSyncAction::Add);
                break;
            }
        }
        return refused.isEmpty();
    }

    bool askAddStr(AddStrRequest& request) override
    {
        if (policy_.kind != OnExists::Kind::Add)
            return false;
        request.text = policy_.text;
        request.applyToAll = true;
        if (request.acceptAdd && !request.acceptAdd(policy_.text))
            throw CommandError(QStringLiteral("дополнительный параметр %1 уже есть у записи %2 в базе: укажите другой")
                                   .arg(Quoted(policy_.text), Quoted(request.description)));
        return true;
    }

    // Another import into the same database holds the import lock, or another program holds the
    // database: said once each, while the run waits.
    void showStatus(const QString& text) override
    {
        if ((text != ImportLockWaitText() && text != HeldDatabaseWaitText()) || toldWaiting_.contains(text))
            return;
        toldWaiting_ << text;
        Print(text);
        std::fflush(stdout);
    }

    // The summary lists the skipped rows; here only the closing words.
    void showErrorList(const QStringList&, const QString& caption) override { Print(caption); }

    // A taken parameter is reported by the error above, with the entry's name.
    void showMessage(MessageKind kind, const QString& text, const QString& caption) override
    {
        if (text != QLatin1String("Для добавления необходимо изменить параметр"))
            CliInteraction::showMessage(kind, text, caption);
    }

private:
    OnExists policy_;
    QStringList toldWaiting_;
};

struct Placement {
    qint32 file = 0;
    qint32 target = 0;
};

std::vector<Placement> ParsePlacements(const QStringList& values)
{
    std::vector<Placement> placements;
    for (const QString& value : values) {
        const QStringList parts = value.split(QLatin1Char(':'));
        bool fileOk = false, targetOk = false;
        Placement p;
        if (parts.size() == 2) {
            p.file = parts[0].toInt(&fileOk);
            p.target = parts[1].toInt(&targetOk);
        }
        if (!fileOk || !targetOk)
            throw UsageError(QStringLiteral("--place принимает FILE_GUID:DB_GUID (ключ объекта в файле и ключ объекта в базе), а не %1").arg(Quoted(value)));
        placements.push_back(p);
    }
    return placements;
}

} // namespace

int RunImport(const QStringList& list)
{
    const Arguments args(list,
                         {QStringLiteral("--no-topology"), QStringLiteral("--samples"), QStringLiteral("--results"),
                          QStringLiteral("--coords"), QStringLiteral("--dry-run"), QStringLiteral("--allow-missing-references")},
                         {QStringLiteral("--place"), QStringLiteral("--links"), QStringLiteral("--save-links"),
                          QStringLiteral("--on-exists")});
    args.expectPositional({QStringLiteral("база данных"), QStringLiteral("файл обмена")});
    const QString database = args.positional()[0];
    const QString file = args.positional()[1];
    const OnExists policy = ParseOnExists(args.value(QStringLiteral("--on-exists")));
    const std::vector<Placement> placements = ParsePlacements(args.values(QStringLiteral("--place")));
    const QString links = args.value(QStringLiteral("--links"));
    const QString saveLinks = args.value(QStringLiteral("--save-links"));
    const bool dryRun = args.has(QStringLiteral("--dry-run"));
    RequireDatabase(database);
    RequireReadable(file, QStringLiteral("файл обмена"));
    if (!links.isEmpty())
        RequireNodeLinks(links);
    // The node links are written after the commit: a file that could not be written must stop the run
    // before it, and the file must not be one the run reads or changes.
    if (!saveLinks.isEmpty()) {
        RequireWritable(saveLinks, QStringLiteral("файл связей узлов"));
        RequireOtherFile(saveLinks, QStringLiteral("файл связей узлов"), database, QStringLiteral("база данных"));
        RequireOtherFile(saveLinks, QStringLiteral("файл связей узлов"), file, QStringLiteral("файл обмена"));
    }

    TImportRun run(database);
    TALLFiders& all = run.Container();
    run.ReadFile(file, true);
    // A file lacking references its rows need is refused unless told to import without them.
    if (!all.CanWriteBD && !args.has(QStringLiteral("--allow-missing-references"))) {
        Print(QStringLiteral("Импорт не выполнен: в файле нет значений, на которые он ссылается:"));
        for (const QString& line : all.ErrList())
            Print(QStringLiteral("  ") + line);
        Print(QStringLiteral("Укажите --allow-missing-references, чтобы импортировать без них "
                             "(строки, которым они нужны, будут пропущены или записаны без них и перечислены)."));
        return 3;
    }
    all.AllowMissingReferences = args.has(QStringLiteral("--allow-missing-references"));
    if (!all.ErrList().isEmpty()) {
        Print(QStringLiteral("В файле нет значений, на которые он ссылается:"));
        for (const QString& line : all.ErrList())
            Print(QStringLiteral("  ") + line);
    }
    if (!links.isEmpty())
        run.LoadNodeLinks(links);
    run.SetTopology(!args.has(QStringLiteral("--no-topology")));
    run.SetMeasurements(args.has(QStringLiteral("--samples")), args.has(QStringLiteral("--results")));
    run.SetGenCoors(args.has(QStringLiteral("--coords")));

    ImportInteraction interaction(policy);
    InteractionScope scope(interaction);
    ImportPlacement& plan = run.Placement();
    if (!links.isEmpty())
        Print(QStringLiteral("Размещено по связям узлов: %1").arg(plan.PlaceByLinks()));
    for (const Placement& p : placements) {
        TExchangeTreeNode* s = plan.FindFile(p.file);
        if (!s)
            throw CommandError(QStringLiteral("в файле обмена нет объекта с ключом %1 (--place %1:%2)").arg(p.file).arg(p.target));
        TmoxTreeNode* t = plan.FindTarget(p.target);
        if (!t)
            throw CommandError(QStringLiteral("в базе данных нет объекта с ключом %2 (--place %1:%2)").arg(p.file).arg(p.target));
        const ImportPlacement::TDropResult result = plan.DropOn(*s, *t);
        if (result.kind == ImportPlacement::Drop::WrongLevel || result.kind == ImportPlacement::Drop::VoltageMismatch)
            throw CommandError(QStringLiteral("%3 нельзя поместить в %4: %5 (--place %1:%2)")
                                   .arg(p.file)
                                   .arg(p.target)
                                   .arg(Quoted(s->Text()), Quoted(t->Text()), result.message));
    }
    if (placements.empty())
        plan.PlaceByNames();

    const TPlacedCounts placed = run.Placed();
    const QStringList skipped = plan.Skipped();
    const TNotPlaced notPlaced = plan.NotPlaced();
    if (placed.Empty()) {
        if (const QString line = NotPlacedLine(notPlaced); !line.isEmpty())
            Print(QStringLiteral("  ") + line);
        for (const QString& line : skipped)
            Print(QStringLiteral("  ") + line);
        throw CommandError(QStringLiteral("нечего импортировать: ни один объект файла не размещён"));
    }

    all.SilentMode = false; // the comparison goes through the interaction, which applies --on-exists
    if (!run.Store(dryRun)) {
        if (interaction.refused.isEmpty())
            return 1; // the reason has been printed
        Print(QStringLiteral("Импорт не выполнен: записи справочников есть в базе с другими данными (существует):"));
        for (const QString& line : interaction.refused)
            Print(QStringLiteral("  ") + line);
        Print(QStringLiteral("Укажите --on-exists update (обновить записи базы) или --on-exists add:ТЕКСТ "
                             "(добавить записи с этим дополнительным параметром)."));
        return 3;
    }
    // What another import committed while this one waited is only added to.
    for (const QString& line : ImportSummaryLines(all, StoredCounts(all, placed), notPlaced, skipped + all.ErrList()))
        Print(line);
    if (!saveLinks.isEmpty()) {
        if (dryRun) {
            Print(QStringLiteral("Связи узлов не записаны: пробный импорт ничего не сохранил."));
        } else {
            try {
                run.SaveNodeLinks(saveLinks);
            } catch (const std::exception& error) {
                throw CommandError(QStringLiteral("импорт записан в базу данных, но файл связей узлов не записан: %1")
                                       .arg(ReadableMessage(error)));
            }
            Print(QStringLiteral("Связи узлов записаны: %1 (%2)").arg(saveLinks).arg(all.GUIDEx.Count()));
        }
    }
    return 0;
}
