#pragma once
// The characters of an exchange file. A file is read in the encoding that its byte-order mark names or,
// without one, its XML declaration (UTF-8 when it names none). Every byte must be valid in that encoding
// and every character one that XML allows: the first fault refuses the file and names its position.
//
// Read: UTF-8, UTF-16 and UTF-32 (either byte order), windows-1251 (as older programs write Cyrillic
// files), ISO-8859-1 and US-ASCII. A declaration that names another encoding refuses the file.

#include <QString>

#include <cstddef>

// A block of text allocated with pugixml's allocation function, with room for one byte more than `size`.
struct TextBlock {
    char* data = nullptr;
    size_t size = 0;
};

// What the check of the characters notes on its way through the text, so that reading it as XML skips
// the work a text does not need (XmlText.h). A text that the writer wrote has none of them.
struct TextMarks {
    bool references = false; // an "&" anywhere
    bool markup = false;     // "<!" or "<?" anywhere but the XML declaration that opens the text
};

// Turns the bytes of the file `path` (the block is taken over) into UTF-8 without a byte-order mark: in
// place when the file is UTF-8, else in a new block (the old one is freed); either way the block keeps
// its byte to spare. Stores what the text holds in `marks` when given. Throws ExchangeFormatError,
// naming the file, the encoding and the position of the first fault; the block is freed then.
TextBlock ExchangeTextAsUtf8(TextBlock bytes, const QString& path, TextMarks* marks = nullptr);

// The characters XML allows in a document, raw or by a character reference.
bool IsXmlChar(char32_t c);

// Writes the UTF-8 bytes of a character (at most 4) and returns the end of what it wrote.
char* PutUtf8(char* out, char32_t c);

// The line and column (both from 1; columns count characters) of a byte offset into UTF-8 text.
struct TextPosition {
    qint64 line = 1;
    qint64 column = 1;
};
TextPosition PositionInUtf8(const char* text, size_t size, size_t offset);
