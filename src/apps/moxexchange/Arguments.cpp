#include "Arguments.h"

Arguments::Arguments(const QStringList& arguments, const QSet<QString>& flags, const QSet<QString>& options)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (!a.startsWith(QLatin1String("--"))) {
            positional_ << a;
        } else if (flags.contains(a)) {
            flags_.insert(a);
        } else if (options.contains(a)) {
            if (i + 1 >= arguments.size())
                throw UsageError(QStringLiteral("%1 needs a value").arg(a));
            options_[a] << arguments[++i];
        } else {
            throw UsageError(QStringLiteral("unknown option %1").arg(a));
        }
    }
}

QString Arguments::value(const QString& option, const QString& fallback) const
{
    const QStringList list = options_.value(option);
    return list.isEmpty() ? fallback : list.back();
}

long long Arguments::integer(const QString& option, long long fallback, long long minimum, long long maximum) const
{
    const QString text = value(option);
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const long long number = text.toLongLong(&ok);
    if (!ok || number < minimum || number > maximum)
        throw UsageError(QStringLiteral("%1 must be a whole number from %2 to %3").arg(option).arg(minimum).arg(maximum));
    return number;
}

void Arguments::expectPositional(int count) const
{
    if (positional_.size() != count)
        throw UsageError(count == 1 ? QStringLiteral("expected one database")
                                    : QStringLiteral("expected %1 arguments").arg(count));
}
