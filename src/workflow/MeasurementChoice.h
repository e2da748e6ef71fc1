#pragma once
// The check boxes "samples" and "results" of the export and import windows: which measurements go
// along, for the container and for every feeder and 0.38 kV line in it.

#include "exchange/AllFiders.h"

// A box was clicked (`clicked`: flSelectedSamples or flSelectedResults) and the boxes now stand at
// `samples` and `results`. The box just ticked opens the options window of its part alone (the
// container's options then hold only its flag); the other part's flag follows after. Every feeder and
// 0.38 kV line takes both choices.
void ChooseMeasurements(TALLFiders& all, bool samples, bool results, TReadOptions clicked);
