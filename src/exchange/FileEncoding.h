#pragma once
// The characters of an exchange file. A file is read in the encoding that its byte-order mark names or,
// without one, its XML declaration (UTF-8 when it names none). Every byte must be valid in that encoding
// and every character one that XML allows: the first fault refuses the file and names its position.
//
// Read: UTF-8, UTF-16 and UTF-32 (either byte order), windows-1251 (as older programs write Cyrillic
// files), ISO-8859-1 and US-ASCII. A declaration that names another encoding refuses the file.

#include <QString>

#include <cstddef>

// A block of text allocated with pugixml's allocation function.
struct TextBlock {
    char* data = nullptr;
    size_t size = 0;
};

// Turns the bytes of the file `path` (the block is taken over) into UTF-8 without a byte-order mark: in
// place when the file is UTF-8, else in a new block (the old one is freed). Throws ExchangeFormatError,
// naming the file, the encoding and the position of the first fault; the block is freed then.
TextBlock ExchangeTextAsUtf8(TextBlock bytes, const QString& path);

// The line and column (both from 1; columns count characters) of a byte offset into UTF-8 text.
struct TextPosition {
    qint64 line = 1;
    qint64 column = 1;
};
TextPosition PositionInUtf8(const char* text, size_t size, size_t offset);
