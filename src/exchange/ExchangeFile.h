#pragma once
// What the exchange file's writer and reader share: the document with its declaration and root,
// loading (the file's own encoding, checked; a parser that never resolves entities nor fetches anything)
// and saving (the old file is replaced only by a complete new one).

#include <pugixml.hpp>

#include <QString>

#include <stdexcept>

// A file that is no exchange document, or a value its field cannot take.
class ExchangeFormatError : public std::runtime_error {
public:
    explicit ExchangeFormatError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A new document: the declaration and an empty root "MOXStorage"; returns the root.
pugi::xml_node NewExchangeDocument(pugi::xml_document& document);

// Loads a file and returns its root "MOXStorage". Throws ExchangeFormatError for a file that cannot be
// read, holds bytes its encoding does not allow (FileEncoding.h), is not well-formed XML or has another
// root; the message names the file and, for a fault in the text, its line and column.
pugi::xml_node LoadExchangeDocument(pugi::xml_document& document, const QString& path);

// Writes the document to a temporary file beside `path` and renames it over `path`; throws
// ExchangeFormatError when the file cannot be written (the old file, if any, stays as it was).
void SaveExchangeDocument(const pugi::xml_document& document, const QString& path);
