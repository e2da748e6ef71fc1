/*
 * Turns the bytes of an exchange file into UTF-8 text for pugixml and refuses text that is badly
 * encoded or not allowed in XML. The encoding comes from a byte-order mark, from a wide "<?"
 * start, or from the encoding the XML declaration names; a declaration that contradicts the start
 * throws. Every character is decoded and checked, and a fault is reported with its byte offset,
 * line and column. Along the way the conversion notes whether the text has references ('&') or
 * markup ("<!" or "<?" other than the opening declaration). UTF-8 input is checked in place and
 * only loses its mark; any other encoding is measured in one pass and written into a fresh pugixml
 * block in a second.
 */
#include "common/Readable.h"
#include "exchange/FileEncoding.h"

#include "exchange/ExchangeFile.h"

#include "common/Value.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace {

using Byte = unsigned char;

// The encodings that can be read; UTF-16 and UTF-32 come in both byte orders.
enum class Kind { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Windows1251, Latin1, Ascii };

// The names used in error messages; the empty string is reached only for a value outside the enum.
const char* NameOf(Kind kind)
{
    switch (kind) {
    case Kind::Utf8:
        return "UTF-8";
    case Kind::Utf16LE:
        return "UTF-16LE";
    case Kind::Utf16BE:
        return "UTF-16BE";
    case Kind::Utf32LE:
        return "UTF-32LE";
    case Kind::Utf32BE:
        return "UTF-32BE";
    case Kind::Windows1251:
        return "windows-1251";
    case Kind::Latin1:
        return "ISO-8859-1";
    case Kind::Ascii:
        return "US-ASCII";
    }
    return "";
}

// Bytes 0x80 to 0xFF of windows-1251; 0 where the code page leaves a byte undefined (0x98).
constexpr char16_t kWindows1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0,      0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// One character of the text: its code point and its length in bytes; length 0 for bytes that the
// encoding does not allow there.
struct Char {
    char32_t code = 0;
    size_t length = 0;
};

bool InRange(Byte b, Byte low, Byte high) { return b >= low && b <= high; }

// The shortest form only, no surrogates, nothing above U+10FFFF.
Char Utf8At(const Byte* p, const Byte* end)
{
    // Overlong forms and out-of-range values are refused through the second byte's range: E0 needs
    // A0..BF, F0 needs 90..BF, ED stops at 9F (no surrogates), F4 stops at 8F (nothing above
    // U+10FFFF), and leads C0, C1 and F5..FF are refused outright. Example: C3 A9 gives code 0x03,
    // then (0x03 << 6) | 0x29 = 0xE9.
    const Byte b = *p;
    if (b < 0x80)
        return {b, 1};
    size_t length = 0;
    Byte low = 0x80, high = 0xBF; // the second byte's range
    char32_t code = 0;
    if (InRange(b, 0xC2, 0xDF)) {
        length = 2;
        code = b & 0x1F;
    } else if (InRange(b, 0xE0, 0xEF)) {
        length = 3;
        code = b & 0x0F;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (InRange(b, 0xF0, 0xF4)) {
        length = 4;
        code = b & 0x07;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        return {};
    }
    // Checks the length before reading p[1], so a sequence cut off at the end of the text gives
    // length 0.
    if (size_t(end - p) < length || !InRange(p[1], low, high))
        return {};
    code = (code << 6) | (p[1] & 0x3F);
    for (size_t i = 2; i < length; ++i) {
        if (!InRange(p[i], 0x80, 0xBF))
            return {};
        code = (code << 6) | (p[i] & 0x3F);
    }
    return {code, length};
}

unsigned Unit16(const Byte* p, bool little) { return little ? p[0] | (p[1] << 8) : (p[0] << 8) | p[1]; }

// A low surrogate on its own is refused, and a high surrogate must be followed by a low one.
// Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, length 4.
Char Utf16At(const Byte* p, const Byte* end, bool little)
{
    if (end - p < 2)
        return {};
    const unsigned first = Unit16(p, little);
    if (first >= 0xDC00 && first <= 0xDFFF)
        return {};
    if (first < 0xD800 || first > 0xDBFF)
        return {first, 2};
    if (end - p < 4)
        return {};
    const unsigned second = Unit16(p + 2, little);
    if (second < 0xDC00 || second > 0xDFFF)
        return {};
    return {0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), 4};
}

