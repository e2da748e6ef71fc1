#pragma once
// Texts a person reads in messages: a value quoted and cut to a readable length, a file path quoted,
// and the operating system's reason for a failed file operation in words.

#include <QString>

// How many characters of a value a message quotes.
inline constexpr int kReadableLength = 60;

// The value cut to `limit` characters, "…" standing for what was cut off.
QString Shortened(const QString& value, int limit = kReadableLength);
// «value», cut as above; line breaks, tabs and other control characters become blanks, so that the
// message stays one line. Every value a message quotes goes through it.
QString Quoted(const QString& value, int limit = kReadableLength);
// «path»; a path longer than the limit keeps its end (the file's name) behind a leading "…".
QString QuotedPath(const QString& path, int limit = kReadableLength);

// A number with the noun in the form Russian gives it: `one` after 1, 21, 31…; `few` after 2-4, 22-24…;
// `many` after 0, 5-20, 25-30…: CountOf(856, "фидер", "фидера", "фидеров") is "856 фидеров".
QString CountOf(int number, const QString& one, const QString& few, const QString& many);

// The reason an operation on a file failed, from the system's error number (errno), in words:
// "нет такого файла или папки", "нет места на диске", ...
QString SystemErrorText(int errorNumber);
