#pragma once
// Reading an exchange file into a container.

#include "exchange/AllFiders.h"

#include <QString>

class DbConnection;

// Reads the exchange file `path` into the container, which is cleared first (its 0.38 kV lines, links,
// periods, sample dates kept by flXML_Write and the identifier map stay). The file's decimal separator
// becomes the process-wide one and stays so; whoever starts an import restores the previous one.
//
// After reading: the reference check (missing balance groups, structures, transformers, conductors and
// switching devices; its result is `CanWriteBD`, its window is shown unless the container is silent),
// the sample-date flags of the feeders (only with flXML_Read), the owners' levels and one companion
// line per medium-voltage node that carries a 0.38 kV line.
//
// Lists are read by their items' names: an element of another name inside a list is passed over.
//
// Returns true once the file is read. A file that cannot be read, is not text in its encoding, is not
// well-formed XML or has another root than "MOXStorage" (ExchangeFile.h), and a value its field cannot
// take, throw ExchangeFormatError (lines excepted: their faulty values are skipped, an empty one is
// reported in a message).
//
// Feeders that carry no measurements of their own (read without flXML_Read into a container that names
// a database, FileBD) take their sample dates from that database, through `database`, the connection
// open on it; such a file read without one throws std::logic_error.
bool ReadXML(TALLFiders& all, const QString& path, DbConnection* database = nullptr);
