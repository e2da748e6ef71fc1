#pragma once
// What reading an exchange file derives once every section is read, in the order the reader runs it.

#include "exchange/AllFiders.h"

// Sample dates take the names of their periods from the container's periods.
void NamePeriodsOfSampleDates(TALLFiders& all);
// The container's links from index `first` on are also given to the feeders of their first ends.
void AttachExLines(TALLFiders& all, int first);
// Lists the missing balance groups, structures and reference entries in the error list; false when some
// are missing (after the window "Отсутствуют значения" unless the container is silent).
bool CheckReferences(TALLFiders& all);
// The kinds of data of each sample date, and the feeders' own sample dates, from their samples and results.
void DeriveSampleDateFlags(TALLFiders& all);
// The levels of the read owners from their parents.
void AssignOwnerLevels(TALLFiders& all);
// A companion line (Provod -1) from each medium-voltage node that carries a 0.38 kV line to that line.
void LinkLVFiders(TALLFiders& all);
