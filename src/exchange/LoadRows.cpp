/*
 * Builds and runs the loaders' queries over key lists and reads their columns with the model's
 * rules. A Rows object either owns a statement prepared and run for one use, or points at one the
 * connection runs from its cache; either way the constructor has already executed it, so reading
 * starts with next(). Key-slice queries turn each "{keys}" marker into a fixed list of
 * kKeysPerStatement placeholders and bind the slice padded with typed NULLs, so every slice reuses
 * one statement text. The destructor finishes whichever statement the object holds.
 */
#include "exchange/LoadRows.h"

#include "database/DbError.h"
#include "exchange/FiderLoading.h"

#include <limits>

QString KeyText(const std::vector<qint32>& keys, size_t from, size_t to)
{
    QString text;
    // The second bound also caps `to` at the list's end: for three keys 4,5,6, from 1 and to 10
    // give "5,6"; from at or past the end gives an empty text.
    for (size_t i = from; i < to && i < keys.size(); ++i) {
        if (i > from)
            text += QLatin1Char(',');
        text += QString::number(keys[i]);
    }
    return text;
}

void ForEachSlice(const Keys& keys, size_t size, const std::function<void(const Keys&)>& work)
{
    // For 120 keys and size 50 `work` sees slices [0,50), [50,100) and [100,120); an empty key
    // list calls it never.
    for (size_t from = 0; from < keys.size(); from += size) {
        const size_t to = std::min(keys.size(), from + size);
        work(Keys(keys.begin() + std::ptrdiff_t(from), keys.begin() + std::ptrdiff_t(to)));
    }
}

namespace {

const QString& KeyPlaceholders()
{
    // Built once, on the first call, as kKeysPerStatement question marks joined by commas; every
    // key statement uses this same text.
    static const QString text = [] {
        QStringList marks;
        for (size_t i = 0; i < kKeysPerStatement; ++i)
            marks << QStringLiteral("?");
        return marks.join(QLatin1Char(','));
    }();
    return text;
}

std::vector<QVariant> KeyValues(const QString& sql, const Keys& slice)
{
    // A slice longer than the list would lose keys silently, so it is refused before anything is
    // bound.
    if (slice.size() > kKeysPerStatement)
        throw DbError(QStringLiteral("Слишком много ключей в одном запросе"), sql);
    // Every marker gets a whole list of its own, so values repeat per marker: two markers and a
    // slice of 3 keys give 100 values, the keys first in each run of 50 and NULL of type Int after
    // them.
    const qsizetype lists = sql.count(QLatin1String("{keys}"));
    std::vector<QVariant> values;
    values.reserve(size_t(lists) * kKeysPerStatement);
    for (qsizetype l = 0; l < lists; ++l)
        for (size_t i = 0; i < kKeysPerStatement; ++i)
            values.push_back(i < slice.size() ? QVariant(slice[i]) : QVariant(QMetaType(QMetaType::Int)));
    return values;
}

} // namespace

// The owned statement is executed here, so the object is ready for next() once constructed.
Rows::Rows(DbConnection& source, const QString& sql) : owned_(source.prepareOnce(sql)) { owned_->exec(); }

Rows::Rows(DbConnection& source, const QString& sql, const std::vector<QVariant>& values)
    : cached_(&source.execute(sql, values))
{
}

// The markers are replaced in a copy of the text, while KeyValues counts them in the original, so
// the number of value lists matches the number of placeholder lists.
Rows::Rows(DbConnection& source, const QString& sql, const Keys& slice)
    : cached_(&source.execute(QString(sql).replace(QLatin1String("{keys}"), KeyPlaceholders()),
                              KeyValues(sql, slice)))
{
}

Rows::~Rows()
{
    try {
        // The destructor must not throw, so any failure of finish() is swallowed here.
        statement().finish();
    } catch (...) {
        // Closing a result never fails in a way the reader could act on.
    }
}

int Rows::column(const char* name) const
{
    // An exact match is sought in a first pass over all columns, so it wins over an earlier column
    // that differs only in case; the case-blind pass runs only when none matches exactly.
    const QString wanted = QString::fromLatin1(name);
    for (int i = 0; i < columnCount(); ++i)
        if (columnName(i) == wanted)
            return i;
    for (int i = 0; i < columnCount(); ++i)
        if (columnName(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    throw DbError(QStringLiteral("Нет столбца %1").arg(wanted), statement().sql());
}

qint32 Rows::i32(int column) const { return IntValue(value(column)); }

qint16 To16(qint64 value, const char* member)
{
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        throw RangeError(QStringLiteral("Значение %1 вне допустимого диапазона (%2)").arg(value).arg(QLatin1String(member)));
    return qint16(value);
}

qint16 Rows::i16(int column, const char* member) const
{
    const QVariant v = value(column);
    // A NULL reads as 0 without the range check; any other value goes through To16, which throws
    // for, say, 40000.
    return v.isNull() ? 0 : To16(v.toLongLong(), member);
}

double Rows::real(int column) const { return RealValue(value(column)); }

QString Rows::text(int column) const { return TextValue(value(column)); }

QDateTime Rows::dateTime(int column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QDateTime() : v.toDateTime();
}
