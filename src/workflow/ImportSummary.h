#pragma once
// What an import stored, as the command line and the import window report it when the store is done.
// It is counted in the units of an export's summary (workflow/ExchangeContent.h): a network exported
// and imported into an empty target shows the same numbers of feeders, nodes, lines, 0.38 kV lines,
// samples and results on both sides, when nothing was skipped.

#include "exchange/AllFiders.h"
#include "workflow/ImportRun.h"

#include <QStringList>

struct TImportSummary {
    int newFiders = 0;   // placed as new, with their schemes
    int samplesOnly = 0; // existing feeders that received samples and results
    int fiders = 0;      // feeders written
    int nodes = 0;
    int lines = 0;       // lines of the schemes; the transformer branches that reading adds are left out
    int lvFiders = 0;
    int lvNodes = 0;
    int lvLines = 0;     // segments of the 0.38 kV lines
    int samples = 0;     // samples and loads of the feeders, their nodes and the 0.38 kV consumers
    int results = 0;     // calculations (result heads) of the feeders and 0.38 kV lines
    int resultRows = 0;  // their rows by balance group, power and energy apart
};

// The counts of the container's last store. `stored`: the feeders as they were stored (StoredCounts).
TImportSummary ImportSummaryOf(TALLFiders& all, const TPlacedCounts& stored);

// The feeders as placed (TImportRun::Placed before the store) as the store found them: a feeder that
// another import committed while this one waited for its turn received samples and results only.
TPlacedCounts StoredCounts(const TALLFiders& all, const TPlacedCounts& placed);

// The summary as lines of text: the counts, the reference entries added, updated and matched, the
// feeders and 0.38 kV lines the person did not place counted in one line (when there are any), and the
// number of rows skipped for a reason followed by those rows, each indented by two blanks.
QStringList ImportSummaryLines(TALLFiders& all, const TPlacedCounts& stored, const TNotPlaced& notPlaced,
                               const QStringList& skipped);
// "Не размещены: 856 фидеров, 3111 линий 0,38 кВ" (the kinds there are); empty when everything was placed.
QString NotPlacedLine(const TNotPlaced& notPlaced);
