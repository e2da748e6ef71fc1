#pragma once
// Which database errors refuse a row for its own values. A store may skip such a row and go on: the
// statement failed alone and the transaction is intact. Anything else (a lock conflict, a deadlock, an
// update conflict, a lost connection, the program's own errors) means the store cannot go on and must
// be rolled back.

#include "database/DbError.h"

// True when the engine refused the row for its values: a primary or unique key, check or foreign key
// constraint, a NOT NULL column, or a value the column cannot hold (string truncation, numeric
// overflow, a conversion). False for every other error, and whenever the engine's status also names a
// lock conflict, deadlock, update conflict or a connection problem.
bool IsDataRefusal(const DbError& error);

// True when another transaction holds the row the statement needed: a lock conflict or time-out, a
// deadlock or an update conflict. Trying again later may succeed.
bool IsLockConflict(const DbError& error);

// True when the database's file is held by another program: the engine of another process has it open
// (an embedded engine holds its file for itself). Trying again once that program has let go succeeds.
bool IsDatabaseHeld(const DbError& error);

// True when the error says the connection itself is gone: the server, the network or an administrator
// ended it. Nothing more can run on that attachment; it has to be opened again.
bool IsLostConnection(const DbError& error);
