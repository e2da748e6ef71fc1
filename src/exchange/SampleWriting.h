#pragma once
// Storing samples, loads, results and sample dates into the target database of an import, through the
// target's connection the caller hands in. Everything runs in the connection's open transaction (the
// import's). A sample, load or result row that the
// database refuses (a duplicate, a broken constraint) is skipped and the import goes on, but each such
// row is named in the container's error list with the database's reason.

#include "exchange/AllFiders.h"

#include <vector>

class DbConnection;

// The sample date of that measured interval in the target: the existing row's key, else the key of
// a row inserted now. Errors throw.
qint32 EnsureSampleDate(DbConnection& target, const TSampleDate& date);

// Inserts a period under its own key. Errors throw.
void InsertPeriod(DbConnection& target, qint32 ident, const QString& name);

// Gives every sample date that the import carries (checked or grey for any kind, or one that only the
// placed 0.38 kV lines have data of) its key in the target, and re-keys the feeders' and 0.38 kV lines'
// samples and results to it. The data of any other date are left out: those whose date the file lacks
// are named in the error list (for the feeders and 0.38 kV lines placed), and none of them is stored
// under a date of the target. Only when the container's options ask for samples or results.
void WriteSampleDatesToBD(DbConnection& target, TALLFiders& all);
// Whether `ident` is a date of the import (after WriteSampleDatesToBD: a date the target has).
bool SampleDateKnown(const TALLFiders& all, qint32 ident);
// Whether the options carry the sample's kind: samples chosen for the import and the kind for the feeder.
bool SampleKindWritten(const TALLFiders& all, const TFiderClass& fider, const TSample& sample);

// The feeder's samples and loads marked for writing whose dates are known, as the options allow; with
// generated coordinates first one energy sample that marks the feeder as computed from given loads.
void WriteFiderSamples(DbConnection& target, TALLFiders& all, TFiderClass& fider);
// The feeder's results once its key is the target's (their mark), as the options allow.
void WriteFiderResults(DbConnection& target, TALLFiders& all, TFiderClass& fider);
// The 0.38 kV line's energy samples and its nodes' power loads of known dates, as the line's options
// allow; a load of another kind than a power load is named as left out.
void WriteLVSamples(DbConnection& target, TALLFiders& all, TLVFider& line);
// The same where `nodeStored` tells, by node index, which nodes are in the target: the loads of the
// others are named as left out.
void WriteLVSamples(DbConnection& target, TALLFiders& all, TLVFider& line, const std::vector<bool>& nodeStored);
// The 0.38 kV line's results once its key is the target's.
void WriteLVResults(DbConnection& target, TALLFiders& all, TLVFider& line);

// The power factor stored for a 0.38 kV load: cos(arctan(Q / P)), 1 when it cannot be computed.
double LoadPowerFactor(double p, double q);
