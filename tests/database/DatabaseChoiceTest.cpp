// What a typed or picked database text stands for: server strings pass unchecked, local paths must
// name an existing file, blanks around the text do not count.
#include "database/DatabaseChoice.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ChoiceCase {
    const char* text; // "{dir}" stands for a folder holding the file "net.fdb" and the folder "bases"
    TDatabaseChoiceKind kind;
    const char* database;  // what is used, "{dir}" as above
    const char* problem;   // a part of the message, empty when usable
};

class DatabaseChoiceTest : public ::testing::TestWithParam<ChoiceCase> {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        QFile file(QDir(folder->path()).filePath(QStringLiteral("net.fdb")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QDir(folder->path()).mkdir(QStringLiteral("bases")));
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    static QString Expand(const char* text)
    {
        return QString::fromUtf8(text).replace(QStringLiteral("{dir}"), folder->path());
    }
    static QTemporaryDir* folder;
};

QTemporaryDir* DatabaseChoiceTest::folder = nullptr;

TEST_P(DatabaseChoiceTest, TellsWhatTheTextIsAndWhetherItCanBeUsed)
{
    const ChoiceCase& c = GetParam();
    const TDatabaseChoice choice = CheckDatabaseChoice(Expand(c.text));
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.database, Expand(c.database));
    if (*c.problem == '\0') {
        EXPECT_TRUE(choice.usable()) << choice.problem.toStdString();
    } else {
        EXPECT_FALSE(choice.usable());
        EXPECT_TRUE(choice.problem.contains(Expand(c.problem))) << choice.problem.toStdString();
    }
}

using K = TDatabaseChoiceKind;

INSTANTIATE_TEST_SUITE_P(
    Texts, DatabaseChoiceTest,
    ::testing::Values(
        ChoiceCase{"", K::Blank, "", "Укажите базу данных"},
        ChoiceCase{" \t ", K::Blank, "", "Укажите базу данных"},
        ChoiceCase{"{dir}/net.fdb", K::LocalFile, "{dir}/net.fdb", ""},
        ChoiceCase{"  {dir}/net.fdb \n", K::LocalFile, "{dir}/net.fdb", ""},
        ChoiceCase{"{dir}/missing.fdb", K::MissingFile, "{dir}/missing.fdb", "«{dir}/missing.fdb» не найден"},
        ChoiceCase{"{dir}/bases", K::NotAFile, "{dir}/bases", "папка"},
        // Only the server knows its files: nothing is looked up here.
        ChoiceCase{"localhost:/var/db/net.fdb", K::Server, "localhost:/var/db/net.fdb", ""},
        ChoiceCase{" srv/3051:C:\\db\\net.gdb ", K::Server, "srv/3051:C:\\db\\net.gdb", ""},
        ChoiceCase{"10.0.0.5:netdb", K::Server, "10.0.0.5:netdb", ""},
        // A drive letter is a local path, not a server "C".
        ChoiceCase{"C:\\db\\net.gdb", K::MissingFile, "C:\\db\\net.gdb", "не найден"},
        ChoiceCase{"{dir}/bases/net.fdb", K::MissingFile, "{dir}/bases/net.fdb", "не найден"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
