#pragma once
// Writing an exchange file from a filled container.

#include "exchange/AllFiders.h"

#include <pugixml.hpp>

class DbConnection;

// The save-file dialog: true with the chosen name in `file`, false (and `file` untouched) on Cancel. An
// existing file of that name is replaced only when the new one has been written completely.
bool ChooseSaveFile(QString& file, const QString& filter, const QString& defaultExtension);

// Writes the container to its exchange file (FileXML, chosen first when it does not name an XML
// file). When the container's feeders come from a database (FileBD), their reference entries, samples
// and results are read again first, through `source`, the connection open on that database (without one
// such a container throws std::logic_error). False when the user cancelled the choice of the file.
// The file is written as it is made (ExchangeStream): the memory it needs beyond the container's is that
// of one feeder's part.
bool WriteXML(TALLFiders& all, DbConnection* source = nullptr);

// The document WriteXML writes, built in memory from the container as it stands (nothing is read from a
// database): the same content that the file holds, as one pugixml document.
void WriteExchangeDocument(TALLFiders& all, pugi::xml_document& document);
