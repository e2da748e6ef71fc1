#pragma once
// Date-times in exchange files: "dd.MM.yyyy", followed by a blank and "H:mm:ss" unless the time is
// midnight: the form files of this system carry, whatever the machine's locale. Reading accepts that
// form (one- or two-digit day, month and hour) and ISO 8601.

#include <QDateTime>
#include <QString>

QString DateTimeToText(const QDateTime& value);
// The form with the time always present (the moment a file was written).
QString DateTimeToTextWithTime(const QDateTime& value);
// False (and `value` untouched) for any other text.
bool TextToDateTime(const QString& text, QDateTime& value);
