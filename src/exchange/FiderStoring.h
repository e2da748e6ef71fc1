#pragma once
// Storing an import's feeders into the target database: new hierarchy levels, feeders with nodes,
// coordinates, generators, lines and sections, the links between feeders, 0.38 kV lines with their
// nodes, consumers and segments, and (through the sample writers) samples and results. Every new key
// is the one the insert returns; children are written with their parents' new keys and the
// identifier map records new against old.
//
// Everything writes through `target`, the target's connection the caller hands in, and runs in its open
// transaction (the import's). Rows the database refuses where
// the import can go on without them are skipped and named with the reason in the container's error
// list; errors that leave the import incomplete (a networks enterprise, coordinates or generator data
// that cannot be stored) throw, and the caller rolls the whole import back.

#include "exchange/AllFiders.h"

class DbConnection;

// Stores what the import window chose (selected feeders and 0.38 kV lines, their owners, the write-owner
// table) into the database of `target`: a source database's reference entries, samples and results are
// read afresh first, through `source`, the import's own connection open on it (the container names the
// source database as its file then; without that connection such a store throws std::logic_error); the
// target's import lock is taken (while another import into the target holds it, the status says so and
// the import waits), held until the write transaction has ended, and what the placement makes anew is
// checked against the target as it now stands (RecheckPlacement: another import may have stored the
// same levels and feeders meanwhile); the reference books are compared and every question of the comparison is answered; only then, on the
// target, in one transaction that asks nothing: the reference books are synchronised, listed feeders
// deleted, levels, sample dates, feeders and 0.38 kV lines stored. A row the target refuses for its own
// values is skipped and listed; any other database error (a lock conflict, a lost connection) rolls
// everything back. Committed at the end with a beep and
// "Данные сохранены." (as the caption of the list of skipped rows when there are any); a dry run
// (TALLFiders::DryRun) rolls back instead and says so. False when
// the comparison window was cancelled or an error ended the run: then the target is as it was and the
// error has been shown.
bool WriteBD_2(DbConnection& target, TALLFiders& all, DbConnection* source = nullptr);
// WriteBD_2 without the closing report: the lock is let go when it returns. True when committed (or,
// in a dry run, rolled back at the end).
bool StoreImport(DbConnection& target, TALLFiders& all, DbConnection* source = nullptr);
// The closing report of a store: a beep and "Данные сохранены." (in a dry run, that nothing was
// saved), as the caption of `lines` when there are any.
void ReportStored(const TALLFiders& all, const QStringList& lines);

// Inserts the levels of the write-owner table still to be made, parents before children; sections take
// the voltage of their first feeder, feeders and child levels the new keys.
void WriteOwnersToBD(DbConnection& target, TALLFiders& all);
// Deletes the feeders listed for deletion (with everything that hangs on them), then empties the list.
void DeleteFidersFromBD(DbConnection& target, TALLFiders& all);
// The selected feeders, then the links between their nodes.
void WriteFidersToBD(DbConnection& target, TALLFiders& all);
// The selected 0.38 kV lines.
void WriteLVFidersToBD(DbConnection& target, TALLFiders& all);

// The 0.38 kV lines hanging on a node that got a new key follow it.
void MoveLVFiderOwner(TALLFiders& all, qint32 oldIdent, qint32 newIdent);
// The target key of the first stored node that had that key in the source; -1 when none.
qint32 FindNewNodeGUID(const TALLFiders& all, qint32 sourceIdent);

