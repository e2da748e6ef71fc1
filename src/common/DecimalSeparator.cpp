#include "common/DecimalSeparator.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QChar& Separator()
{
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

QString FloatToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0.0)
        return QStringLiteral("0");

    // 15 significant digits in scientific form tell the decimal exponent after rounding.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    const char* e = std::strchr(buffer, 'e');
    const int exponent = std::atoi(e + 1);

    QString text;
    if (exponent < -5 || exponent >= 15) {
        QString mantissa = QString::fromLatin1(buffer, int(e - buffer));
        if (mantissa.contains(QLatin1Char('.'))) {
            while (mantissa.endsWith(QLatin1Char('0')))
                mantissa.chop(1);
            if (mantissa.endsWith(QLatin1Char('.')))
                mantissa.chop(1);
        }
        text = mantissa + QLatin1Char('E') + QString::number(exponent);
    } else {
        const int decimals = std::max(0, 14 - exponent);
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        text = QString::fromLatin1(buffer);
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    if (DecimalSeparator() != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), DecimalSeparator());
    return text;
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
    for (const QChar c : s) {
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+')
              || c == QLatin1Char('e') || c == QLatin1Char('E')))
            return false;
    }
    bool ok = false;
    const double result = QLocale::c().toDouble(s, &ok);
    if (!ok)
        return false;
    value = result;
    return true;
}
