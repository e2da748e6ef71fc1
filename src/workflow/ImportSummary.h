#pragma once
// What an import stored and skipped, in the lines both the command line and the import window show.

#include "workflow/ImportRun.h"

#include <QStringList>

QStringList ImportSummaryLines(TALLFiders& all, const TPlacedCounts& stored, const QStringList& skipped);
