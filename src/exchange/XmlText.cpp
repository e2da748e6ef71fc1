#include "exchange/XmlText.h"

#include "exchange/FileEncoding.h"

#include "common/Readable.h"
#include "common/Value.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using Node = pugi::xml_node;

// Thrown from anywhere in the reading; LoadXmlText returns its fault.
struct Failure {
    XmlTextFault fault;
};

[[noreturn]] void Fail(size_t offset, const QString& reason, bool blanksFirst = false)
{
    throw Failure{{offset, blanksFirst, reason}};
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Names: ASCII letters, "_" and ":" begin one, digits, "-" and "." may follow; every character outside
// ASCII is taken as a name character (the text is valid UTF-8 already).
bool IsNameStart(unsigned char c) { return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' || c == ':' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The end of the name that begins at `p`; `p` itself when none begins there.
const char* NameEnd(const char* p, const char* end)
{
    if (p >= end || !IsNameStart(static_cast<unsigned char>(*p)))
        return p;
    ++p;
    while (p < end && IsNameChar(static_cast<unsigned char>(*p)))
        ++p;
    return p;
}

QString Text(const char* begin, const char* end) { return QString::fromUtf8(begin, qsizetype(end - begin)); }

QString Hex(char32_t code) { return QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0')); }

[[noreturn]] void FailMalformed(size_t offset)
{
    Fail(offset, QStringLiteral("знак «&» не начинает ссылку (ожидается «&имя;» или «&#код;»)"));
}

// A character reference at `p` ("&#" and decimal digits, or "&#x" and hexadecimal ones, then ";"):
// appends its character to `out` and returns the end of the reference. A reference of another form, or to
// a character that XML does not allow, fails at `offset`.
const char* CharacterReference(const char* p, const char* end, std::string& out, size_t offset)
{
    const char* q = p + 2;
    const bool hex = q < end && *q == 'x';
    if (hex)
        ++q;
    const char* digits = q;
    char32_t code = 0;
    for (; q < end; ++q) {
        const unsigned char c = static_cast<unsigned char>(*q);
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            digit = (c | 0x20) - 'a' + 10;
        else
            break;
        code = code * (hex ? 16 : 10) + digit;
        if (code > 0x10FFFF)
            code = 0x110000; // beyond Unicode, however many digits follow
    }
    if (q == digits || q >= end || *q != ';')
        FailMalformed(offset);
    ++q;
    if (code > 0x10FFFF)
        Fail(offset, QStringLiteral("ссылка %1 обозначает код вне Юникода").arg(Quoted(Text(p, q))));
    if (!IsXmlChar(code))
        Fail(offset, QStringLiteral("ссылка %1 обозначает символ U+%2, недопустимый в документе XML")
                         .arg(Quoted(Text(p, q)), Hex(code)));
    char utf8[4];
    out.append(utf8, size_t(PutUtf8(utf8, code) - utf8));
    return q;
}

// A general entity that the document type declaration defines.
struct Entity {
    std::string text;      // the replacement text: character references resolved, line ends normalised
    bool external = false; // its text lies outside the document (SYSTEM or PUBLIC): never read
    bool expanding = false;
};

struct Entities {
    std::unordered_map<std::string, Entity> byName;
    bool externalSubset = false; // the declaration names an external subset, which is never read
};

const char* Predefined(std::string_view name)
{
    if (name == "lt")
        return "<";
    if (name == "gt")
        return ">";
    if (name == "amp")
        return "&";
    if (name == "quot")
        return "\"";
    if (name == "apos")
        return "'";
    return nullptr;
}

QString ParameterEntityRefused(const char* p, const char* end)
{
    const char* name = NameEnd(p + 1, end);
    const QString shown = name > p + 1 && name < end && *name == ';' ? Quoted(Text(p, name + 1)) : QStringLiteral("«%»");
    return QStringLiteral("ссылка на параметрическую сущность %1: параметрические сущности не читаются").arg(shown);
}

// ---------------------------------------------------------------------------------------------------
// The document type declaration: its external subset is never read; of its internal subset only the
// general entities count (element, attribute-list and notation declarations, comments and processing
// instructions are passed over). A reference to a parameter entity refuses the document.

class DoctypeReader {
public:
    DoctypeReader(const char* base, const char* text, Entities& entities)
        : base_(base), p_(text), end_(text + std::strlen(text)), entities_(entities)
    {
    }

    void Read()
    {
        if (NameEnd(p_, end_) == p_)
            Malformed();
        p_ = NameEnd(p_, end_);
        if (Blanks() && ExternalId())
            entities_.externalSubset = true;
        Blanks();
        if (p_ < end_ && *p_ == '[') {
            ++p_;
            InternalSubset();
            Blanks();
        }
        if (p_ != end_)
            Malformed();
    }

private:
    const char* base_;
    const char* p_;
    const char* end_;
    Entities& entities_;

    size_t Offset(const char* p) const { return size_t(p - base_); }

    [[noreturn]] void Malformed() const { Fail(Offset(p_), QStringLiteral("ошибка в объявлении типа документа")); }

    bool Blanks()
    {
        const char* start = p_;
        while (p_ < end_ && IsBlank(*p_))
            ++p_;
        return p_ > start;
    }
    void RequireBlanks()
    {
        if (!Blanks())
            Malformed();
    }

    bool Take(std::string_view word)
    {
        if (size_t(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    std::string_view Name()
    {
        const char* start = p_;
        p_ = NameEnd(p_, end_);
        if (p_ == start)
            Malformed();
        return {start, size_t(p_ - start)};
    }

    void Quoted()
    {
        if (p_ >= end_ || (*p_ != '"' && *p_ != '\''))
            Malformed();
        const char* close = static_cast<const char*>(std::memchr(p_ + 1, *p_, size_t(end_ - p_ - 1)));
        if (!close)
            Malformed();
        p_ = close + 1;
    }

    // "SYSTEM literal" or "PUBLIC literal literal"; false when neither is there.
    bool ExternalId()
    {
        if (Take("SYSTEM")) {
            RequireBlanks();
            Quoted();
            return true;
        }
        if (Take("PUBLIC")) {
            RequireBlanks();
            Quoted();
            RequireBlanks();
            Quoted();
            return true;
        }
        return false;
    }

    void Past(std::string_view terminator)
    {
        const std::string_view rest(p_, size_t(end_ - p_));
        const size_t at = rest.find(terminator);
        if (at == std::string_view::npos)
            Malformed();
        p_ += at + terminator.size();
    }

    void InternalSubset()
    {
        for (;;) {
            Blanks();
            if (p_ >= end_)
                Malformed();
            if (*p_ == ']') {
                ++p_;
                return;
            }
            if (*p_ == '%')
                Fail(Offset(p_), ParameterEntityRefused(p_, end_));
            if (Take("<!--"))
                Past("-->");
            else if (Take("<?"))
                Past("?>");
            else if (Take("<!ENTITY"))
                EntityDeclaration();
            else if (Take("<!ELEMENT") || Take("<!ATTLIST") || Take("<!NOTATION"))
                OtherDeclaration();
            else
                Malformed();
        }
    }

    // Up to its ">", over quoted literals.
    void OtherDeclaration()
    {
        while (p_ < end_ && *p_ != '>') {
            if (*p_ == '"' || *p_ == '\'')
                Quoted();
            else if (*p_ == '%')
                Fail(Offset(p_), ParameterEntityRefused(p_, end_));
            else if (*p_ == '<')
                Malformed();
            else
                ++p_;
        }
        if (p_ >= end_)
            Malformed();
        ++p_;
    }

    void EntityDeclaration()
    {
        RequireBlanks();
        const bool parameter = p_ < end_ && *p_ == '%';
        if (parameter) {
            ++p_;
            RequireBlanks();
        }
        const std::string_view name = Name();
        RequireBlanks();
        Entity entity;
        if (p_ < end_ && (*p_ == '"' || *p_ == '\''))
            entity.text = EntityValue();
        else if (ExternalId())
            entity.external = true;
        else
            Malformed();
        if (Blanks() && entity.external && !parameter && Take("NDATA")) {
            RequireBlanks();
            Name();
            Blanks();
        }
        if (p_ >= end_ || *p_ != '>')
            Malformed();
        ++p_;
        // Parameter entities are never used; the predefined entities keep their meaning; the first
        // declaration of a name is the one that counts.
        if (!parameter && !Predefined(name))
            entities_.byName.try_emplace(std::string(name), std::move(entity));
    }

    // A quoted entity value: its character references are resolved now, its entity references when the
    // entity is used.
    std::string EntityValue()
    {
        const char quote = *p_++;
        std::string text;
        while (p_ < end_ && *p_ != quote) {
            const char c = *p_;
            if (c == '%') {
                Fail(Offset(p_), ParameterEntityRefused(p_, end_));
            } else if (c == '&' && p_ + 1 < end_ && p_[1] == '#') {
                p_ = CharacterReference(p_, end_, text, Offset(p_));
            } else if (c == '&') {
                const char* name = NameEnd(p_ + 1, end_);
                if (name == p_ + 1 || name >= end_ || *name != ';')
                    FailMalformed(Offset(p_));
                text.append(p_, size_t(name + 1 - p_));
                p_ = name + 1;
            } else if (c == '\r') {
                text += '\n';
                ++p_;
                if (p_ < end_ && *p_ == '\n')
                    ++p_;
            } else {
                text += c;
                ++p_;
            }
        }
        if (p_ >= end_)
            Malformed();
        ++p_;
        return text;
    }
};

// ---------------------------------------------------------------------------------------------------
// Text with its references resolved

enum class Place { Content, Attribute };

class Resolver {
public:
    Resolver(const char* base, Entities& entities) : base_(base), entities_(entities) {}

    // Appends the value of text that stands in the document at [p, end).
    void Raw(const char* p, const char* end, std::string& out, Place place) { Append(p, end, out, place, nullptr, 0); }

private:
    const char* base_;
    Entities& entities_;
    size_t expanded_ = 0; // of kXmlEntityBudget

    // `outer` is null for the document's own text, whose faults lie where they are; in an entity's
    // replacement text faults are reported at the reference in the document that led there.
    void Append(const char* p, const char* end, std::string& out, Place place, const char* outer, int depth)
    {
        const bool raw = outer == nullptr;
        while (p < end) {
            const char c = *p;
            if (c == '&') {
                p = Reference(p, end, out, place, raw ? p : outer, depth);
            } else if (c == '\r' && raw) { // a line end: "\r\n" or a lone "\r"
                out += place == Place::Attribute ? ' ' : '\n';
                ++p;
                if (p < end && *p == '\n')
                    ++p;
            } else if (place == Place::Attribute && (c == '\n' || c == '\r' || c == '\t')) {
                out += ' ';
                ++p;
            } else if (c == '<' && !raw) {
                Fail(Offset(outer), QStringLiteral("значение сущности содержит разметку («<»): такие сущности не читаются"));
            } else {
                out += c;
                ++p;
            }
        }
    }

    size_t Offset(const char* p) const { return size_t(p - base_); }

    // The reference at `p` ("&..."); returns its end.
    const char* Reference(const char* p, const char* end, std::string& out, Place place, const char* at, int depth)
    {
        if (p + 1 < end && p[1] == '#')
            return CharacterReference(p, end, out, Offset(at));
        const char* nameEnd = NameEnd(p + 1, end);
        if (nameEnd == p + 1 || nameEnd >= end || *nameEnd != ';')
            FailMalformed(Offset(at));
        const std::string_view name(p + 1, size_t(nameEnd - p - 1));
        if (const char* character = Predefined(name)) {
            out += character;
            return nameEnd + 1;
        }
        const auto shown = [p, nameEnd] { return Quoted(Text(p, nameEnd + 1)); };
        const auto found = entities_.byName.find(std::string(name));
        if (found == entities_.byName.end())
            Fail(Offset(at), entities_.externalSubset
                                 ? QStringLiteral("ссылка на необъявленную сущность %1 (внешнее подмножество DTD не читается)").arg(shown())
                                 : QStringLiteral("ссылка на необъявленную сущность %1").arg(shown()));
        Entity& entity = found->second;
        if (entity.external)
            Fail(Offset(at), QStringLiteral("ссылка на внешнюю сущность %1: внешние сущности не читаются").arg(shown()));
        if (entity.expanding)
            Fail(Offset(at), QStringLiteral("сущность %1 ссылается сама на себя").arg(shown()));
        if (depth >= kXmlEntityDepth)
            Fail(Offset(at), QStringLiteral("сущности вложены глубже %1 уровней").arg(kXmlEntityDepth));
        expanded_ += entity.text.size() + 1;
        if (expanded_ > kXmlEntityBudget)
            Fail(Offset(at), QStringLiteral("раскрытие сущностей даёт больше %1 символов").arg(kXmlEntityBudget));
        entity.expanding = true;
        Append(entity.text.data(), entity.text.data() + entity.text.size(), out, place, at, depth + 1);
        entity.expanding = false;
        return nameEnd + 1;
    }
};

// ---------------------------------------------------------------------------------------------------
// The pass over the tree

class Pass {
public:
    Pass(const char* text, size_t size) : base_(text), size_(size), resolver_(text, entities_) {}

    void Run(pugi::xml_document& document, bool walk)
    {
        const Node root = DocumentLevel(document);
        if (walk)
            Walk(root);
        // Only the root stays at the document level, as the readers expect.
        for (Node n = document.first_child(); n;) {
            const Node next = n.next_sibling();
            if (n != root)
                document.remove_child(n);
            n = next;
        }
    }

private:
    const char* base_;
    size_t size_;
    Entities entities_;
    Resolver resolver_;
    std::string scratch_;
    std::vector<char> joins_; // for each element the walk is in: whether its text must be joined

    size_t Offset(const char* p) const { return size_t(p - base_); }
    bool InText(const char* p) const { return p >= base_ && p < base_ + size_; }

    // The "<!DOCTYPE" of a document type declaration (its node holds what follows it and the blanks).
    static const char* DoctypeStart(const Node& n)
    {
        const char* p = n.value();
        while (IsBlank(p[-1]))
            --p;
        return p - 9;
    }

    // Checks the nodes beside the root and reads the document type declaration; returns the root.
    Node DocumentLevel(pugi::xml_document& document)
    {
        const Node root = document.document_element(); // the first element
        if (!root)
            Fail(size_ > 0 ? size_ - 1 : 0, QStringLiteral("нет корневого элемента"));
        bool afterRoot = false;
        bool doctype = false;
        for (Node n = document.first_child(); n; n = n.next_sibling()) {
            switch (n.type()) {
            case pugi::node_declaration:
                if (Offset(n.name()) != 2) // "<?xml" opens the text or is not there
                    Fail(Offset(n.name()) - 2, QStringLiteral("объявление XML не в начале документа"));
                break;
            case pugi::node_doctype:
                if (afterRoot)
                    Fail(Offset(DoctypeStart(n)), QStringLiteral("объявление типа документа после корневого элемента"));
                if (doctype)
                    Fail(Offset(DoctypeStart(n)), QStringLiteral("второе объявление типа документа"));
                doctype = true;
                DoctypeReader(base_, n.value(), entities_).Read();
                break;
            case pugi::node_element:
                if (afterRoot)
                    Fail(Offset(n.name()) - 1, QStringLiteral("после корневого элемента идёт ещё один элемент %1")
                                                   .arg(Quoted(QString::fromUtf8(n.name()))));
                afterRoot = true;
                break;
            case pugi::node_pcdata: // its first character that is no blank, or its CDATA section
            case pugi::node_cdata:
                Fail(Offset(n.value()) - (n.type() == pugi::node_cdata ? 9 : 0),
                     afterRoot ? QStringLiteral("текст после корневого элемента") : QStringLiteral("текст перед корневым элементом"),
                     n.type() == pugi::node_pcdata);
            default: // comments and processing instructions
                break;
            }
        }
        return root;
    }

    // Every element below the root and the root itself, in document order, without recursion (however
    // deep a file nests its elements). An element without children holds its text itself; one with
    // children is joined once the walk leaves it, when a child holds text or markup besides elements.
    void Walk(const Node root)
    {
        joins_.clear();
        Node n = root;
        pugi::xml_node_type type = Visit(n);
        for (;;) {
            if (type == pugi::node_element) {
                if (const Node child = n.first_child()) {
                    joins_.push_back(*n.value() != 0); // its own text comes before its children
                    n = child;
                    type = Visit(n);
                    continue;
                }
                Leaf(n);
            }
            for (;;) {
                if (n == root)
                    return;
                if (const Node next = n.next_sibling()) {
                    n = next;
                    break;
                }
                n = n.parent();
                if (joins_.back())
                    Join(n);
                joins_.pop_back();
            }
            type = Visit(n);
        }
    }

    // An element's attributes are resolved as soon as it is met; any other node marks its parent's text
    // as split.
    pugi::xml_node_type Visit(const Node& n)
    {
        const pugi::xml_node_type type = n.type();
        if (type == pugi::node_element)
            Attributes(n);
        else
            joins_.back() = 1;
        return type;
    }

    // Attribute values: pugixml has made their blanks spaces already.
    void Attributes(const Node& element)
    {
        for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
            const char* value = a.value();
            if (!std::strchr(value, '&'))
                continue;
            scratch_.clear();
            resolver_.Raw(value, value + std::strlen(value), scratch_, Place::Attribute);
            a.set_value(scratch_.c_str());
        }
    }

    // An element's own text, the only text it has.
    void Leaf(Node element)
    {
        const char* text = element.value();
        const char* p = text;
        while (*p && *p != '&' && *p != '\r')
            ++p;
        if (!*p)
            return;
        scratch_.clear();
        resolver_.Raw(text, text + std::strlen(text), scratch_, Place::Content);
        element.text().set(scratch_.c_str());
    }

    // Appends text that holds no references, as it stands but for its line ends.
    static void Verbatim(const char* p, const char* end, std::string& out)
    {
        for (; p < end; ++p)
            if (*p != '\r' || p + 1 >= end || p[1] != '\n')
                out += *p == '\r' ? '\n' : *p;
    }

    // An element with children besides its elements, or with its own text besides children. One without
    // element children holds a value: its own text (the first), its text nodes, the content of its CDATA
    // sections and the blanks between markup, in document order, become its one text. Blanks alone make
    // no text, as the parser drops a text of blanks. One with element children holds no value: each of
    // its texts has its references resolved where it is. Comments and processing instructions leave the
    // element either way.
    void Join(Node element)
    {
        for (Node n = element.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element) {
                ResolveEach(element);
                return;
            }
        scratch_.clear();
        bool text = false;
        const char* previousEnd = nullptr; // where the last piece ended; null at the start tag
        if (const char* own = element.value(); *own) {
            const size_t length = std::strlen(own);
            resolver_.Raw(own, own + length, scratch_, Place::Content);
            previousEnd = own + length;
            text = true;
        }
        for (Node n = element.first_child(); n; n = n.next_sibling()) {
            const pugi::xml_node_type type = n.type();
            const char* value = n.value();
            if (type == pugi::node_pcdata) { // begins where the markup before it ended, blanks and all
                const size_t length = std::strlen(value);
                resolver_.Raw(value, value + length, scratch_, Place::Content);
                previousEnd = value + length;
                text = true;
                continue;
            }
            const char* start = type == pugi::node_cdata ? value - 9 // "<![CDATA["
                                : type == pugi::node_comment ? value - 4 // "<!--"
                                                             : n.name() - 2; // "<?"
            const char* gap = start;
            if (previousEnd)
                gap = previousEnd;
            else // the blanks after the start tag
                while (IsBlank(gap[-1]))
                    --gap;
            Verbatim(gap, start, scratch_);
            if (type == pugi::node_cdata) {
                const size_t length = std::strlen(value);
                Verbatim(value, value + length, scratch_); // a CDATA section holds no references
                previousEnd = value + length + 3;          // "]]>"
                text = true;
            } else if (type == pugi::node_comment) {
                previousEnd = value + std::strlen(value) + 3; // "-->"
            } else { // a processing instruction without a value has its name end at "?>"
                previousEnd = InText(value) ? value + std::strlen(value) + 2 : n.name() + std::strlen(n.name()) + 2;
            }
        }
        if (previousEnd) { // the blanks up to the end tag
            const char* end = previousEnd;
            while (end < base_ + size_ && IsBlank(*end))
                ++end;
            Verbatim(previousEnd, end, scratch_);
        }
        RemoveAllBut(element, pugi::node_element);
        if (!text)
            scratch_.clear();
        if (*element.value() || !scratch_.empty())
            element.text().set(scratch_.c_str());
    }

    void ResolveEach(Node element)
    {
        Leaf(element);
        for (Node n = element.first_child(); n; n = n.next_sibling()) {
            const pugi::xml_node_type type = n.type();
            if (type != pugi::node_pcdata && type != pugi::node_cdata)
                continue;
            const char* value = n.value();
            if (!std::strchr(value, type == pugi::node_pcdata ? '&' : '\r') && !std::strchr(value, '\r'))
                continue;
            scratch_.clear();
            if (type == pugi::node_pcdata)
                resolver_.Raw(value, value + std::strlen(value), scratch_, Place::Content);
            else
                Verbatim(value, value + std::strlen(value), scratch_);
            n.set_value(scratch_.c_str());
        }
        RemoveAllBut(element, pugi::node_element, pugi::node_pcdata, pugi::node_cdata);
    }

    template <class... Kept>
    static void RemoveAllBut(Node element, Kept... kept)
    {
        for (Node n = element.first_child(); n;) {
            const Node next = n.next_sibling();
            const pugi::xml_node_type type = n.type();
            if (((type != kept) && ...))
                element.remove_child(n);
            n = next;
        }
    }
};

// What pugixml found wrong, in words.
QString ParseFailure(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_out_of_memory:
        return QStringLiteral("недостаточно памяти");
    case pugi::status_unrecognized_tag:
        return QStringLiteral("нераспознанный тег");
    case pugi::status_bad_pi:
        return QStringLiteral("ошибка в инструкции обработки");
    case pugi::status_bad_comment:
        return QStringLiteral("ошибка в комментарии");
    case pugi::status_bad_cdata:
        return QStringLiteral("ошибка в разделе CDATA");
    case pugi::status_bad_doctype:
        return QStringLiteral("ошибка в объявлении типа документа");
    case pugi::status_bad_pcdata:
        return QStringLiteral("ошибка в тексте элемента");
    case pugi::status_bad_start_element:
        return QStringLiteral("ошибка в открывающем теге");
    case pugi::status_bad_attribute:
        return QStringLiteral("ошибка в атрибуте");
    case pugi::status_bad_end_element:
        return QStringLiteral("ошибка в закрывающем теге");
    case pugi::status_end_element_mismatch:
        return QStringLiteral("закрывающий тег не соответствует открывающему");
    case pugi::status_append_invalid_root:
    case pugi::status_no_document_element:
        return QStringLiteral("нет корневого элемента");
    default:
        return QStringLiteral("ошибка разбора");
    }
}

// The references of a text without markup, where they stand: each names a character XML allows or a
// predefined entity (without a document type declaration no other entity is defined).
void CheckReferences(const char* text, size_t size)
{
    const char* end = text + size;
    std::string character;
    for (const char* p = text; (p = static_cast<const char*>(std::memchr(p, '&', size_t(end - p))));) {
        const size_t offset = size_t(p - text);
        if (p + 1 < end && p[1] == '#') {
            character.clear();
            p = CharacterReference(p, end, character, offset);
            continue;
        }
        const char* name = NameEnd(p + 1, end);
        if (name == p + 1 || name >= end || *name != ';')
            FailMalformed(offset);
        if (!Predefined(std::string_view(p + 1, size_t(name - p - 1))))
            Fail(offset, QStringLiteral("ссылка на необъявленную сущность %1").arg(Quoted(Text(p, name + 1))));
        p = name + 1;
    }
}

} // namespace

std::optional<XmlTextFault> LoadXmlText(pugi::xml_document& document, TextBlock text, const TextMarks& marks)
{
    // The parser takes the last byte of its buffer away: it is given a blank after the text, so that text
    // after the root, up to its last character, stays in the document to be found.
    text.data[text.size] = '\n';
    const size_t size = text.size + 1;
    // Each element's first text is kept in the element: a file is mostly elements holding one value, and
    // this halves the nodes the document needs. Without a walk pugixml resolves references and line ends;
    // for the walk it leaves every text as it stands.
    constexpr unsigned kKept = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration
                               | pugi::parse_doctype | pugi::parse_fragment | pugi::parse_embed_pcdata
                               | pugi::parse_wconv_attribute;
    const bool walk = marks.markup;
    try {
        if (marks.references && !walk)
            CheckReferences(text.data, text.size);
    } catch (const Failure& failure) {
        pugi::get_memory_deallocation_function()(text.data);
        return failure.fault;
    }
    const pugi::xml_parse_result result = document.load_buffer_inplace_own(
        text.data, size, walk ? kKept : kKept | pugi::parse_escapes | pugi::parse_eol, pugi::encoding_utf8);
    if (!result)
        return XmlTextFault{size_t(result.offset), false, ParseFailure(result.status)};
    try {
        Pass(text.data, size).Run(document, walk);
    } catch (const Failure& failure) {
        return failure.fault;
    }
    return std::nullopt;
}
