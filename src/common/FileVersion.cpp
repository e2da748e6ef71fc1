#include "common/FileVersion.h"

#include <QFile>
#include <QStringList>

// The stamp: a marker followed by the version text and a terminating zero. Every executable linking the
// core keeps it (the core's link options name this symbol), even one that never asks for its version.
extern "C" __attribute__((used)) const char mox_file_version_stamp[] = "MOX-PROGRAM-FILE-VERSION=" MOX_FILE_VERSION;

namespace {

// The version parts found in a file, empty when there is no stamp.
QStringList StampedVersion(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.readAll();
    // Put together at run time, so that the text searched for appears in a program file only as the
    // stamp itself.
    const QByteArray marker = QByteArray("MOX-PROGRAM-FILE-") + QByteArray("VERSION=");
    const qsizetype at = content.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype start = at + marker.size();
    const qsizetype end = content.indexOf('\0', start);
    const QStringList parts = QString::fromLatin1(content.mid(start, (end < 0 ? content.size() : end) - start))
                                  .split(QLatin1Char('.'));
    if (parts.size() != 4)
        return {};
    for (const QString& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok);
        if (!ok || value > 0xFFFF)
            return {};
    }
    return parts;
}

} // namespace

quint16 FileVersionRelease(const QString& path)
{
    const QStringList parts = StampedVersion(path);
    return parts.isEmpty() ? 0 : quint16(parts[2].toUInt());
}

quint16 FileVersionBuild(const QString& path)
{
    const QStringList parts = StampedVersion(path);
    return parts.isEmpty() ? 0 : quint16(parts[3].toUInt());
}

QString ProgramFileVersion() { return QString::fromLatin1(MOX_FILE_VERSION); }
