#pragma once
// What the exchange file's writer and reader share: the document with its declaration and root,
// loading (the file's own encoding, checked; the document read as XML means it, XmlText.h: an element's
// value is its whole text, references resolved, the document's own entities expanded within a budget,
// nothing fetched from outside it) and saving (the old file is replaced only by a complete new one).

#include <pugixml.hpp>

#include <QString>

#include <memory>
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
// read, holds bytes its encoding does not allow (FileEncoding.h), is not well-formed XML (XmlText.h) or
// has another root; the message names the file and, for a fault in the text, its line and column.
pugi::xml_node LoadExchangeDocument(pugi::xml_document& document, const QString& path);

// Writes the document to a temporary file beside `path` and renames it over `path`; throws
// ExchangeFormatError when the file cannot be written (the old file, if any, stays as it was).
void SaveExchangeDocument(const pugi::xml_document& document, const QString& path);

// Writes an exchange document part by part, so that the whole document is never in memory: the
// elements under the root one after another, or a list element's start tag, its items one at a time
// and its end tag. The bytes are those SaveExchangeDocument writes for the document the parts make.
// Like it, the stream writes a temporary file beside `path` that replaces `path` only at Finish; a
// stream destroyed before (an error on the way) leaves the old file as it was.
class ExchangeStream {
public:
    // Writes the declaration and the root's start tag; throws ExchangeFormatError.
    explicit ExchangeStream(const QString& path);
    ~ExchangeStream();
    ExchangeStream(const ExchangeStream&) = delete;
    ExchangeStream& operator=(const ExchangeStream&) = delete;

    // An element with everything in it, `depth` levels below the root (1: a child of the root).
    void Element(const pugi::xml_node& element, unsigned depth);
    // The start and end tags of an element that has element children, which follow in between.
    void Open(const char* name, unsigned depth);
    void Close(const char* name, unsigned depth);
    // Writes the root's end tag and puts the file in place; throws ExchangeFormatError.
    void Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};
