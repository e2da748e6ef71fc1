#pragma once
// Reading values out of an exchange document. Files run to millions of elements, so values are
// converted straight from the parser's text (numbers never pass through QString), and element names are
// looked up in small hashed tables.

#include "exchange/ExchangeFile.h"

#include <pugixml.hpp>

#include <QDateTime>
#include <QString>

#include <array>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace exchange {

using Element = pugi::xml_node;

// Names compared exactly, each with what it stands for; Key{} for any other name. A name is looked
// for only among the names of its bucket (by a hash of its characters), and compared only with those of
// the same hash, so a lookup costs about one string comparison however many names the table holds.
template <class Key>
class NameTable {
public:
    NameTable() = default;
    NameTable(std::initializer_list<std::pair<const char*, Key>> names)
    {
        for (const auto& [name, key] : names)
            Add(name, key);
    }

    // `name` must outlive the table.
    void Add(const char* name, Key key)
    {
        const unsigned hash = HashOf(name);
        buckets_[hash % kBuckets].push_back({name, hash, key});
    }

    Key Find(const char* name) const
    {
        const unsigned hash = HashOf(name);
        for (const Entry& entry : buckets_[hash % kBuckets])
            if (entry.hash == hash && std::strcmp(entry.name, name) == 0)
                return entry.key;
        return Key{};
    }

private:
    static constexpr size_t kBuckets = 256;
    struct Entry {
        const char* name;
        unsigned hash;
        Key key;
    };

    static unsigned HashOf(const char* name)
    {
        unsigned hash = 0;
        for (; *name; ++name)
            hash = hash * 31 + static_cast<unsigned char>(*name);
        return hash;
    }

    std::array<std::vector<Entry>, kBuckets> buckets_;
};

inline bool Is(const Element& e, const char* name) { return std::strcmp(e.name(), name) == 0; }

// True when `name`, upper-cased, is `upper`: line ends are named in any case ("node1", "Node1").
bool IsUpperName(const char* name, const char* upper);

// The items of a list are its child elements of the item's name; elements of other names are no items
// and are passed over.
template <class Read>
void ForEachItem(const Element& list, const char* name, Read&& read)
{
    for (const Element& item : list.children())
        if (item.type() == pugi::node_element && Is(item, name))
            read(item);
}

bool HasElementChildren(const Element& e);

enum class Parsed {
    Ok,
    Empty, // no text: nothing to convert
    Bad,   // a text (or nested elements) the field cannot take
};

// The text without blanks around it.
std::string_view Trimmed(const char* text);
// The text of a number: trimmed, and without a plus sign in front (std::from_chars takes only the minus).
std::string_view NumberText(const char* text);

// An integer of type T in decimal, a plus sign allowed; values outside T are refused.
template <class T>
Parsed ParseInteger(const char* text, T& value)
{
    const std::string_view s = NumberText(text);
    if (s.empty())
        return Parsed::Empty;
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < std::numeric_limits<T>::min()
        || v > std::numeric_limits<T>::max())
        return Parsed::Bad;
    value = T(v);
    return Parsed::Ok;
}

// A real with the process-wide decimal separator; the other separator, blanks inside, "inf", "nan" and
// hexadecimal forms are refused.
Parsed ParseReal(const char* text, double& value);

// What a field of type T expects, for messages.
template <class T>
QString WhatOf()
{
    if constexpr (std::is_same_v<T, double>)
        return QStringLiteral("число");
    else if constexpr (std::is_same_v<T, QDateTime>)
        return QStringLiteral("дата");
    else if constexpr (std::is_same_v<T, QString>)
        return QStringLiteral("текст");
    else if constexpr (std::is_same_v<T, qint32>)
        return QStringLiteral("целое число");
    else
        return QStringLiteral("целое число от %1 до %2")
            .arg(qint64(std::numeric_limits<T>::min()))
            .arg(qint64(std::numeric_limits<T>::max()));
}

// The element's place in the file, for messages: "MOXStorage/Fiders/Fider/Unom".
QString ElementPath(const Element& e);
// The record an element belongs to, for messages: the nearest element above it with a key ("Line с GUID
// «61»"); empty when there is none.
QString RecordOf(const Element& e);

// Throws ExchangeFormatError naming the element by its place in the file ("MOXStorage/Fiders/Fider/Unom"),
// its text, what was expected and the record it belongs to.
[[noreturn]] void FailOn(const Element& e, Parsed how, const QString& what);

// Element texts converted into fields. A value the field cannot take throws, except in the lines of a
// medium-voltage scheme (TakeInLine).
class Values {
public:
    template <class T>
    T Value(const Element& e)
    {
        T value{};
        if (const Parsed how = Parse(e, value); how != Parsed::Ok)
            FailOn(e, how, WhatOf<T>());
        return value;
    }

    template <class T>
    void Take(const Element& e, T& field)
    {
        field = Value<T>(e);
    }

    // A name that cannot be taken (nested elements) is replaced.
    static QString NameOr(const Element& e, const QString& replacement)
    {
        return HasElementChildren(e) ? replacement : QString::fromUtf8(e.text().get());
    }

    // A value of a medium-voltage line: an empty one is reported in a message and skipped (the field
    // keeps its starting value, as when the element is missing); one that cannot be converted refuses the
    // file, as everywhere else. True when the field was set.
    template <class T>
    bool TakeInLine(const Element& e, qint32 lineGUID, T& field)
    {
        T value{};
        switch (const Parsed how = Parse(e, value)) {
        case Parsed::Ok:
            field = value;
            return true;
        case Parsed::Empty:
            ReportEmptyLineValue(lineGUID);
            return false;
        case Parsed::Bad:
            FailOn(e, how, WhatOf<T>());
        }
        return false;
    }

private:
    static void ReportEmptyLineValue(qint32 lineGUID);

    template <class T>
    Parsed Parse(const Element& e, T& value)
    {
        return HasElementChildren(e) ? Parsed::Bad : ParseInteger(e.text().get(), value);
    }
    Parsed Parse(const Element& e, double& value)
    {
        return HasElementChildren(e) ? Parsed::Bad : ParseReal(e.text().get(), value);
    }
    // Text fields take the empty string from an empty element.
    Parsed Parse(const Element& e, QString& value);
    Parsed Parse(const Element& e, QDateTime& value);

    std::string lastDateText_; // dates repeat: the last one is kept converted
    QDateTime lastDate_;
};

} // namespace exchange
