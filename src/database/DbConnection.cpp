#include "database/DbConnection.h"

#include "database/DbError.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <firebird/Interface.h>

#include <stdexcept>

struct DbConnection::Attachment {
    QString name;
    QSqlDatabase database;
    int transactionEpoch = 0; // changes whenever a transaction begins or ends here
    std::map<QString, std::unique_ptr<SqlStatement>> statements;

    void finishAll()
    {
        for (auto& [text, statement] : statements)
            statement->finish();
    }
};

namespace {

QString DriverErrorText(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

QString NewConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("mox-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// The text Firebird is given: server strings as they stand, file paths made absolute so that a
// relative path means the same file whatever the engine's working folder.
QString DatabaseString(const QString& database)
{
    if (database.isEmpty() || IsServerDatabaseString(database))
        return database;
    return QFileInfo(database).absoluteFilePath();
}

} // namespace

bool IsServerDatabaseString(const QString& database)
{
    static const QRegularExpression server(QStringLiteral(R"(^[^/\\:]{2,}(/[^/\\:]+)?:)"));
    return server.match(database).hasMatch();
}

DbConnection::DbConnection() : name_(NewConnectionName()) {}

DbConnection::~DbConnection()
{
    try {
        close();
    } catch (...) {
        // A failing close must not escape a destructor; the attachments are dropped below anyway.
    }
    attachments_.clear();
}

void DbConnection::setParams(const ConnectionParams& params)
{
    close();
    params_ = params;
}

void DbConnection::setDatabase(const QString& database)
{
    close();
    params_.database = database;
}

bool DbConnection::isOpen() const
{
    return !attachments_.empty() && attachments_[0] && attachments_[0]->database.isOpen();
}

void DbConnection::openAttachment(Attachment& a)
{
    a.database = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), a.name);
    a.database.setDatabaseName(DatabaseString(params_.database));
    a.database.setUserName(params_.userName);
    a.database.setPassword(params_.password);
    if (!params_.charset.isEmpty())
        a.database.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=") + params_.charset);
    if (!a.database.open()) {
        const QString message = DriverErrorText(a.database.lastError());
        a.database = QSqlDatabase();
        QSqlDatabase::removeDatabase(a.name);
        throw DbError(message.isEmpty() ? QStringLiteral("Не удалось открыть базу данных") : message);
    }
}

DbConnection::Attachment& DbConnection::attachment(int level)
{
    if (attachments_.size() <= size_t(level))
        attachments_.resize(level + 1);
    auto& slot = attachments_[level];
    if (!slot) {
        auto fresh = std::make_unique<Attachment>();
        fresh->name = level == 0 ? name_ : name_ + QStringLiteral("-t%1").arg(level);
        openAttachment(*fresh);
        slot = std::move(fresh);
    }
    return *slot;
}

void DbConnection::open()
{
    if (isOpen())
        return;
    if (params_.database.isEmpty())
        throw DbError(QStringLiteral("Не задана база данных"));
    attachment(0);
    if (afterConnect)
        afterConnect();
}

void DbConnection::close()
{
    if (!isOpen()) {
        attachments_.clear();
        return;
    }
    if (beforeDisconnect)
        beforeDisconnect();
    // Whatever is still open is rolled back: closing never commits half-done work.
    for (auto& a : attachments_) {
        if (!a)
            continue;
        a->finishAll();
        a->statements.clear();
        a->database.rollback();
        a->database.close();
    }
    std::vector<QString> names;
    for (auto& a : attachments_) {
        if (a) {
            names.push_back(a->name);
            a->database = QSqlDatabase();
        }
    }
    attachments_.clear();
    for (const QString& name : names)
        QSqlDatabase::removeDatabase(name);
    transactionIndex_ = -1;
}

DbConnection::Attachment& DbConnection::current()
{
    if (!isOpen())
        open();
    return attachment(transactionIndex_ < 0 ? 0 : transactionIndex_);
}

QSqlDatabase DbConnection::currentDatabase() { return current().database; }

SqlStatement& DbConnection::statement(const QString& sql)
{
    Attachment& a = current();
    auto found = a.statements.find(sql);
    if (found != a.statements.end())
        return *found->second;
    auto prepared = std::make_unique<SqlStatement>(a.database, sql, &a.transactionEpoch);
    SqlStatement& result = *prepared;
    a.statements.emplace(sql, std::move(prepared));
    return result;
}

SqlStatement& DbConnection::execute(const QString& sql, const std::vector<QVariant>& values)
{
    SqlStatement& s = statement(sql);
    for (size_t i = 0; i < values.size(); ++i)
        s.bind(int(i), values[i]);
    return s.exec();
}

void DbConnection::executeOnce(const QString& sql)
{
    QSqlQuery query(currentDatabase());
    if (!query.exec(sql))
        throw DbError(DriverErrorText(query.lastError()), sql);
}

