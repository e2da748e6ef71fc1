#pragma once
// Loading feeders from a database into an exchange: the feeder's place in the hierarchy, its nodes,
// lines (with multi-section lines) and links to other feeders, and its 0.38 kV lines with their nodes,
// consumers and segments. Everything reads through the source's connection the caller hands in; nothing
// is written.
//
// Many feeders are loaded at once with one statement per table for a whole group of feeders; the
// model that results is the one that loading them one by one in the same order gives.

#include "exchange/AllFiders.h"

class DbConnection;

#include <memory>
#include <vector>

// The open-file dialog: true with the chosen name in `file`, false (and `file` untouched) on Cancel.
bool GetFile(QString& file, const QString& filter, const QString& defaultExtension);

// Makes the container's database the database of `source`, a connection the caller keeps for that
// source (asking for the database when it is not set), and, with `isRead`, reads the sample dates and
// periods of the whole database through it. False when the user cancelled; errors are swallowed and the
// result is what it was when they happened.
bool OpenBD(DbConnection& source, TALLFiders& all, bool isRead);

// Loads one feeder (a no-op, without any statement, when it is loaded already).
void AddFiderBD(DbConnection& source, TALLFiders& all, qint32 fiderGUID);
// Loads feeders in the given order (those loaded already and repeated keys are skipped).
void AddFidersBD(DbConnection& source, TALLFiders& all, const std::vector<qint32>& fiderGUIDs);

// The readers of one feeder, as the exchange knows them.
std::unique_ptr<TFider> ReadFiderOwners(DbConnection& source, qint32 fiderGUID);
void ReadFiderTopology(DbConnection& source, qint32 fiderGUID, TFider& fider);
void ReadFiderExLines(DbConnection& source, qint32 fiderGUID, TFider& fider);
void ReadLVFiders(DbConnection& source, TALLFiders& all, qint32 fiderGUID);

// A value that a 16-bit member cannot hold.
class RangeError : public std::runtime_error {
public:
    explicit RangeError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};
