#pragma once
// What every command looks at before it opens a database or writes a file: the files named on the
// command line. Each check throws CommandError with the reason in words.

#include <QString>

// The database is there: a file path names a readable file; a server string is left to the server.
void RequireDatabase(const QString& database);
// `file` (a "файл обмена", a "файл связей узлов": `what` in words) can be read.
void RequireReadable(const QString& file, const QString& what);
// `file` can be written whole (its folder takes new files; it is no folder; an old file is writable).
void RequireWritable(const QString& file, const QString& what);
// The file to be written is not `input` (the same file, through a link or not): writing it would
// destroy what the run reads or changes. `inputWhat` says what `input` is ("база данных").
void RequireOtherFile(const QString& output, const QString& what, const QString& input, const QString& inputWhat);
// `file` is a node-links file: an XML document whose root holds the links ("MOXConnection"), each with
// integer keys.
void RequireNodeLinks(const QString& file);
