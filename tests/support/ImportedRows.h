#pragma once
// What an import may point at, checked in the target after it. Made before the import, it remembers
// the rows the target holds; afterwards every row the import added is read back and each reference it
// makes (owner, line ends, the substation of a 0.38 kV line, sample date, sample object, result head,
// reference entry, balance group, structure, period) must name a row the import added or a row that was
// there before and that the import chose: the placement's owners, the feeders and 0.38 kV lines that
// receive samples (with their nodes and result heads), the reference rows the comparison matched.
// Line ends must be nodes of the line's own feeder (0.38 kV line).

#include "database/DbConnection.h"

#include <QString>
#include <QStringList>

#include <map>
#include <set>

class ImportedRows {
public:
    // Remembers the rows `target` holds now.
    explicit ImportedRows(DbConnection& target);

    // An existing row the import may point at. Tables: "AOEnergo", "PES", "RES", "Centers", "Sections",
    // "Fiders", "Nodes", "LVFiders", "LVNodes", "Owners", "Structures", "Periods", "SamplesDates" and
    // "References" (any reference entry, by its "Ident").
    ImportedRows& Choose(const QString& table, qint32 key);
    // Every row `table` held before the import.
    ImportedRows& ChooseAll(const QString& table);

    // One line per reference of an added row that names any other row; empty when there is none.
    QStringList Faults(DbConnection& target) const;
    // How many rows of `table` the import added (tables with a single key column).
    int Added(DbConnection& target, const QString& table) const;

private:
    std::map<QString, std::set<QString>> before_; // table: identities of its rows
    std::map<QString, std::set<qint32>> chosen_;
    std::set<QString> chosenAll_;
};
