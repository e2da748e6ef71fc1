#pragma once
// A database error told in the user's words, in one line: which object, which value, why. The engine
// says it in several English lines of its own ("violation of FOREIGN KEY constraint ..."); its status
// entries are read here and said again in Russian, naming the table and field from the statement and
// the value from what the statement was given. The program's own messages and engine errors not known
// here keep their text, joined into one line.

#include "database/DbError.h"

#include <exception>
#include <vector>

// The table a statement inserts into or updates ("insert into T (A, B) values (?, ?)", "update T set
// A = ?, B = ? where ...") and, by parameter position, the column each parameter gives its value to ("" for
// a parameter that is not a column's value); empty for other statements. `itemColumns` also names the
// column of a parameter inside an expression ("A = ? * 2": the expression's value goes into A).
struct StatementTarget {
    QString table;
    std::vector<QString> columns;
    std::vector<QString> itemColumns;
};
StatementTarget TargetOf(const QString& sql);

QString ReadableMessage(const DbError& error);
// Any error: a DbError as above, anything else its own text in one line (its lines joined with "; ").
QString ReadableMessage(const std::exception& error);

// Whether the engine could not open the database's file (it is not there, or may not be opened).
bool FileNotOpened(const DbError& error);

// Whether the server refused the user name or password.
bool LoginRefused(const DbError& error);
