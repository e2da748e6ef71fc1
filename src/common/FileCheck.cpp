/*
 * Looks at a path before any change, so that a run stops early with a reason in words; it also
 * moves a finished file over an old one. Qt's file information answers the plain cases (no folder,
 * a folder given for a file). Real creation or opening through the C runtime yields the system's
 * error number, which SystemErrorText turns into words. The write check tries a name made by
 * FreeNameBeside, the same kind of name a writer builds its new file under before ReplaceFile
 * renames it over the target.
 */
#include "common/FileCheck.h"

#include "common/Readable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#ifdef Q_OS_WIN
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace {

// On Windows the UTF-16 text goes straight to a wide path; elsewhere Qt's file-name encoding gives
// the bytes the system expects.
std::filesystem::path NativePath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    const QByteArray bytes = QFile::encodeName(path);
    return std::filesystem::path(std::string(bytes.constData(), size_t(bytes.size())));
#endif
}

// Creates the file (it must not exist) and removes it again: 0, or the system's error number.
int CreateAndRemove(const QString& path)
{
#ifdef Q_OS_WIN
    const auto* name = reinterpret_cast<const wchar_t*>(path.utf16());
    // Exclusive creation fails with EEXIST when the name was taken after FreeNameBeside checked
    // it, and CannotWriteReason retries on exactly that error.
    const int handle = _wopen(name, _O_CREAT | _O_EXCL | _O_WRONLY, _S_IREAD | _S_IWRITE);
    if (handle < 0)
        return errno;
    _close(handle);
    _wunlink(name);
#else
    const QByteArray name = QFile::encodeName(path);
    const int handle = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (handle < 0)
        return errno;
    ::close(handle);
    ::unlink(name.constData());
#endif
    return 0;
}

// Opens the file for reading and closes it: 0, or the system's error number.
int OpenForReading(const QString& path)
{
#ifdef Q_OS_WIN
    const int handle = _wopen(reinterpret_cast<const wchar_t*>(path.utf16()), _O_RDONLY);
    if (handle < 0)
        return errno;
    _close(handle);
#else
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return errno;
    ::close(handle);
#endif
    return 0;
}

QString RandomSuffix()
{
    // Each of the 6 characters comes from these 36 letters and digits; sizeof digits - 1 leaves
    // out the terminating zero.
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix(6, QLatin1Char('0'));
    for (QChar& c : suffix)
        c = QLatin1Char(digits[QRandomGenerator::global()->bounded(int(sizeof digits - 1))]);
    return suffix;
}

} // namespace

QString FreeNameBeside(const QString& path)
{
    QString name;
    // Draws again while a file of that name exists. The check and a later creation are two
    // separate steps, which is why CreateAndRemove creates the file exclusively.
    do
        name = path + QLatin1Char('.') + RandomSuffix();
    while (QFileInfo::exists(name));
    return name;
}

QString CannotWriteReason(const QString& path)
{
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists())
        return QStringLiteral("нет папки %1").arg(QuotedPath(QDir::toNativeSeparators(folder)));
    if (!folderInfo.isDir())
        return QStringLiteral("%1 не папка").arg(QuotedPath(QDir::toNativeSeparators(folder)));
    if (file.isDir())
        return SystemErrorText(EISDIR);
    // The new file is written beside the old one under a longer name: try one of that length.
    int error = EEXIST;
    // At most 10 tries, and another try happens only while the drawn name turns out to exist by
    // then; success or any other error ends the loop at once.
    for (int attempt = 0; attempt < 10 && error == EEXIST; ++attempt)
        error = CreateAndRemove(FreeNameBeside(file.absoluteFilePath()));
    if (error != 0)
        return QStringLiteral("в папке %1 нельзя создать файл: %2")
            .arg(QuotedPath(QDir::toNativeSeparators(folder)), SystemErrorText(error));
    // Write protection of an existing file is checked only after the folder has accepted a new
    // file, so a missing folder or a full disk is reported first.
    if (file.exists() && !file.isWritable())
        return QStringLiteral("файл защищён от записи");
    return {};
}

QString CannotReadReason(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return SystemErrorText(ENOENT);
    if (file.isDir())
        return SystemErrorText(EISDIR);
    // A real open catches what the existence checks cannot see, such as permissions or a lock, and
    // reports it by error number.
    const int error = OpenForReading(path);
    return error == 0 ? QString() : SystemErrorText(error);
}

bool SameFile(const QString& a, const QString& b)
{
    std::error_code error;
    // The overload with an error code does not throw; a missing file sets the error, so the answer
    // is false.
    const bool same = std::filesystem::equivalent(NativePath(a), NativePath(b), error);
    return !error && same;
}

QString ReplaceFile(const QString& from, const QString& to)
{
    std::error_code error;
    // On success rename replaces an existing target; on failure the error code is turned into text
    // below.
    std::filesystem::rename(NativePath(from), NativePath(to), error);
    if (!error)
        return {};
#ifdef Q_OS_WIN
    return QString::fromLocal8Bit(error.message().c_str()); // a Windows error number, not errno
#else
    return SystemErrorText(error.value());
#endif
}
