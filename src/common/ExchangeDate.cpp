/*
 * Writes and reads the date-time text of exchange files. DateTimeToText drops a time of exactly
 * midnight, and DateTimeToTextWithTime always keeps the time. TextToDateTime tries the day-first
 * pattern first, then ISO 8601 with and without milliseconds, then an ISO date alone.
 */
#include "common/ExchangeDate.h"

#include <QRegularExpression>

QString DateTimeToText(const QDateTime& value)
{
    const QString date = value.date().toString(QStringLiteral("dd.MM.yyyy"));
    // QTime equality counts milliseconds too, so only 0:00:00.000 writes the date alone
    // ("05.03.2021"); a time of 0:00:01 gives "05.03.2021 0:00:01".
    if (value.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + value.time().toString(QStringLiteral("H:mm:ss"));
}

QString DateTimeToTextWithTime(const QDateTime& value)
{
    return value.date().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ')
           + value.time().toString(QStringLiteral("H:mm:ss"));
}

bool TextToDateTime(const QString& text, QDateTime& value)
{
    static const QRegularExpression local(
        QStringLiteral(R"(^\s*(\d{1,2})\.(\d{1,2})\.(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    const auto m = local.match(text);
    if (m.hasMatch()) {
        // The captures are day, month and year in that order. A missing seconds group is empty and
        // toInt gives 0, so "1.2.2020 9:05" reads as 9:05:00. An impossible date such as
        // 31.02.2020 fails the check below and leaves value unchanged.
        const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        const QTime time = m.captured(4).isEmpty()
                               ? QTime(0, 0)
                               : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!date.isValid() || !time.isValid())
            return false;
        value = QDateTime(date, time);
        return true;
    }
    // The ISO forms are tried in turn on the trimmed text; a bare ISO date becomes the start of
    // that day.
    const QString trimmed = text.trimmed();
    QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!iso.isValid())
        iso = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!iso.isValid()) {
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        if (!date.isValid())
            return false;
        iso = date.startOfDay();
    }
    // A zone in the text is taken to the local time the program works in.
    value = iso.timeSpec() == Qt::LocalTime ? iso : iso.toLocalTime();
    return true;
}
