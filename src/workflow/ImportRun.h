#pragma once
// The import road, as the import window and the command-line import both walk it: a target database,
// an exchange file read for import, the placement of the file's objects in the target, what goes along,
// and the store in one transaction at the end.
//
// The process-wide decimal separator that reading the file switches to is put back when the run ends.

#include "common/DecimalSeparator.h"
#include "database/DbConnection.h"
#include "exchange/AllFiders.h"
#include "workflow/ImportPlacement.h"

#include <QString>
#include <QStringList>

#include <memory>

// How many feeders an import writes, as placed.
struct TPlacedCounts {
    int newFiders = 0;   // written with their schemes below their new owners
    int samplesOnly = 0; // existing feeders that receive the file feeder's samples and results
    int lvFiders = 0;    // 0.38 kV lines written
    bool Empty() const { return newFiders + samplesOnly + lvFiders == 0; }
};

// Reads an exchange file for import into `all`, which may hold an earlier file: what that file left
// (its 0.38 kV lines, node links between feeders, periods, feeders listed for deletion) goes first, and
// nothing of the new file is placed yet. The values the file names but lacks are listed in the
// container's error list (in the check's window unless silent); such a file is not stored (CanWriteBD
// false) unless the container allows missing references. Throws when the file cannot be read.
void ReadImportFile(TALLFiders& all, const QString& file);
// Reads what an import takes from `source`: an exchange file (by its extension ".xml"), or a source
// database, whose every feeder with its scheme, samples and results is written to a temporary exchange
// file first (by an export run on its own connection) and read from there; the container then names
// the source database as its file, so that the store reads the source's reference entries, samples and
// results afresh. For a source database `sourceConnection` receives a connection of the import's own to
// it, for the store to read through (StoreImport's `source`); for a file it is emptied. The target's
// connection is not touched.
void ReadImportSource(TALLFiders& all, const QString& source, std::unique_ptr<DbConnection>& sourceConnection);
// Whether the schemes are written, for the container and every feeder and 0.38 kV line in it.
void SetImportTopology(TALLFiders& all, bool topology);

// How many feeders and 0.38 kV lines the container will write, as placed.
TPlacedCounts PlacedCounts(const TALLFiders& all);

// An import run works on connections of its own (with the user name and password of unattended
// connections, database/SettingsStore.h): one to its target, and, while a source database is what it
// imports, one to that source.
class TImportRun {
public:
    // An import into `database` (a file path or a server string).
    explicit TImportRun(const QString& database);
    ~TImportRun();
    TImportRun(const TImportRun&) = delete;
    TImportRun& operator=(const TImportRun&) = delete;

    TALLFiders& Container() { return all_; }
    // The run's connection to its target.
    DbConnection& Target() { return target_; }

    // Reads the exchange file for import. The values the file names but lacks are listed in the
    // container's error list (in the check's window unless silent), and such a file is not stored
    // (CanWriteBD false) unless the container allows missing references. Throws when the file cannot be
    // read.
    void ReadFile(const QString& file, bool silent);
    // Reads what the import takes from `source`, an exchange file or a source database
    // (ReadImportSource); a source database is read, and read again by the store, through a connection
    // of the run's own.
    void ReadSource(const QString& source, bool silent);
    // Reads the node links of an earlier import (which target object each object of a file became).
    void LoadNodeLinks(const QString& file);
    // Writes the node links this import made.
    void SaveNodeLinks(const QString& file) const;

    // What goes along, as the window's check boxes choose it: the schemes (of every feeder and
    // 0.38 kV line); samples and results of the chosen sample dates; generated scheme coordinates.
    void SetTopology(bool topology);
    void SetMeasurements(bool samples, bool results);
    void SetGenCoors(bool generate) { all_.GenCoors = generate; }

    // Where the file's objects go in the target: made on first use, after the file has been read.
    ImportPlacement& Placement();
    TPlacedCounts Placed() const;

    // Stores everything placed in one transaction (compares the reference books first; see WriteBD_2).
    // A dry run rolls back at the end. False when the comparison was cancelled or an error ended the
    // run; the target is then as it was.
    bool Store(bool dryRun = false);

private:
    DecimalSeparatorScope separator_;
    DbConnection target_;
    std::unique_ptr<DbConnection> source_; // while the container holds what a source database gave
    TALLFiders all_;
    std::unique_ptr<ImportPlacement> placement_;
};

// The whole import: unless the exchange file's reference check failed (CanWriteBD) or the target cannot
// be opened, every selection is reset and the import window lets the user place the file's objects;
// when it closes with OK, everything placed is stored (WriteBD_2). The target database (asked for when
// the container names none) becomes the database of `target`, a connection the caller keeps for it.
// False when nothing was stored.
bool WriteBD(DbConnection& target, TALLFiders& all);

// The import started from the main window or the command line: a fresh container for the target
// database (`database`, or asked for when no such file exists) and the exchange file (`file`, or chosen
// in the import window when no such file exists) goes through the import window and, confirmed there,
// is stored. A file that lacks references its rows need is not stored, silent or not: the rows would
// name rows of the target that are not theirs. Returns the error lines the import collected. The decimal
// separator is put back at the end.
QStringList RunImport(const QString& database, const QString& file, bool silent);
