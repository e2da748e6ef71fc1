#pragma once
// Files looked at before a run changes anything, so that a file it could not write or read stops it
// first; and a finished file put in the place of an old one. The checks return the empty string when the
// file can be used, else the reason in words (one line; paths quoted).

#include <QString>

// A file to be written whole: a new one, or one that a complete new file written beside it replaces.
// Its folder must exist and take a new file of a name as long as the file's own plus a suffix; the path
// must be no folder, and an existing file must be writable.
QString CannotWriteReason(const QString& path);

// A file to be read: it exists, is no folder and opens for reading.
QString CannotReadReason(const QString& path);

// Whether two paths name one file: the same path, a link to it or another hard link of it. False when
// either does not exist.
bool SameFile(const QString& a, const QString& b);

// A name beside `path` that no file has yet (the path plus a random suffix), for building a file that
// replaces `path` when it is complete.
QString FreeNameBeside(const QString& path);

// Renames `from` over `to` in one step (an existing `to` is replaced). The empty string, or the reason.
QString ReplaceFile(const QString& from, const QString& to);
