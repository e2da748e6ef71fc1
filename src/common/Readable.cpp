/*
 * Formats values for one-line messages. Control characters become blanks. Long values are cut at
 * the end and long paths at the start, an ellipsis standing in for what was removed, so that the
 * file name stays visible. Error numbers become Russian phrases, and a count gets its noun in the
 * grammatical form that follows that number.
 */
#include "common/Readable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Line breaks, tabs and other control characters become blanks.
QString OneLine(QString text)
{
    // Other_Control covers line feed, carriage return, tab and the other control characters; each
    // one becomes a single blank, so the length stays the same.
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

} // namespace

QString Shortened(const QString& value, int limit)
{
    if (value.size() <= limit)
        return value;
    // The ellipsis takes one place of the limit: with limit 5, "abcdefgh" becomes "abcd…", five
    // characters in all. A limit of 0 or less turns any non-empty value into "…" alone.
    return value.left(std::max(limit - 1, 0)) + QStringLiteral("…");
}

QString Quoted(const QString& value, int limit)
{
    return QStringLiteral("«%1»").arg(Shortened(OneLine(value), limit));
}

QString QuotedPath(const QString& path, int limit)
{
    const QString text = OneLine(path);
    if (text.size() <= limit)
        return QStringLiteral("«%1»").arg(text);
    // The path keeps its last limit - 1 characters: with limit 5, "/a/b/file" becomes "«…file»".
    return QStringLiteral("«…%1»").arg(text.right(std::max(limit - 1, 0)));
}

QString SystemErrorText(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT:
        return QStringLiteral("нет такого файла или папки");
    case ENOTDIR:
        return QStringLiteral("часть пути не является папкой");
    case EISDIR:
        return QStringLiteral("это папка, а не файл");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав доступа");
    case EROFS:
        return QStringLiteral("файловая система доступна только для чтения");
    case ENOSPC:
        return QStringLiteral("нет места на диске");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("исчерпана дисковая квота");
#endif
    case EEXIST:
        return QStringLiteral("файл уже существует");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case ELOOP:
        return QStringLiteral("в пути слишком много символических ссылок");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("открыто слишком много файлов");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода устройства");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("файл занят");
    case EXDEV:
        return QStringLiteral("файл нельзя перенести на другой диск");
    case ENOMEM:
        return QStringLiteral("недостаточно памяти");
    case EFBIG:
        return QStringLiteral("файл слишком велик");
    case EINVAL:
        return QStringLiteral("недопустимое имя файла");
    default:
        // Numbers not listed keep both the number and the C library's description of it.
        return QStringLiteral("системная ошибка %1 (%2)").arg(errorNumber).arg(QString::fromLocal8Bit(std::strerror(errorNumber)));
    }
}

QString CountOf(int number, const QString& one, const QString& few, const QString& many)
{
    const int tens = number % 100;
    const int units = number % 10;
    // The teens 11 to 14 are tested first, so 111 takes `many` although it ends in 1. Otherwise
    // the last digit decides: 21 takes `one`, 23 takes `few` and 25 takes `many`.
    const QString& noun = tens >= 11 && tens <= 14 ? many : units == 1 ? one : units >= 2 && units <= 4 ? few : many;
    return QStringLiteral("%1 %2").arg(number).arg(noun);
}
