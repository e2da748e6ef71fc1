// Files looked at before a run changes anything, the reasons given in words, and values quoted at a
// readable length.
#include "common/FileCheck.h"
#include "common/Readable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include <unistd.h>

namespace {

// Line breaks and tabs become single spaces. Up to 60 characters fit inside the guillemets; at 61
// only 59 are kept and an ellipsis is added, so the quoted body stays 60 long.
TEST(Readable, ValuesAreQuotedOnOneLineAndCutToAReadableLength)
{
    EXPECT_EQ(Quoted(QStringLiteral("ПС-1")), QStringLiteral("«ПС-1»"));
    EXPECT_EQ(Quoted(QStringLiteral("две\nстроки\tи")), QStringLiteral("«две строки и»"));
    EXPECT_EQ(Quoted(QString(60, QLatin1Char('a'))), QStringLiteral("«%1»").arg(QString(60, QLatin1Char('a'))));
    EXPECT_EQ(Quoted(QString(61, QLatin1Char('a'))), QStringLiteral("«%1…»").arg(QString(59, QLatin1Char('a'))));
    // The given length counts the ellipsis: 4 keeps three letters.
    EXPECT_EQ(Shortened(QStringLiteral("abcdef"), 4), QStringLiteral("abc…"));
}

// A path loses its start rather than its end. The 90-character path here becomes an ellipsis and
// its last 59 characters, 60 between the guillemets, so the file name stays visible.
TEST(Readable, LongPathsKeepTheirEndWhereTheFileNameIs)
{
    const QString path = QStringLiteral("/") + QString(80, QLatin1Char('d')) + QStringLiteral("/name.fdb");
    const QString quoted = QuotedPath(path);
    EXPECT_TRUE(quoted.startsWith(QStringLiteral("«…"))) << quoted.toStdString();
    EXPECT_TRUE(quoted.endsWith(QStringLiteral("/name.fdb»"))) << quoted.toStdString();
    EXPECT_EQ(quoted.size(), 60 + 2);
    EXPECT_EQ(QuotedPath(QStringLiteral("/tmp/a.xml")), QStringLiteral("«/tmp/a.xml»"));
}

// A scratch folder holding a file "file.xml" and a folder "folder.xml".
class Files : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Makes the two entries that every write case counts afterwards. The file gets content so that
    // the read checks see a real file.
    void SetUp() override
    {
        QFile file(path("file.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<MOXStorage/>");
        file.close();
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.xml")));
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

struct WriteCase {
    const char* name;
    const char* path;   // in the scratch folder
    const char* reason; // a part of the reason, empty when the file can be written
};
// Names each parameterized case in the test output.
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class WriteChecks : public Files, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteChecks, SayWhyAFileCannotBeWrittenBeforeItIsTried)
{
    const WriteCase& c = GetParam();
    const QString reason = CannotWriteReason(path(c.path));
    // An empty expected reason means the path is writable and the call must return an empty
    // string. Otherwise the expected text needs only to be part of the reason.
    if (*c.reason == '\0')
        EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
    else
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString();
    // Looking leaves nothing behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);
}

// A global string, so that the case's path pointer stays valid for as long as the parameters
// exist; the name is 254 characters long.
const std::string kLongName = std::string(250, 'n') + ".xml";

INSTANTIATE_TEST_SUITE_P(
    Paths, WriteChecks,
    ::testing::Values(WriteCase{"NewFile", "new.xml", ""}, WriteCase{"ExistingFile", "file.xml", ""},
                      WriteCase{"FolderMissing", "no/such/new.xml", "нет папки"},
                      WriteCase{"FolderIsAFile", "file.xml/new.xml", "не папка"},
                      WriteCase{"PathIsAFolder", "folder.xml", "это папка, а не файл"},
                      WriteCase{"NameTooLongForTheFileBesideIt", kLongName.c_str(), "слишком длинное имя файла"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Files, ReadChecksSayWhyAFileCannotBeRead)
{
    EXPECT_TRUE(CannotReadReason(path("file.xml")).isEmpty());
    EXPECT_EQ(CannotReadReason(path("none.xml")), QStringLiteral("нет такого файла или папки"));
    EXPECT_EQ(CannotReadReason(path("folder.xml")), QStringLiteral("это папка, а не файл"));
}

TEST_F(Files, SameFileThroughASymbolicOrAHardLink)
{
    ASSERT_TRUE(QFile::link(path("file.xml"), path("symbolic.xml")));
    // The hard link is made with the POSIX call, because Qt's link makes a symbolic link. Names
    // are encoded for the file system first.
    ASSERT_EQ(::link(QFile::encodeName(path("file.xml")).constData(), QFile::encodeName(path("hard.xml")).constData()), 0);
    EXPECT_TRUE(SameFile(path("file.xml"), path("file.xml")));
    // The path runs through an existing folder and back up with "..", so the files are compared as
    // files and not as text.
    EXPECT_TRUE(SameFile(path("file.xml"), dir.path() + QStringLiteral("/folder.xml/../file.xml")));
    EXPECT_TRUE(SameFile(path("symbolic.xml"), path("file.xml")));
    EXPECT_TRUE(SameFile(path("hard.xml"), path("file.xml")));
    EXPECT_FALSE(SameFile(path("file.xml"), path("folder.xml")));
    // A missing file is not the same as an existing one.
    EXPECT_FALSE(SameFile(path("file.xml"), path("none.xml")));
}

TEST_F(Files, AFinishedFileReplacesTheOldOneInOneStep)
{
    // The free name is the target's path plus a dot and more, in the same folder, and nothing
    // exists under it yet.
    const QString fresh = FreeNameBeside(path("file.xml"));
    EXPECT_TRUE(fresh.startsWith(path("file.xml") + QLatin1Char('.')));
    EXPECT_FALSE(QFileInfo::exists(fresh));
    QFile file(fresh);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("new");
    file.close();
    // An empty string means success. Afterwards the fresh name is gone and the target holds the
    // new bytes.
    EXPECT_EQ(ReplaceFile(fresh, path("file.xml")), QString());
    EXPECT_FALSE(QFileInfo::exists(fresh));
    QFile replaced(path("file.xml"));
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(replaced.readAll(), QByteArray("new"));
    // A missing source gives the same reason text as a missing file gives when read.
    EXPECT_EQ(ReplaceFile(path("none.xml"), path("file.xml")), QStringLiteral("нет такого файла или папки"));
}

} // namespace
