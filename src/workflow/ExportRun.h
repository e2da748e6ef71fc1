#pragma once
// The export road, as the export window and the command-line export both walk it: a source database,
// the feeders taken from it, what goes along with them, and the exchange file written at the end.
//
// Everything the run reads from its source, from the sample dates OpenSource reads to the samples and
// reference entries Write reads again, comes from one snapshot of the database taken at the first of
// those reads: what another connection commits meanwhile (an import, say) is in the file wholly or not
// at all.

#include "database/DbConnection.h"
#include "exchange/AllFiders.h"

#include <QString>

#include <memory>
#include <vector>

class SnapshotReads;

class TExportRun {
public:
    TExportRun();
    ~TExportRun();
    TExportRun(const TExportRun&) = delete;
    TExportRun& operator=(const TExportRun&) = delete;

    TALLFiders& Container() { return all_; }
    // The run's own connection to its source.
    DbConnection& Source() { return source_; }

    // Makes `database` the source (the run's connection opens on it) and reads its sample dates and
    // periods. An empty name asks for the database. False when the user cancelled that choice.
    bool OpenSource(const QString& database);
    // Every feeder of the source, by key.
    std::vector<qint32> AllFeeders();
    // Takes feeders into the exchange with everything below them (a feeder taken already stays once).
    void AddFeeders(const std::vector<qint32>& keys);

    // What goes along, as the window's check boxes choose it: the feeders' schemes; samples and
    // results of the chosen sample dates (the choice reaches every feeder and 0.38 kV line).
    void SetTopology(bool topology);
    void SetMeasurements(bool samples, bool results);
    // The identifier of the source database written into the file.
    void SetIdentifier(const QString& idbd) { all_.IDBD = idbd; }

    // Writes the exchange file: `file`, or the one chosen in the save dialog when empty. An existing
    // file is replaced only once the new one is complete. False when the user cancelled the dialog.
    bool Write(const QString& file = {});

private:
    // The source's connection, with the user name and password of unattended connections
    // (database/SettingsStore.h).
    DbConnection source_;
    TALLFiders all_;
    // Snapshot reads on the source's connection from OpenSource on, for as long as the run lives.
    std::unique_ptr<SnapshotReads> snapshot_;
};
