#include "workflow/ImportRun.h"

#include "database/DataModules.h"
#include "database/DbError.h"
#include "exchange/FiderStoring.h"
#include "exchange/FileReader.h"

#include <QFileInfo>

TImportRun::TImportRun(const QString& database)
{
    all_.FileBD = database;
    Include(all_.Options, flXML_Read);
}

TImportRun::~TImportRun() = default;

void TImportRun::ReadFile(const QString& file, bool silent)
{
    placement_.reset();
    all_.SilentMode = silent;
    all_.FileXML = file;
    Include(all_.Options, flXML_Read);
    if (!ReadXML(all_, file))
        throw DbError(QStringLiteral("файл обмена %1 не прочитан").arg(file));
}

void TImportRun::LoadNodeLinks(const QString& file) { ::LoadNodeLinks(all_.GUIDEx, file); }

void TImportRun::SaveNodeLinks(const QString& file) const { ::SaveNodeLinks(all_.GUIDEx, file); }

void TImportRun::SetTopology(bool topology)
{
    const auto choose = [topology](flOption& options) {
        topology ? Include(options, flTopology) : Exclude(options, flTopology);
    };
    choose(all_.Options);
    for (int i = 0; i < all_.CountFiders(); ++i)
        choose(all_.Fider(i)->Options);
    for (int i = 0; i < all_.LVFiderCount(); ++i)
        choose(all_.LVFider(i)->Options);
}

void TImportRun::SetMeasurements(bool samples, bool results)
{
    samples ? Include(all_.Options, flSelectedSamples) : Exclude(all_.Options, flSelectedSamples);
    results ? Include(all_.Options, flSelectedResults) : Exclude(all_.Options, flSelectedResults);
    all_.CopyMeasurementChoice(samples, results);
}

ImportPlacement& TImportRun::Placement()
{
    if (!placement_) {
        RefData().setDatabase(all_.FileBD);
        placement_ = std::make_unique<ImportPlacement>(all_, RefData().SQLConnection);
    }
    return *placement_;
}

TPlacedCounts TImportRun::Placed() const
{
    TPlacedCounts counts;
    for (int i = 0; i < all_.CountFiders(); ++i) {
        const TFiderClass& f = *all_.Fider(i);
        if (f.selected)
            ++(f.SamplesOnly ? counts.samplesOnly : counts.newFiders);
    }
    for (int i = 0; i < all_.LVFiderCount(); ++i)
        counts.lvFiders += all_.LVFider(i)->selected ? 1 : 0;
    return counts;
}

bool TImportRun::Store(bool dryRun)
{
    all_.DryRun = dryRun;
    return WriteBD_2(all_);
}

QStringList RunImport(const QString& database, const QString& file, bool silent)
{
    DecimalSeparatorScope separator;
    TALLFiders all;
    all.SilentMode = silent;
    all.FileBD = IsServerDatabaseString(database) || QFileInfo::exists(database) ? database : QString();
    all.FileXML = QFileInfo::exists(file) ? file : QString();
    WriteBD(all);
    return all.ErrList();
}
