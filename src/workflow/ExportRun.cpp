/*
 * Walks one export through a single source connection and one TALLFiders container: OpenSource
 * sets the database name and opens it, starting snapshot reads only once, AllFeeders and
 * AddFeeders fill the container, the Set methods switch option flags, and Write passes the
 * container and connection to WriteXML.
 */
#include "workflow/ExportRun.h"

#include "exchange/FiderLoading.h"
#include "exchange/FileWriter.h"
#include "exchange/LoadRows.h"

#include "database/SettingsStore.h"

TExportRun::TExportRun() { source_.setParams(UnattendedParams(QString())); }

TExportRun::~TExportRun() = default;

bool TExportRun::OpenSource(const QString& database)
{
    // On before the connection moves to the source: the snapshot starts with the first read there.
    if (!snapshot_)
        snapshot_ = std::make_unique<SnapshotReads>(source_);
    all_.FileBD = database;
    return OpenBD(source_, all_, true);
}

std::vector<qint32> TExportRun::AllFeeders()
{
    std::vector<qint32> keys;
    // Keys come back in ascending GUID order; a source with no feeders gives an empty vector.
    Rows rows(source_, QStringLiteral(R"(select GUID from "Fiders" order by GUID)"), std::vector<QVariant>{});
    while (rows.next())
        keys.push_back(rows.i32(0));
    return keys;
}

void TExportRun::AddFeeders(const std::vector<qint32>& keys) { AddFidersBD(source_, all_, keys); }

void TExportRun::SetTopology(bool topology)
{
    topology ? Include(all_.Options, flTopology) : Exclude(all_.Options, flTopology);
}

void TExportRun::SetMeasurements(bool samples, bool results)
{
    samples ? Include(all_.Options, flSelectedSamples) : Exclude(all_.Options, flSelectedSamples);
    results ? Include(all_.Options, flSelectedResults) : Exclude(all_.Options, flSelectedResults);
    // The option flags and the container's own copy of the choice are set together.
    all_.CopyMeasurementChoice(samples, results);
}

bool TExportRun::Write(const QString& file)
{
    all_.FileXML = file;
    return WriteXML(all_, &source_);
}