// Refuses values above U+10FFFF and the surrogate range.
Char Utf32At(const Byte* p, const Byte* end, bool little)
{
    if (end - p < 4)
        return {};
    const char32_t code = little ? char32_t(p[0]) | char32_t(p[1]) << 8 | char32_t(p[2]) << 16 | char32_t(p[3]) << 24
                                 : char32_t(p[3]) | char32_t(p[2]) << 8 | char32_t(p[1]) << 16 | char32_t(p[0]) << 24;
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    return {code, 4};
}

// A byte that windows-1251 leaves undefined, or a byte of 0x80 or more in US-ASCII, gives length
// 0. Latin-1 maps each byte to the code point of the same value.
Char CharAt(Kind kind, const Byte* p, const Byte* end)
{
    switch (kind) {
    case Kind::Utf8:
        return Utf8At(p, end);
    case Kind::Utf16LE:
    case Kind::Utf16BE:
        return Utf16At(p, end, kind == Kind::Utf16LE);
    case Kind::Utf32LE:
    case Kind::Utf32BE:
        return Utf32At(p, end, kind == Kind::Utf32LE);
    case Kind::Windows1251:
        if (*p < 0x80)
            return {*p, 1};
        return kWindows1251[*p - 0x80] ? Char{kWindows1251[*p - 0x80], 1} : Char{};
    case Kind::Latin1:
        return {*p, 1};
    case Kind::Ascii:
        return *p < 0x80 ? Char{*p, 1} : Char{};
    }
    return {};
}

// The number of bytes PutUtf8 writes for c; it sizes the output before anything is written.
size_t Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// ---------------------------------------------------------------------------------------------------
// Which encoding a file is in

bool StartsWith(const Byte* p, const Byte* end, std::initializer_list<Byte> bytes)
{
    if (size_t(end - p) < bytes.size())
        return false;
    return std::equal(bytes.begin(), bytes.end(), p);
}

// What the first bytes tell: a byte-order mark, or the "<?" of a declaration in a wide encoding.
struct Start {
    std::optional<Kind> kind; // none: a one-byte encoding that the declaration names
    size_t mark = 0;          // length of the byte-order mark
};

// The four-byte marks are tested before the two-byte ones, since FF FE 00 00 also begins with the
// UTF-16LE mark. Without a mark, a '<' laid out with zero bytes shows the wide encoding and its
// byte order, with a mark length of 0. Anything else returns no kind: a one-byte encoding, settled
// by the declaration.
Start StartOf(const Byte* p, const Byte* end)
{
    if (StartsWith(p, end, {0xEF, 0xBB, 0xBF}))
        return {Kind::Utf8, 3};
    if (StartsWith(p, end, {0xFF, 0xFE, 0x00, 0x00}))
        return {Kind::Utf32LE, 4};
    if (StartsWith(p, end, {0x00, 0x00, 0xFE, 0xFF}))
        return {Kind::Utf32BE, 4};
    if (StartsWith(p, end, {0xFF, 0xFE}))
        return {Kind::Utf16LE, 2};
    if (StartsWith(p, end, {0xFE, 0xFF}))
        return {Kind::Utf16BE, 2};
    if (StartsWith(p, end, {0x3C, 0x00, 0x00, 0x00}))
        return {Kind::Utf32LE, 0};
    if (StartsWith(p, end, {0x00, 0x00, 0x00, 0x3C}))
        return {Kind::Utf32BE, 0};
    if (StartsWith(p, end, {0x3C, 0x00, 0x3F, 0x00}))
        return {Kind::Utf16LE, 0};
    if (StartsWith(p, end, {0x00, 0x3C, 0x00, 0x3F}))
        return {Kind::Utf16BE, 0};
    return {};
}

// The XML whitespace characters.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The start of the text as ASCII, up to the first character outside it or 1024 characters.
std::string Head(Kind kind, const Byte* p, const Byte* end)
{
    // The scan stops at a NUL, at a character of 0x80 or more, or at a byte the encoding refuses,
    // and is capped so that a large file is not read for its declaration.
    std::string head;
    while (p < end && head.size() < 1024) {
        const Char c = CharAt(kind, p, end);
        if (c.length == 0 || c.code == 0 || c.code >= 0x80)
            break;
        head += char(c.code);
        p += c.length;
    }
    return head;
}

