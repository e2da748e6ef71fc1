/*
 * Turns element texts of an exchange document into values and builds the messages that refuse a
 * file. NumberText trims the parser's text and drops a leading plus. ParseReal then picks its
 * route by the process's decimal separator. FailOn names the fault's place with ElementPath and
 * RecordOf. HasElementChildren lets each parser refuse an element that holds elements instead of a
 * value. Values keeps the last converted date between calls.
 */
#include "exchange/ExchangeValues.h"

#include "common/DecimalSeparator.h"
#include "common/ExchangeDate.h"
#include "common/Readable.h"
#include "common/UserInteraction.h"
#include "common/Value.h"

#include <QStringList>

namespace exchange {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

QString ElementPath(const Element& e)
{
    QStringList names;
    // The walk stops at the document node, which is no element, so the path begins with the root's
    // name.
    for (Element n = e; n && n.type() == pugi::node_element; n = n.parent())
        names.prepend(QString::fromUtf8(n.name()));
    return names.join(QLatin1Char('/'));
}

QString RecordOf(const Element& e)
{
    // The search starts at the parent, so an element is never its own record. The nearest ancestor
    // with a plain-text GUID or Ident child wins, and GUID is tried before Ident.
    for (Element n = e.parent(); n && n.type() == pugi::node_element; n = n.parent())
        for (const char* key : {"GUID", "Ident"})
            if (const Element child = n.child(key); child && !HasElementChildren(child))
                return QStringLiteral("%1 с %2 %3").arg(QString::fromUtf8(n.name()), QString::fromUtf8(key),
                                                         Quoted(QString::fromUtf8(child.text().get())));
    return {};
}

bool IsUpperName(const char* name, const char* upper)
{
    for (; *name && *upper; ++name, ++upper) {
        // Only ASCII a to z are folded, so "node1" matches "NODE1"; `upper` itself is never
        // folded.
        const char c = *name >= 'a' && *name <= 'z' ? char(*name - 'a' + 'A') : *name;
        if (c != *upper)
            return false;
    }
    // Equal only when both texts ended together: "Node12" against "NODE1" is false.
    return *name == *upper;
}

bool HasElementChildren(const Element& e)
{
    for (Element n = e.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            return true;
    return false;
}

std::string_view Trimmed(const char* text)
{
    std::string_view s(text);
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view NumberText(const char* text)
{
    std::string_view s = Trimmed(text);
    // "+5" becomes "5"; "+-5", "++5" and a lone "+" keep the plus and fail in the conversion.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+')
        s.remove_prefix(1);
    return s;
}

Parsed ParseReal(const char* text, double& value)
{
    const std::string_view s = NumberText(text);
    if (s.empty())
        return Parsed::Empty;
    const QChar separator = DecimalSeparator();
    // Such a separator has no single char to map, so the text goes through QString to TextToFloat.
    if (separator.unicode() > 0x7F) { // a separator outside ASCII: the general road
        double v = 0;
        if (!TextToFloat(QString::fromUtf8(s.data(), qsizetype(s.size())), v))
            return Parsed::Bad;
        value = v;
        return Parsed::Ok;
    }
    const char sep = char(separator.unicode());
    if (sep == '.') {
        // std::from_chars stops at anything but a plain decimal number except the words "inf" and
        // "nan", which the first character keeps out.
        const char first = s.front() == '-' && s.size() > 1 ? s[1] : s.front();
        if (!((first >= '0' && first <= '9') || first == '.'))
            return Parsed::Bad;
        double v = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
        if (ec != std::errc() || end != s.data() + s.size())
            return Parsed::Bad;
        value = v;
        return Parsed::Ok;
    }
    // Any other ASCII separator, such as a comma, is swapped for '.' in a copy, because from_chars
    // reads only the point. A '.' in the text is then refused, so "1.5" fails. Texts up to 64
    // chars use the stack buffer.
    char local[64];
    std::string large;
    char* buffer = local;
    if (s.size() > sizeof local) {
        large.resize(s.size());
        buffer = large.data();
    }
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == sep)
            buffer[i] = '.';
        else if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E')
            buffer[i] = c;
        else
            return Parsed::Bad;
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(buffer, buffer + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != buffer + s.size())
        return Parsed::Bad;
    value = v;
    return Parsed::Ok;
}

void FailOn(const Element& e, Parsed how, const QString& what)
{
    const QString path = ElementPath(e);
    const QString record = RecordOf(e);
    const QString in = record.isEmpty() ? QString() : QStringLiteral(", запись %1").arg(record);
    // Parse reports nested elements as Bad, so they are told apart here from bad text before the
    // text is quoted.
    if (how == Parsed::Empty)
        throw ExchangeFormatError(QStringLiteral("Пустое значение элемента %1 (ожидается %2%3)").arg(path, what, in));
    if (HasElementChildren(e))
        throw ExchangeFormatError(
            QStringLiteral("Элемент %1 содержит вложенные элементы вместо значения (ожидается %2%3)").arg(path, what, in));
    throw ExchangeFormatError(QStringLiteral("Неверное значение %1 элемента %2 (ожидается %3%4)")
                                  .arg(Quoted(QString::fromUtf8(e.text().get())), path, what, in));
}

void Values::ReportEmptyLineValue(qint32 lineGUID)
{
    Interaction().showMessage(MessageKind::Warning, QStringLiteral("Ошибка чтения линии ID=") + QString::number(lineGUID),
                              QString());
}

Parsed Values::Parse(const Element& e, QString& value)
{
    if (HasElementChildren(e))
        return Parsed::Bad;
    value = QString::fromUtf8(e.text().get());
    return Parsed::Ok;
}

Parsed Values::Parse(const Element& e, QDateTime& value)
{
    if (HasElementChildren(e))
        return Parsed::Bad;
    const char* text = e.text().get();
    if (Trimmed(text).empty())
        return Parsed::Empty;
    // The same text reuses the cached date without converting again; a failed conversion leaves
    // the cache untouched.
    if (lastDateText_ != text) {
        QDateTime date;
        if (!TextToDateTime(QString::fromUtf8(text), date))
            return Parsed::Bad;
        lastDateText_ = text;
        lastDate_ = date;
    }
    value = lastDate_;
    return Parsed::Ok;
}

} // namespace exchange