void DbConnection::startTransaction()
{
    if (!isOpen())
        open();
    const int level = transactionIndex_ + 1;
    if (level > capacity_ - 1)
        capacity_ += 4;
    Attachment& a = attachment(level);
    a.finishAll();
    if (!a.database.transaction())
        throw DbError(DriverErrorText(a.database.lastError()));
    ++a.transactionEpoch;
    transactionIndex_ = level;
}

void DbConnection::endTransaction(bool commit)
{
    if (transactionIndex_ < 0 || !isOpen())
        throw std::out_of_range("Нет открытой транзакции");
    Attachment& a = attachment(transactionIndex_);
    a.finishAll();
    const bool done = commit ? a.database.commit() : a.database.rollback();
    ++a.transactionEpoch;
    if (!done)
        throw DbError(DriverErrorText(a.database.lastError()));
    --transactionIndex_;
}

void DbConnection::commit() { endTransaction(true); }

void DbConnection::rollback() { endTransaction(false); }

namespace {

// Runs one call of Firebird's own interface (creating or dropping a database file, which the driver
// cannot do) with a parameter block of the connection's credentials; its errors become DbError.
template <class Action>
void WithProvider(const ConnectionParams& params, bool forcedWrites, Action action)
{
    using namespace Firebird;
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    IXpbBuilder* dpb = nullptr;
    IProvider* provider = nullptr;
    try {
        dpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertInt(&status, isc_dpb_page_size, 8192);
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        dpb->insertString(&status, isc_dpb_set_db_charset, "UTF8");
        if (!params.userName.isEmpty())
            dpb->insertString(&status, isc_dpb_user_name, params.userName.toUtf8().constData());
        if (!params.password.isEmpty())
            dpb->insertString(&status, isc_dpb_password, params.password.toUtf8().constData());
        if (!forcedWrites)
            dpb->insertInt(&status, isc_dpb_force_write, 0);
        provider = master->getDispatcher();
        const QByteArray path = DatabaseString(params.database).toUtf8();
        action(status, *provider, path.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        provider->release();
        dpb->dispose();
    } catch (const FbException& error) {
        char text[1024];
        master->getUtilInterface()->formatStatus(text, sizeof text, error.getStatus());
        if (provider)
            provider->release();
        if (dpb)
            dpb->dispose();
        throw DbError(QString::fromUtf8(text).trimmed());
    }
}

} // namespace

void CreateDatabaseFile(const ConnectionParams& params, bool forcedWrites)
{
    WithProvider(params, forcedWrites,
                 [](Firebird::ThrowStatusWrapper& status, Firebird::IProvider& provider, const char* path,
                    unsigned length, const unsigned char* dpb) {
                     provider.createDatabase(&status, path, length, dpb)->detach(&status);
                 });
}

void DropDatabase(const ConnectionParams& params)
{
    WithProvider(params, true,
                 [](Firebird::ThrowStatusWrapper& status, Firebird::IProvider& provider, const char* path,
                    unsigned length, const unsigned char* dpb) {
                     provider.attachDatabase(&status, path, length, dpb)->dropDatabase(&status);
                 });
}

std::vector<QString> SplitScript(const QString& script)
{
    std::vector<QString> statements;
    QString terminator = QStringLiteral(";");
    QString currentText;
    bool meaningful = false; // the statement holds more than blanks and comments
    static const QRegularExpression setTerm(QStringLiteral(R"(^\s*SET\s+TERM\s+(\S+)\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const int n = int(script.size());
    int i = 0;
    auto flush = [&] {
        const QString text = currentText.trimmed();
        if (meaningful && !text.isEmpty()) {
            // Comments before the statement are kept only when they belong to its body.
            const auto match = setTerm.match(text);
            if (match.hasMatch())
                terminator = match.captured(1);
            else
                statements.push_back(text);
        }
        currentText.clear();
        meaningful = false;
    };
    while (i < n) {
        const QChar c = script[i];
        if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            const int end = script.indexOf(QLatin1Char('\n'), i);
            const int stop = end < 0 ? n : end;
            if (meaningful)
                currentText += script.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            const int end = script.indexOf(QStringLiteral("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            if (meaningful)
                currentText += script.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (script[j] == c) {
                    if (j + 1 < n && script[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const int stop = j < n ? j + 1 : n;
            currentText += script.mid(i, stop - i);
            meaningful = true;
            i = stop;
            continue;
        }
        if (script.mid(i, terminator.size()) == terminator) {
            flush();
            i += int(terminator.size());
            continue;
        }
        if (!c.isSpace())
            meaningful = true;
        if (meaningful)
            currentText += c;
        i += 1;
    }
    flush();
    return statements;
}

void RunScript(DbConnection& connection, const QString& script)
{
    for (const QString& sql : SplitScript(script))
        connection.executeOnce(sql);
}