// The encoding the XML declaration names: nothing without a declaration or without the pseudo-attribute,
// else its value. A declaration that cannot be read throws.
std::optional<std::string> DeclaredEncoding(const std::string& head, const QString& path)
{
    // Leading blanks are skipped. "<?xml" must be followed by a blank or '?', so a name such as
    // "<?xml-stylesheet" is not taken for a declaration.
    size_t pos = 0;
    while (pos < head.size() && IsBlank(head[pos]))
        ++pos;
    // Without a declaration nothing is named; the caller then decides from the start alone.
    if (head.compare(pos, 5, "<?xml") != 0 || pos + 5 >= head.size() || !(IsBlank(head[pos + 5]) || head[pos + 5] == '?'))
        return std::nullopt;
    pos += 5;
    const auto unreadable = [&path] {
        return ExchangeFormatError(QStringLiteral("Файл %1: объявление XML в его начале записано неверно").arg(path));
    };
    std::optional<std::string> encoding;
    // Reads pseudo-attributes until "?>". If the head ends first (cut off or stopped at a
    // non-ASCII character), the empty name throws. When "encoding" appears twice, the last value
    // wins.
    for (;;) {
        while (pos < head.size() && IsBlank(head[pos]))
            ++pos;
        if (head.compare(pos, 2, "?>") == 0)
            return encoding;
        const size_t name = pos;
        while (pos < head.size() && (std::isalnum(static_cast<Byte>(head[pos])) || head[pos] == '_' || head[pos] == '-'))
            ++pos;
        if (pos == name)
            throw unreadable();
        const std::string attribute = head.substr(name, pos - name);
        while (pos < head.size() && IsBlank(head[pos]))
            ++pos;
        if (pos >= head.size() || head[pos] != '=')
            throw unreadable();
        ++pos;
        while (pos < head.size() && IsBlank(head[pos]))
            ++pos;
        if (pos >= head.size() || (head[pos] != '"' && head[pos] != '\''))
            throw unreadable();
        // The closing quote must match the opening one, so the value may contain the other kind of
        // quote.
        const size_t close = head.find(head[pos], pos + 1);
        if (close == std::string::npos)
            throw unreadable();
        if (attribute == "encoding")
            encoding = head.substr(pos + 1, close - pos - 1);
        pos = close + 1;
    }
}

// Compares ASCII names without regard to case, so "utf-8" matches "UTF-8".
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<Byte>(a[i])) != std::tolower(static_cast<Byte>(b[i])))
            return false;
    return true;
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (std::string_view n : names)
        if (SameName(name, n))
            return true;
    return false;
}

// True for UTF-16 and UTF-32 in either byte order.
bool IsWide(Kind kind) { return kind != Kind::Utf8 && kind != Kind::Windows1251 && kind != Kind::Latin1 && kind != Kind::Ascii; }

// The encoding a declared name stands for; the wide ones only as their family (the start tells the
// byte order).
std::optional<Kind> KindOfName(std::string_view name)
{
    if (OneOf(name, {"UTF-8", "UTF8"}))
        return Kind::Utf8;
    if (OneOf(name, {"windows-1251", "cp1251", "x-cp1251"}))
        return Kind::Windows1251;
    if (OneOf(name, {"ISO-8859-1", "ISO8859-1", "latin1"}))
        return Kind::Latin1;
    if (OneOf(name, {"US-ASCII", "ASCII"}))
        return Kind::Ascii;
    if (OneOf(name, {"UTF-16", "UTF-16LE", "UTF-16BE"}))
        return Kind::Utf16LE;
    if (OneOf(name, {"UTF-32", "UTF-32LE", "UTF-32BE"}))
        return Kind::Utf32LE;
    return std::nullopt;
}

// Ignores byte order: UTF-16BE and UTF-16LE are one family, and so are the two UTF-32 kinds.
bool SameFamily(Kind a, Kind b)
{
    const auto family = [](Kind k) {
        return k == Kind::Utf16BE ? Kind::Utf16LE : k == Kind::Utf32BE ? Kind::Utf32LE : k;
    };
    return family(a) == family(b);
}

// The encoding of the text and the length of its byte-order mark.
struct Encoding {
    Kind kind = Kind::Utf8;
    size_t mark = 0;
};

