// Database errors told in the user's words: each refusal of the engine, provoked on a real database,
// comes out as one Russian line naming the object, the value and the reason.
#include "database/DbConnection.h"
#include "database/DbError.h"
#include "database/DbMessage.h"

#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <thread>

namespace {

// Parameters for database files the tests make in the scratch folder rather than the TestDatabase
// one, logging in as SYSDBA.
ConnectionParams ParamsOf(const QString& database)
{
    ConnectionParams params;
    params.database = database;
    params.userName = QStringLiteral("SYSDBA");
    params.password = QStringLiteral("masterkey");
    return params;
}

// provoke must throw a DbError. expected is the whole result of ReadableMessage, and embeddedOnly
// marks cases that make or read database files on local disk.
struct Refusal {
    const char* name;
    std::function<void(TestDatabase&, const QString& folder)> provoke;
    const char* expected; // the whole line, "{folder}" standing for a scratch folder
    bool embeddedOnly = false; // about a database file of the embedded engine
};
// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

class DbMessage : public ::testing::TestWithParam<Refusal> {};

TEST_P(DbMessage, IsOneRussianLineWithTheObjectTheValueAndTheReason)
{
    const Refusal& r = GetParam();
    // With a test server set, those files would not be the ones the server opens, so the case is
    // skipped.
    if (r.embeddedOnly && !TestServer().isEmpty())
        GTEST_SKIP() << "a database file of the embedded engine";
    TestDatabase db;
    QTemporaryDir folder;
    try {
        // Each case gets its own database and scratch folder. If provoke returns normally, FAIL
        // reports "no error".
        r.provoke(db, folder.path());
        FAIL() << "no error";
    } catch (const DbError& error) {
        QString expected = QString::fromUtf8(r.expected);
        // The expected line gets the real folder path; the engine's own message is streamed to
        // show what was translated.
        expected.replace(QStringLiteral("{folder}"), folder.path());
        EXPECT_EQ(ReadableMessage(error), expected) << error.message().toStdString();
    }
}

// Seventy letters against the 50 that AOEnergo.Name allows; the expected message shows the value
// shortened with an ellipsis.
const QString kLong = QString(70, QChar(0x042F)); // 70 × "Я"

// Runs the SQL on the TestDatabase's own connection with optional positional values.
void Execute(TestDatabase& db, const char* sql, const std::vector<QVariant>& values = {})
{
    db.connection().execute(QString::fromUtf8(sql), values);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, DbMessage,
    ::testing::Values(
        Refusal{"TextTooLongForItsColumnOnInsert",
                [](TestDatabase& db, const QString&) {
                    Execute(db, R"(insert into "AOEnergo" (GUID, "Name") values (?, ?))", {7, kLong});
                },
                "значение «ЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯ…» длиннее, чем "
                "допускает поле «Name» таблицы «AOEnergo» (допустимая длина 50)"},
        Refusal{"TextTooLongForItsColumnOnUpdateByName",
                [](TestDatabase& db, const QString&) {
                    Execute(db, R"(insert into "AOEnergo" (GUID, "Name") values (5, 'А'))");
                    // An alias and named parameters still let the message name the column and
                    // table; this 58-character value is shown in full.
                    Execute(db, R"(update "AOEnergo" a set a."Name" = :name where GUID = :guid)",
                            {QStringLiteral("ПЭС-0123456789-0123456789-0123456789-0123456789-0123456789"), 5});
                },
                "значение «ПЭС-0123456789-0123456789-0123456789-0123456789-0123456789» длиннее, чем допускает "
                "поле «Name» таблицы «AOEnergo» (допустимая длина 50)"},
        // More bytes than the parameter holds: refused before it is sent.
        Refusal{"TextLongerThanTheParameterHolds",
                [](TestDatabase& db, const QString&) {
                    // Three hundred ASCII letters, shortened in the message like the Cyrillic
                    // value above.
                    Execute(db, R"(insert into "AOEnergo" (GUID, "Name") values (?, ?))", {7, QString(300, QLatin1Char('a'))});
                },
                "значение «aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa…» длиннее, чем "
                "допускает поле «Name» таблицы «AOEnergo» (допустимая длина 50)"},
        Refusal{"NumberOutsideItsColumnsRange",
                [](TestDatabase& db, const QString&) {
                    // 1e9 is shown as 1000000000, not in exponent form.
                    Execute(db, R"(insert into "Sections" (GUID, "Name", "OwnerGUID", "Unom") values (?, ?, ?, ?))",
                            {1, QStringLiteral("1СШ"), 1, 1e9});
                },
                "значение «1000000000» вне допустимого диапазона поля «Unom» таблицы «Sections»"},
        // The engine finds the number too large (the parameter's own type holds it): the metadata
        // tells which column it does not fit.
        Refusal{"NumberTheEngineFindsOutsideItsColumnsRange",
                [](TestDatabase& db, const QString&) {
                    Execute(db, R"(insert into "AOEnergo" (GUID, "Name") values (2, 'А'))");
                    Execute(db, R"(update "AOEnergo" set GUID = cast(? as double precision) where GUID = 2)", {1e12});
                },
                "значение «1000000000000» вне допустимого диапазона поля «GUID» таблицы «AOEnergo»"},
        Refusal{"ValueOfAnotherType",
                [](TestDatabase& db, const QString&) {
                    // A text where a number is expected yields the "ожидается число" reason.
                    Execute(db, R"(insert into "AOEnergo" (GUID, "Name") values (?, ?))",
                            {QStringLiteral("семь"), QStringLiteral("А")});
                },
                "значение «семь» не подходит для поля «GUID» таблицы «AOEnergo»: ожидается число"},
        Refusal{"KeyTakenAlready",
                [](TestDatabase& db, const QString&) {
                    Execute(db, R"(insert into "AOEnergo" (GUID, "Name") values (?, ?))", {3, QStringLiteral("А")});
                    // The same GUID twice: the message names the primary key column, its value and
                    // PK_AOEnergo.
                    Execute(db, R"(insert into "AOEnergo" (GUID, "Name") values (?, ?))", {3, QStringLiteral("Б")});
                },
                "в таблице «AOEnergo» уже есть запись с ключом «GUID» = 3 (ограничение «PK_AOEnergo»)"},
        Refusal{"ValueTakenInAUniqueIndex",
                [](TestDatabase& db, const QString&) {
                    // The unique index exists only for this case; the message names the index and
                    // quotes the text value.
                    db.connection().executeOnce(QStringLiteral(R"(create unique index "UX_AOEnergo_Name" on "AOEnergo" ("Name"))"));
                    Execute(db, R"(insert into "AOEnergo" (GUID, "Name") values (?, ?))", {3, QStringLiteral("Север")});
                    Execute(db, R"(insert into "AOEnergo" (GUID, "Name") values (?, ?))", {4, QStringLiteral("Север")});
                },
                "в таблице «AOEnergo» уже есть запись с таким же значением: «Name» = «Север» "
                "(уникальный индекс «UX_AOEnergo_Name»)"},
        Refusal{"OwnerThatIsNotThere",
                [](TestDatabase& db, const QString&) {
                    // No AOEnergo row has GUID 999999, so the reference is refused under
                    // FK_PES_AOEnergo.
                    Execute(db, R"(insert into "PES" ("Name", "OwnerGUID") values (?, ?))", {QStringLiteral("ПЭС"), 999999});
                },
                "запись таблицы «PES» ссылается на запись, которой нет: «OwnerGUID» = 999999 "
                "(ограничение «FK_PES_AOEnergo»)"},
        Refusal{"RequiredFieldLeftEmpty",
                [](TestDatabase& db, const QString&) {
                    // OwnerGUID is omitted, so it is NULL and the column refuses it.
                    Execute(db, R"(insert into "PES" ("Name") values (?))", {QStringLiteral("ПЭС")});
                },
                "поле «OwnerGUID» таблицы «PES» не может быть пустым"},
        Refusal{"ValueOutsideTheTablesRule",
                [](TestDatabase& db, const QString&) {
                    // The check's message lists the row's values; 5.0 is shown as 5.
                    Execute(db, R"(insert into "InitParams" ("Key", "Param", "Value") values (?, ?, ?))", {1, 0, 5.0});
                },
                "значение не проходит проверку «CHK_InitParams_Values» таблицы «InitParams» "
                "(поля «Key» = 1, «Param» = 0, «Value» = 5)"},
        Refusal{"TableTheDatabaseLacks",
                [](TestDatabase& db, const QString&) { Execute(db, R"(select count(*) from "Feeders")"); },
                "в базе данных нет таблицы «Feeders»: база данных не той структуры"},
        Refusal{"RowAnotherConnectionIsChanging",
                [](TestDatabase& db, const QString&) {
                    // Row 4 is committed first; the other connection then holds it in an open
                    // transaction.
                    Execute(db, R"(insert into "AOEnergo" (GUID, "Name") values (4, 'А'))");
                    DbConnection other;
                    other.setParams(db.params());
                    other.startTransaction();
                    other.execute(QStringLiteral(R"(update "AOEnergo" set "Name" = 'Б' where GUID = 4)"));
                    // The other connection commits while this one waits for the row.
                    std::thread commit([&other] {
                        // The other connection commits after 300 milliseconds while this
                        // connection's update waits; the expected line shows the wait still ends
                        // in a lock conflict.
                        std::this_thread::sleep_for(std::chrono::milliseconds(300));
                        other.commit();
                    });
                    db.connection().startTransaction();
                    // On an error the thread is joined before `other` goes out of scope, this
                    // connection's transaction is rolled back, and the error is rethrown for the
                    // check.
                    try {
                        Execute(db, R"(update "AOEnergo" set "Name" = 'В' where GUID = 4)");
                    } catch (...) {
                        commit.join();
                        db.connection().rollback();
                        throw;
                    }
                    commit.join();
                },
                "запись изменяет другое подключение к базе данных (конфликт блокировок): повторите позже"},
        Refusal{"DatabaseFileThatIsNotThere",
                [](TestDatabase&, const QString& folder) {
                    // A missing file in an existing folder.
                    DbConnection c;
                    c.setParams(ParamsOf(folder + QStringLiteral("/none.fdb")));
                    c.open();
                },
                "не удалось открыть файл базы данных «{folder}/none.fdb»: нет такого файла или папки", true},
        Refusal{"FileThatIsNoDatabase",
                [](TestDatabase&, const QString& folder) {
                    QFile text(folder + QStringLiteral("/text.fdb"));
                    // A failed ASSERT returns from the lambda without throwing, so the case also
                    // fails with "no error".
                    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
                    // Eleven bytes get the same "shorter than the database" message as a truncated
                    // database.
                    text.write("no database");
                    text.close();
                    DbConnection c;
                    c.setParams(ParamsOf(text.fileName()));
                    c.open();
                },
                "файл «{folder}/text.fdb» повреждён или не является базой данных Firebird: он короче, чем база "
                "данных, которой он назван",
                true},
        Refusal{"TextFileOfSomeLength",
                [](TestDatabase&, const QString& folder) {
                    QFile text(folder + QStringLiteral("/notes.fdb"));
                    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
                    // Two thousand lines make the file long enough not to be judged short, so the
                    // message says only that it is not a Firebird database.
                    for (int i = 0; i < 2000; ++i)
                        text.write("строка текста, а не страница базы данных\n");
                    text.close();
                    DbConnection c;
                    c.setParams(ParamsOf(text.fileName()));
                    c.open();
                },
                "файл «{folder}/notes.fdb» не является базой данных Firebird", true},
        Refusal{"DatabaseCutShort",
                [](TestDatabase& db, const QString& folder) {
                    QFile whole(db.database());
                    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
                    QFile part(folder + QStringLiteral("/part.fdb"));
                    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
                    // Only the first 100000 bytes of the real database, which yields the same
                    // message as the short text file.
                    part.write(whole.read(100000));
                    part.close();
                    DbConnection c;
                    c.setParams(ParamsOf(part.fileName()));
                    c.open();
                },
                "файл «{folder}/part.fdb» повреждён или не является базой данных Firebird: он короче, чем база "
                "данных, которой он назван",
                true},
        Refusal{"DatabaseWithDamagedPages",
                [](TestDatabase& db, const QString& folder) {
                    QFile whole(db.database());
                    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
                    QByteArray bytes = whole.readAll();
                    // Bytes from offset 163840 up to 327680 are overwritten with 0xAB, stopping at
                    // the file's end.
                    for (qsizetype at = 20 * 8192; at < 40 * 8192 && at < bytes.size(); ++at)
                        bytes[at] = char(0xAB);
                    QFile damaged(folder + QStringLiteral("/damaged.fdb"));
                    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
                    damaged.write(bytes);
                    damaged.close();
                    DbConnection c;
                    c.setParams(ParamsOf(damaged.fileName()));
                    // The error expected here comes from running the query, since the statement
                    // opens the file on first use.
                    c.execute(QStringLiteral(R"(select count(*) from "Fiders")"));
                },
                "база данных повреждена: Firebird не может прочитать её страницы (проверьте её утилитой gfix или "
                "восстановите из резервной копии)",
                true},
        Refusal{"DatabaseInAFolderThatIsNotThere",
                [](TestDatabase&, const QString& folder) {
                    // Creation fails because the folder "no" does not exist.
                    CreateDatabaseFile(ParamsOf(folder + QStringLiteral("/no/new.fdb")));
                },
                "не удалось создать файл базы данных «{folder}/no/new.fdb»: нет такого файла или папки", true},
        Refusal{"ProgramsOwnMessageOfSeveralLines",
                [](TestDatabase&, const QString&) { throw DbError(QStringLiteral("первая строка\n-вторая строка")); },
                "первая строка; вторая строка"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
