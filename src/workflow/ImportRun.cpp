/*
 * Carries an import from reading to storing. TImportRun owns the target connection, an optional
 * source connection and the container. Its read methods drop any earlier placement, then fill the
 * container through ReadImportFile or ReadImportSource. A source database is first exported to a
 * temporary XML file and read like an exchange file, after which the container names the database
 * again. Placement is built lazily from the container and the target, so it is asked for after a
 * read. Store and WriteBD both end in WriteBD_2.
 */
#include "workflow/ImportRun.h"

#include "database/SettingsStore.h"
#include "database/DbError.h"
#include "exchange/ExchangeInteraction.h"
#include "exchange/FiderLoading.h"
#include "exchange/FiderStoring.h"
#include "exchange/FileReader.h"

#include "workflow/ExportRun.h"

#include <QFileInfo>
#include <QTemporaryDir>

TImportRun::TImportRun(const QString& database)
{
    target_.setParams(UnattendedParams(database));
    all_.FileBD = database;
    Include(all_.Options, flXML_Read);
}

TImportRun::~TImportRun() = default;

void ReadImportFile(TALLFiders& all, const QString& file)
{
    // Empties everything an earlier read left: the container itself, its 0.38 kV lines (removed
    // from the last down), the node links, the periods and the feeders listed for deletion. It
    // runs before reading and again after a failed read.
    const auto forgetFile = [&all] {
        all.Clear();
        while (all.LVFiderCount() > 0)
            all.DeleteLVFider(all.LVFiderCount() - 1);
        all.ExLines().Clear();
        all.Periods().clear();
        all.DelFiders().clear();
    };
    forgetFile();
    all.FileXML = file;
    Include(all.Options, flXML_Read);
    try {
        if (!ReadXML(all, file))
            throw DbError(QStringLiteral("файл обмена %1 не прочитан").arg(file));
    } catch (...) {
        // Nothing of a file read halfway stays behind.
        forgetFile();
        all.FileXML.clear();
        throw;
    }
    // Selections are cleared only after a successful read, so nothing of the new file is placed
    // yet.
    all.ResetWriteSelection();
}

void ReadImportSource(TALLFiders& all, const QString& source, std::unique_ptr<DbConnection>& sourceConnection)
{
    sourceConnection.reset();
    if (QFileInfo(source).suffix().toUpper() == QLatin1String("XML")) {
        ReadImportFile(all, source);
        return;
    }
    // The folder and the XML exported into it are removed when the function returns, which is
    // after the file has been read.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw DbError(QStringLiteral("не удалось создать временную папку для чтения базы данных %1").arg(source));
    const QString file = folder.filePath(QStringLiteral("source.xml"));
    {
        TExportRun run;
        run.Container().SilentMode = true;
        run.SetTopology(true);
        run.SetMeasurements(true, true);
        if (!run.OpenSource(source))
            throw DbError(QStringLiteral("база данных %1 не открыта").arg(source));
        run.AddFeeders(run.AllFeeders());
        run.Write(file);
    }
    ReadImportFile(all, file);
    // Overwrites the temporary path that ReadImportFile stored, so the container names the source
    // database instead.
    all.FileXML = source;
    sourceConnection = std::make_unique<DbConnection>();
    sourceConnection->setParams(UnattendedParams(source));
}

void SetImportTopology(TALLFiders& all, bool topology)
{
    const auto choose = [topology](flOption& options) {
        topology ? Include(options, flTopology) : Exclude(options, flTopology);
    };
    choose(all.Options);
    for (int i = 0; i < all.CountFiders(); ++i)
        choose(all.Fider(i)->Options);
    for (int i = 0; i < all.LVFiderCount(); ++i)
        choose(all.LVFider(i)->Options);
}

void TImportRun::ReadFile(const QString& file, bool silent)
{
    // A placement built over the previous content is dropped. A plain file read also drops any
    // source connection, so Store then passes null for the source.
    placement_.reset();
    source_.reset();
    all_.SilentMode = silent;
    ReadImportFile(all_, file);
}

void TImportRun::ReadSource(const QString& source, bool silent)
{
    // ReadImportSource resets or refills the source connection itself.
    placement_.reset();
    all_.SilentMode = silent;
    ReadImportSource(all_, source, source_);
}

void TImportRun::LoadNodeLinks(const QString& file) { ::LoadNodeLinks(all_.GUIDEx, file); }

void TImportRun::SaveNodeLinks(const QString& file) const { ::SaveNodeLinks(all_.GUIDEx, file); }

void TImportRun::SetTopology(bool topology) { SetImportTopology(all_, topology); }

void TImportRun::SetMeasurements(bool samples, bool results)
{
    samples ? Include(all_.Options, flSelectedSamples) : Exclude(all_.Options, flSelectedSamples);
    results ? Include(all_.Options, flSelectedResults) : Exclude(all_.Options, flSelectedResults);
    all_.CopyMeasurementChoice(samples, results);
}

ImportPlacement& TImportRun::Placement()
{
    // Built on the first call over the container and the target. ReadFile and ReadSource reset it,
    // so the next call rebuilds it for the new content.
    if (!placement_)
        placement_ = std::make_unique<ImportPlacement>(all_, target_);
    return *placement_;
}

TPlacedCounts PlacedCounts(const TALLFiders& all)
{
    TPlacedCounts counts;
    for (int i = 0; i < all.CountFiders(); ++i) {
        const TFiderClass& f = *all.Fider(i);
        if (f.selected)
            ++(f.SamplesOnly ? counts.samplesOnly : counts.newFiders);
    }
    for (int i = 0; i < all.LVFiderCount(); ++i)
        counts.lvFiders += all.LVFider(i)->selected ? 1 : 0;
    return counts;
}

TPlacedCounts TImportRun::Placed() const { return PlacedCounts(all_); }

bool TImportRun::Store(bool dryRun)
{
    all_.DryRun = dryRun;
    return WriteBD_2(target_, all_, source_.get());
}

bool WriteBD(DbConnection& target, TALLFiders& all)
{
    // Returns false before opening anything when the file's reference check forbade writing.
    if (!all.CanWriteBD || !OpenBD(target, all, false))
        return false;
    all.ResetWriteSelection();
    if (!ExchangeUi().showMerge(all))
        return false;
    return WriteBD_2(target, all);
}

QStringList RunImport(const QString& database, const QString& file, bool silent)
{
    DecimalSeparatorScope separator;
    TALLFiders all;
    all.SilentMode = silent;
    // A string that is neither a server string nor an existing file becomes empty, so WriteBD asks
    // for the database; the same holds for the exchange file in the import window.
    all.FileBD = IsServerDatabaseString(database) || QFileInfo::exists(database) ? database : QString();
    all.FileXML = QFileInfo::exists(file) ? file : QString();
    // The import's own connection to its target (WriteBD points it at the database chosen).
    DbConnection target;
    target.setParams(UnattendedParams(all.FileBD));
    // The result of WriteBD is dropped; callers get only the error lines collected.
    WriteBD(target, all);
    return all.ErrList();
}
