#include "common/FileVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file holding `content`, with the version marker put together here so that this test program
// carries no second stamp.
QString FileWith(const QTemporaryDir& dir, const QByteArray& before, const QByteArray& version)
{
    const QString path = dir.filePath(QStringLiteral("program"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray content = before;
    // A null version writes no stamp at all, and the file holds only the bytes before.
    if (!version.isNull())
        content += QByteArray("MOX-PROGRAM-FILE-") + QByteArray("VERSION=") + version + QByteArray(1, '\0') + "tail";
    file.write(content);
    return path;
}

TEST(FileVersion, TheProgramFileCarriesItsVersion)
{
    const QString self = QCoreApplication::applicationFilePath();
    EXPECT_EQ(FileVersionRelease(self), MOX_VERSION_PATCH);
    EXPECT_EQ(ProgramFileVersion().section(QLatin1Char('.'), 2, 2).toInt(), MOX_VERSION_PATCH);
    EXPECT_EQ(FileVersionBuild(self), ProgramFileVersion().section(QLatin1Char('.'), 3, 3).toInt());
}

TEST(FileVersion, OtherFiles)
{
    QTemporaryDir dir;
    // A stamp with three parts, a part above 65535 or a part that is not a number gives zero for
    // both numbers. The largest release that fits is 65535.
    struct Case {
        QByteArray before, version;
        quint16 release, build;
    } cases[] = {
        {"\x7f" "ELF binary", "3.1.7.42", 7, 42},
        {"", "3.0.65535.1", 65535, 1},
        {"no stamp at all", QByteArray(), 0, 0},
        {"", "3.1.7", 0, 0},       // three parts
        {"", "3.1.70000.1", 0, 0}, // beyond 16 bits
        {"", "3.1.x.1", 0, 0},
    };
    for (const Case& c : cases) {
        const QString path = FileWith(dir, c.before, c.version);
        EXPECT_EQ(FileVersionRelease(path), c.release) << c.version.constData();
        EXPECT_EQ(FileVersionBuild(path), c.build) << c.version.constData();
    }
    // A file that does not exist also gives zero.
    EXPECT_EQ(FileVersionRelease(dir.filePath(QStringLiteral("missing"))), 0);
}

} // namespace
