/*
 * Splits a command's arguments in one pass and keeps the result for the getters. A word that does
 * not start with "--" is positional, a listed flag is recorded, and a listed option takes the next
 * word as its value and may repeat. Anything else throws UsageError. integer reads through value,
 * so when an option repeats only its last occurrence counts.
 */
#include "Arguments.h"

#include "common/Readable.h"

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
                throw UsageError(QStringLiteral("после %1 нужно значение").arg(a));
            // ++i takes the next word even when it starts with "--", so "--feeders --x" gives
            // --feeders the value "--x".
            options_[a] << arguments[++i];
        } else {
            throw UsageError(QStringLiteral("неизвестный параметр %1").arg(Quoted(a)));
        }
    }
}

QString Arguments::value(const QString& option, const QString& fallback) const
{
    const QStringList list = options_.value(option);
    // The last occurrence wins: "--feeders 10 --feeders 20" yields "20".
    return list.isEmpty() ? fallback : list.back();
}

long long Arguments::integer(const QString& option, long long fallback, long long minimum, long long maximum) const
{
    const QString text = value(option);
    // An absent option and an empty value both give the fallback without checking the range.
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const long long number = text.toLongLong(&ok);
    // The range is inclusive on both ends, and text such as "12a" fails toLongLong, so it is
    // reported with the same message.
    if (!ok || number < minimum || number > maximum)
        throw UsageError(QStringLiteral("%1 принимает целое число от %2 до %3, а не %4")
                             .arg(option)
                             .arg(minimum)
                             .arg(maximum)
                             .arg(Quoted(text)));
    return number;
}

void Arguments::expectPositional(const QStringList& names) const
{
    if (positional_.size() == names.size())
        return;
    // Index names.size() is the first argument past the expected ones.
    if (positional_.size() > names.size())
        throw UsageError(QStringLiteral("лишний аргумент %1 (ожидается: %2)")
                             .arg(Quoted(positional_[names.size()]), names.join(QStringLiteral(", "))));
    // Fewer were given: with one of ("база данных", "файл обмена") present, only "файл обмена" is
    // listed.
    throw UsageError(QStringLiteral("не указано: %1").arg(names.mid(positional_.size()).join(QStringLiteral(", "))));
}
