#pragma once
// What an exchange holds, counted as the programs report it after an export and on looking into a file.

#include "exchange/AllFiders.h"

struct TExchangeContent {
    int fiders = 0;
    int nodes = 0;
    int lines = 0;    // lines of the schemes; the cross pieces that only join sections are left out
    int lvFiders = 0;
    int lvNodes = 0;
    int lvLines = 0;  // segments of the 0.38 kV lines
    int samples = 0;  // samples and loads of the feeders and of the 0.38 kV consumers
    int results = 0;  // calculations of the feeders and of the 0.38 kV lines (one per sample date and kind)
    int referenceEntries = 0;
    int sampleDates = 0;
    int periods = 0;
};

TExchangeContent ContentOf(TALLFiders& all);