// The head is read as Latin-1 when the start shows no wide encoding, so every ASCII byte of a
// one-byte text reaches the declaration. A start and a declaration must agree in family, and the
// start then decides the byte order and the mark: a UTF-8 mark with "windows-1251" declared
// throws. A wide name declared without a wide start throws too, since such a start would have
// shown it. With no declaration, the start is used, and UTF-8 when there is none.
Encoding EncodingOf(const Byte* p, const Byte* end, const QString& path)
{
    const Start start = StartOf(p, end);
    const Kind reading = start.kind.value_or(Kind::Latin1); // a one-byte text's declaration is ASCII
    const std::optional<std::string> declared = DeclaredEncoding(Head(reading, p + start.mark, end), path);
    if (!declared)
        return {start.kind.value_or(Kind::Utf8), start.mark};
    const QString shown = Quoted(QString::fromLatin1(declared->data(), qsizetype(declared->size())));
    const std::optional<Kind> named = KindOfName(*declared);
    if (!named)
        throw ExchangeFormatError(QStringLiteral("Файл %1 объявляет кодировку %2, которая не поддерживается "
                                                 "(читаются UTF-8, UTF-16, UTF-32, windows-1251, ISO-8859-1, US-ASCII)")
                                      .arg(path, shown));
    if (start.kind) {
        if (!SameFamily(*start.kind, *named))
            throw ExchangeFormatError(QStringLiteral("Файл %1 записан в кодировке %2, а объявляет кодировку %3")
                                          .arg(path, QLatin1String(NameOf(*start.kind)), shown));
        return {*start.kind, start.mark};
    }
    if (IsWide(*named))
        throw ExchangeFormatError(
            QStringLiteral("Файл %1 объявляет кодировку %2, но его начало записано не в ней").arg(path, shown));
    return {*named, 0};
}

// ---------------------------------------------------------------------------------------------------
// Checking and converting

// The position of a fault: the file's byte offset, and the line and column of the character there.
[[noreturn]] void Refuse(Kind kind, const Byte* text, const Byte* begin, const Byte* fault, const Byte* end,
                         std::optional<char32_t> character, const QString& path)
{
    // Decodes again from the start of the text to the fault, counting characters rather than bytes
    // into the line and column. Every character before the fault was already accepted, so each
    // step advances.
    TextPosition position;
    for (const Byte* p = begin; p < fault;) {
        const Char c = CharAt(kind, p, end);
        if (c.code == '\n') {
            ++position.line;
            position.column = 1;
        } else {
            ++position.column;
        }
        p += c.length;
    }
    // The offset is counted from the very first byte, so it includes the byte-order mark.
    const QString where = QStringLiteral("на смещении %1 (строка %2, столбец %3)")
                              .arg(qint64(fault - text))
                              .arg(position.line)
                              .arg(position.column);
    const auto hex = [](uint value, int digits) {
        return QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
    };
    // A decodable character that XML forbids is shown as U+ with at least four hex digits;
    // otherwise the raw byte at the fault is shown with two.
    if (character)
        throw ExchangeFormatError(QStringLiteral("Файл %1: символ U+%2 %3 недопустим в документе XML")
                                      .arg(path, hex(uint(*character), 4), where));
    throw ExchangeFormatError(QStringLiteral("Файл %1: байт 0x%2 %3 недопустим в кодировке %4")
                                  .arg(path, hex(*fault, 2), where, QLatin1String(NameOf(kind))));
}

// Frees the block unless it was handed on.
struct BlockGuard {
    // Freed with pugixml's deallocator, so a guarded block must come from pugixml's allocator.
    // Release clears the block so the destructor leaves it alone.
    TextBlock block;
    ~BlockGuard()
    {
        if (block.data)
            pugi::get_memory_deallocation_function()(block.data);
    }
    TextBlock Release()
    {
        TextBlock released = block;
        block = {};
        return released;
    }
};

} // namespace

// The characters XML 1.0 allows: tab, LF and CR below the blank, and every scalar value above it
// except the surrogates and U+FFFE and U+FFFF.
bool IsXmlChar(char32_t c)
{
    return c >= 0x20 ? (c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF))
                     : (c == 0x9 || c == 0xA || c == 0xD);
}

// Writes 1 to 4 bytes and returns the position after them; the caller must have room, sized with
// Utf8Length. Example: U+00E9 becomes C3 A9.
char* PutUtf8(char* out, char32_t c)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

namespace {

// The characters that need no look of their own: ASCII from the blank on, but for those TextMarks notes.
constexpr std::array<bool, 256> kUsual = [] {
    // '&', '!' and '?' are left out so that the fast loop hands them to Mark. Control bytes and
    // bytes of 0x80 or more are false as well, so they go through full decoding and checking.
    std::array<bool, 256> usual{};
    for (int c = 0x20; c < 0x80; ++c)
        usual[size_t(c)] = c != '&' && c != '!' && c != '?';
    return usual;
}();

// Notes a character of TextMarks; `previous` is the character before it (0 at the start of the text).
void Mark(TextMarks& marks, char32_t previous, char32_t c, bool second)
{
    // `second` is true when c is the text's second character. This keeps the "<?" of a declaration
    // at the very start from counting as markup: "<?xml ..." sets nothing, while "<a><?pi?>" sets
    // markup.
    if (c == '&')
        marks.references = true;
    else if ((c == '!' || c == '?') && previous == '<' && !(c == '?' && second)) // the declaration opens a text
        marks.markup = true;
}

} // namespace

