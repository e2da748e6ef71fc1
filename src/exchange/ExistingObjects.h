#pragma once
// How an import recognises an object that the target already has: an object of the same level directly
// below the same owner whose stored name is exactly the file object's name. The placement matches by
// this rule when objects are dropped; the store checks the placement against it again once it holds the
// import lock, since another import may have committed the same objects meanwhile.

#include "exchange/AllFiders.h"

#include <QString>

class DbConnection;

// Whether a stored name and a file object's name name the same object: equal texts, case and blanks
// included.
bool SameStoredName(const QString& stored, const QString& name);

// The key of the first object (by key) of `level` (networks enterprise to feeder, or 0.38 kV line)
// directly below `owner` in the target whose stored name is `name`; 0 when there is none.
qint32 ExistingByName(DbConnection& target, int level, qint32 owner, const QString& name);

// Checks what the placement makes anew against the target as it stands now: a new networks enterprise,
// district, centre or section whose name its parent in the target now has takes that level (with
// everything placed below it); a feeder placed as new whose name its section now has only brings its
// samples and results into that feeder, and the 0.38 kV lines placed with it are not written; a 0.38 kV
// line placed as new onto a node of the target that now has a line of its name brings its samples and
// results there. Each such feeder and line is named in the lines of the result.
TALLFiders::TRecheckCounts RecheckPlacement(TALLFiders& all, DbConnection& target);
