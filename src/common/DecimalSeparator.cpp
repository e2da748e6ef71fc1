/*
 * Holds one process-wide decimal separator, taken at first use from the system locale's decimal
 * point, or '.' when that is empty. Numbers are converted to and from text with it. FloatToChars
 * writes up to 15 significant digits with trailing zeros dropped, in fixed form or as a mantissa,
 * 'E' and exponent; FloatToText wraps it in a QString. TextToFloat accepts only the current
 * separator. DecimalSeparatorScope saves the separator when built and restores it when destroyed,
 * so it can be changed for a block of code.
 */
#include "common/DecimalSeparator.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <charconv>
#include <cstring>
#include <string_view>

using namespace std::string_view_literals;

namespace {

QChar& Separator()
{
    // The static is initialised once on the first call; SetDecimalSeparator writes through the
    // returned reference afterwards.
    static QChar separator = [] {
        const QString point = QLocale::system().decimalPoint();
        return point.isEmpty() ? QChar('.') : point.front();
    }();
    return separator;
}

} // namespace

QChar DecimalSeparator() { return Separator(); }

void SetDecimalSeparator(QChar separator) { Separator() = separator; }

DecimalSeparatorScope::DecimalSeparatorScope() : saved_(Separator()) {}

DecimalSeparatorScope::~DecimalSeparatorScope() { Separator() = saved_; }

namespace {

// Drops the zeros after the last significant decimal (and the point when nothing follows it).
int TrimFraction(char* text, int length)
{
    // Without a point the zeros are significant: "100" must stay "100".
    if (!std::memchr(text, '.', size_t(length)))
        return length;
    while (length > 0 && text[length - 1] == '0')
        --length;
    if (length > 0 && text[length - 1] == '.')
        --length;
    return length;
}

} // namespace

int FloatToChars(double value, char (&buffer)[40])
{
    char* const begin = buffer;
    char* const end = buffer + sizeof buffer;
    if (std::isnan(value) || std::isinf(value)) {
        const std::string_view word = std::isnan(value) ? "NAN"sv : (value > 0 ? "INF"sv : "-INF"sv);
        std::memcpy(begin, word.data(), word.size());
        return int(word.size());
    }
    if (value == 0.0) {
        buffer[0] = '0';
        return 1;
    }
    // Fifteen significant digits in scientific form tell the decimal exponent after rounding.
    char scientific[40];
    // Precision 14 after the point gives 15 significant digits: 123456.789 becomes
    // "1.23456789000000e+05", so the exponent is 5.
    const auto sci = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific, 14);
    const char* e = std::find(scientific, sci.ptr, 'e');
    int exponent = 0;
    // A leading '+' is skipped because from_chars does not accept one.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), sci.ptr, exponent);
    int length = 0;
    // Exponents below -5 or from 15 up use scientific form. For 1e-6 the mantissa
    // "1.00000000000000" trims to "1", giving "1E-6"; 1e15 gives "1E15".
    if (exponent < -5 || exponent >= 15) {
        length = TrimFraction(scientific, int(e - scientific));
        std::memcpy(begin, scientific, size_t(length));
        buffer[length++] = 'E';
        length = int(std::to_chars(begin + length, end, exponent).ptr - begin);
    } else {
        // 14 - exponent decimals keep 15 significant digits: 0.001 has exponent -3, so 17
        // decimals, trimmed to "0.001". Large exponents get no decimals.
        const auto fixed = std::to_chars(begin, end, value, std::chars_format::fixed, std::max(0, 14 - exponent));
        length = TrimFraction(begin, int(fixed.ptr - begin));
    }
    const char separator = char(DecimalSeparator().toLatin1());
    // A separator outside Latin-1 converts to 0 and leaves the '.' in place.
    if (separator != '.' && separator != 0)
        std::replace(begin, begin + length, '.', separator);
    return length;
}

QString FloatToText(double value)
{
    char buffer[40];
    const int length = FloatToChars(value, buffer);
    return QString::fromLatin1(buffer, length);
}

bool TextToFloat(const QString& text, double& value)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    const QChar separator = DecimalSeparator();
    // Only the current separator is a decimal point; a '.' under a ',' separator is not a number.
    if (separator != QLatin1Char('.')) {
        if (s.contains(QLatin1Char('.')))
            return false;
        s.replace(separator, QLatin1Char('.'));
    }
    // Only digits, point, signs and exponent letters pass, so words such as "inf" or "nan" are
    // rejected here.
    for (const QChar c : s) {
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')
              || c == QLatin1Char('e') || c == QLatin1Char('E')))
            return false;
    }
    bool ok = false;
    // After the replacement above the text uses '.', which QLocale::c() parses. On failure `value`
    // is left unchanged.
    const double result = QLocale::c().toDouble(s, &ok);
    if (!ok)
        return false;
    value = result;
    return true;
}