// Takes ownership of `bytes` from the first line on, so the input is freed even when a check
// throws. UTF-8 input comes back as the same block, shorter by its mark. Other input is validated
// and measured first, then decoded into a new block, and the input is freed when the function
// returns.
TextBlock ExchangeTextAsUtf8(TextBlock bytes, const QString& path, TextMarks* found)
{
    BlockGuard input{bytes};
    const Byte* text = reinterpret_cast<const Byte*>(bytes.data);
    const Byte* end = text + bytes.size;
    const Encoding encoding = EncodingOf(text, end, path);
    const Byte* begin = text + encoding.mark;
    TextMarks marks;

    if (encoding.kind == Kind::Utf8) {
        for (const Byte* p = begin; p < end;) {
            if (kUsual[*p]) { // the usual character, at once
                ++p;
                continue;
            }
            // An ASCII '&', '!' or '?'. The byte before it is enough for Mark, since the only
            // predecessor that matters is '<'.
            if (*p < 0x80 && *p >= 0x20) {
                Mark(marks, p > begin ? p[-1] : 0, *p, p == begin + 1);
                ++p;
                continue;
            }
            // Control bytes and multi-byte sequences are decoded: tab, LF and CR pass, and the
            // rest is refused.
            const Char c = Utf8At(p, end);
            if (c.length == 0)
                Refuse(encoding.kind, text, begin, p, end, std::nullopt, path);
            if (!IsXmlChar(c.code))
                Refuse(encoding.kind, text, begin, p, end, c.code, path);
            p += c.length;
        }
        if (encoding.mark > 0) {
            // The regions overlap, so memmove is needed. The block keeps its allocation, only its
            // size shrinks.
            std::memmove(bytes.data, bytes.data + encoding.mark, bytes.size - encoding.mark);
            input.block.size -= encoding.mark;
        }
        if (found)
            *found = marks;
        return input.Release();
    }

    size_t size = 0;
    char32_t previous = 0;
    for (const Byte* p = begin; p < end;) {
        const Char c = CharAt(encoding.kind, p, end);
        if (c.length == 0)
            Refuse(encoding.kind, text, begin, p, end, std::nullopt, path);
        if (!IsXmlChar(c.code))
            Refuse(encoding.kind, text, begin, p, end, c.code, path);
        // After a single one-byte character, `size` is 1, which plays the role of `second` in the
        // UTF-8 path.
        Mark(marks, previous, c.code, size == 1);
        previous = c.code;
        size += Utf8Length(c.code);
        p += c.length;
    }
    if (found)
        *found = marks;
    // Allocated only after the whole text has passed the checks; the returned size leaves out the
    // extra byte. If allocation fails, the input guard still frees the input.
    BlockGuard output{{static_cast<char*>(pugi::get_memory_allocation_function()(size + 1)), size}};
    if (!output.block.data)
        throw ExchangeFormatError(QStringLiteral("Недостаточно памяти для чтения файла %1").arg(path));
    char* out = output.block.data;
    // Decodes a second time without checks, since the first pass accepted every character.
    for (const Byte* p = begin; p < end;) {
        const Char c = CharAt(encoding.kind, p, end);
        out = PutUtf8(out, c.code);
        p += c.length;
    }
    return output.Release();
}

// The offset is clamped to the text. The column resets to 1 at each newline and grows by one for
// every lead byte, never for a continuation byte (10xxxxxx). Example: in "ab\n" followed by D0 B9,
// offset 5 gives the next line, column 2.
TextPosition PositionInUtf8(const char* text, size_t size, size_t offset)
{
    TextPosition position;
    const Byte* p = reinterpret_cast<const Byte*>(text);
    const Byte* end = p + std::min(offset, size);
    for (; p < end; ++p) {
        if (*p == '\n') {
            ++position.line;
            position.column = 1;
        } else if ((*p & 0xC0) != 0x80) { // the first byte of a character
            ++position.column;
        }
    }
    return position;
}
