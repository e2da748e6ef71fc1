#pragma once
// Measurements and calculation results of a demo feeder for each sample date: power and energy samples
// of the feeder head, loads of its substations and generators, loads and head samples of its 0.38 kV
// lines, and results per balance group that agree with those loads (losses a few per cent of them).

#include "demo/DemoFeeder.h"
#include "demo/DemoRandom.h"
#include "demo/DemoWriter.h"

#include <vector>

struct DemoSampleDate {
    int ident = 0;
    double hours = 744;     // length of the measured interval
    double temperature = 0; // degrees Celsius
    double growth = 1;      // load relative to the first date
};

// Writes the samples and results of one written feeder (`base` is its first key); result keys are
// reserved from "MVResultsIdent" and "LVResultsIdent". Throws DbError.
void WriteFeederMeasurements(DbConnection& connection, DemoTables& tables, const DemoFeederPlan& plan, int base,
                             const std::vector<DemoSampleDate>& dates, DemoRandom& random);
