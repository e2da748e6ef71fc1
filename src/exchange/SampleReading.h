#pragma once
// Reading sample dates, samples, loads and results of feeders from a database. The readers of many
// feeders run one statement per kind for a whole group of feeders; what each feeder ends up holding is
// what its own reader would have given, in the same order. Everything reads through the source's
// connection the caller hands in.

#include "exchange/AllFiders.h"

class DbConnection;

#include <vector>

// Sample dates of one feeder, or of the whole database with -1: P samples (and P loads), W samples (and
// W loads), P results, W results.
void ReadPSampleDates(DbConnection& source, qint32 fiderGUID, TTableSampleDates& table);
void ReadWSampleDates(DbConnection& source, qint32 fiderGUID, TTableSampleDates& table);
void ReadPResultDates(DbConnection& source, qint32 fiderGUID, TTableSampleDates& table);
void ReadWResultDates(DbConnection& source, qint32 fiderGUID, TTableSampleDates& table);

// Empties the container's sample dates and reads those of the whole database, with their periods.
void ReadAllSampleDates(DbConnection& source, TALLFiders& all);

// The feeders' own sample dates (for feeders that have none yet), with the container's selection.
void ReadFidersSampleDates(DbConnection& source, TALLFiders& all, const std::vector<TFiderClass*>& feeders);
void ReadFiderSampleDates(DbConnection& source, TALLFiders& all, TFiderClass& feeder);

// Samples, loads and results of one feeder for a list of sample dates ("-1,12,15"). Nothing happens
// with `selectedOnly` for a feeder that is not selected, or when the feeder's options lack the kind.
void ReadPSamples(DbConnection& source, TFiderClass& feeder, const QString& dates, bool selectedOnly);
void ReadWSamples(DbConnection& source, TFiderClass& feeder, const QString& dates, bool selectedOnly);
void ReadPLoads(DbConnection& source, TFiderClass& feeder, TNodeClass& node, const QString& dates, bool selectedOnly);
void ReadWLoads(DbConnection& source, TFiderClass& feeder, TNodeClass& node, const QString& dates, bool selectedOnly);
void ReadPResults(DbConnection& source, TFiderClass& feeder, const QString& dates, bool selectedOnly);
void ReadWResults(DbConnection& source, TFiderClass& feeder, const QString& dates, bool selectedOnly);
// The energy results of a 0.38 kV line (its own flWRezults).
void ReadLVResults(DbConnection& source, TLVFider& line, bool selectedOnly);
void ReadLVResultsOf(DbConnection& source, const std::vector<TLVFider*>& lines, bool selectedOnly);
// The energy samples of 0.38 kV lines and the power loads of their nodes, for the dates their feeder
// (in `all`) ticks, as far as the lines' options take them. A load travels as active and reactive power:
// the reactive power is made from the stored power factor (LoadReactivePower).
void ReadLVSamplesOf(DbConnection& source, TALLFiders& all, const std::vector<TLVFider*>& lines);
// The reactive power of a load of active power `p` with that power factor; 0 for a factor outside
// (0, 1]. The inverse of the power factor a load is stored with.
double LoadReactivePower(double p, double powerFactor);

// Before writing an exchange file: every feeder's samples, loads and results are read again for its
// selected sample dates, as far as the container's and the feeder's options take them.
void RefreshMeasurements(DbConnection& source, TALLFiders& all);
// Reads again from the source database (through `source`, open on it) what the feeders carry: the
// reference entries used by the feeders that qualify for `kind` (flTopology, flSelectTopology), then
// samples and results.
void ReloadFromSource(DbConnection& source, TALLFiders& all, TReadOptions kind);

// The result name a database column carries in an exchange (a few columns are spelled otherwise than
// their result names); the column name itself for all others.
QString ResultNameOfColumn(const QString& column);
