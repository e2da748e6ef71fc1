#pragma once
// What the writers of an import share: values stored as NULL when they carry nothing, and inserts
// whose refusal skips one row (named with the database's reason in the container's error list) while
// the import goes on.

#include "database/SqlStatement.h"
#include "exchange/AllFiders.h"

#include <QDateTime>
#include <QVariant>

#include <optional>

class DbConnection;

// The connection of the import's target.
DbConnection& TargetConnection();

// Zero, an empty text (also "0" and " ") and an unset date are stored as NULL.
QVariant OrNull(double value);
QVariant OrNull(qint32 value);
QVariant OrNull(const QString& text);
QVariant OrNull(const QDateTime& value);

// The table an insert writes into ("" when the text names none).
QString InsertedTable(const QString& sql);

// Executes and counts the row under its table (TALLFiders::StoredRows); when the database refuses,
// `row` and the reason go to the error list and false returns.
bool RunOrSkip(TALLFiders& all, SqlStatement& statement, const QString& row);
// Executes an insert that returns the new key (RETURNING); no key when the database refused (listed).
std::optional<qint32> InsertReturningKey(TALLFiders& all, SqlStatement& insert, const QString& row);
