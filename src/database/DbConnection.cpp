#include "database/DbConnection.h"

#include "database/DataRefusal.h"
#include "database/DbError.h"
#include "database/FirebirdApi.h"
#include "database/ProcessStop.h"

#include <QRegularExpression>

#include <ibase.h>

#include <chrono>
#include <stdexcept>
#include <thread>

bool IsServerDatabaseString(const QString& database)
{
    // "host:" or "host/port:" before the path; the host has two characters at least. Parsed by hand,
    // without a static pattern object (which a late call would find destroyed).
    const qsizetype colon = database.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    const QStringView prefix = QStringView(database).left(colon);
    if (prefix.contains(QLatin1Char('\\')))
        return false;
    const qsizetype slash = prefix.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return prefix.size() >= 2;
    const QStringView port = prefix.mid(slash + 1);
    return slash >= 2 && !port.isEmpty() && !port.contains(QLatin1Char('/'));
}

int OpenAttachmentCount() { return fb::WatchedAttachments(); }

DbConnection::DbConnection() = default;

DbConnection::~DbConnection()
{
    try {
        close();
    } catch (...) {
        // A failing close must not escape a destructor.
    }
}

void DbConnection::setParams(const ConnectionParams& params)
{
    close();
    params_ = params;
}

void DbConnection::setHeldWait(int seconds, std::function<void()> waiting)
{
    heldWaitSeconds_ = seconds;
    heldWaiting_ = std::move(waiting);
}

void DbConnection::setDatabase(const QString& database)
{
    close();
    params_.database = database;
}

bool DbConnection::isOpen() const { return attachment_ != nullptr; }

void DbConnection::open()
{
    reattachIfLost();
    if (isOpen())
        return;
    ThrowIfStopRequested();
    if (params_.database.isEmpty())
        throw DbError(QStringLiteral("Не задана база данных"));
    const QByteArray dpb = fb::AttachParameters(params_, false, true);
    const QByteArray path = fb::DatabaseString(params_.database);
    const auto attach = [&] {
        return fb::Guard({}, [&](fb::Status& status) {
            return fb::Master()->getDispatcher()->attachDatabase(
                &status, path.constData(), unsigned(dpb.size()), reinterpret_cast<const unsigned char*>(dpb.constData()));
        });
    };
    const auto started = std::chrono::steady_clock::now();
    while (!attachment_) {
        try {
            attachment_ = attach();
        } catch (const DbError& error) {
            if (heldWaitSeconds_ <= 0 || !IsDatabaseHeld(error) ||
                std::chrono::steady_clock::now() - started >= std::chrono::seconds(heldWaitSeconds_))
                throw;
            if (heldWaiting_)
                heldWaiting_();
            for (int step = 0; step < 5; ++step) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                ThrowIfStopRequested();
            }
        }
    }
    fb::WatchAttachment(attachment_, IsServerDatabaseString(params_.database));
    if (afterConnect)
        afterConnect();
}

void DbConnection::close()
{
    if (!isOpen())
        return;
    // The work before a disconnect is skipped when the program is stopping: its statements would fail.
    if (beforeDisconnect && !lost_ && !StopRequested())
        beforeDisconnect();
    releaseAttachment();
}

void DbConnection::releaseAttachment()
{
    if (pending_)
        pending_->dropPending();
    // Statements first (they hold the attachment's resources), then whatever is still open is rolled
    // back: closing never commits half-done work. An attachment that is gone is only let go: the
    // server has ended it and rolls back what it left open.
    const bool lost = lost_ != nullptr;
    if (attachment_)
        fb::UnwatchAttachment(attachment_);
    statements_.clear();
    // Ends an object by its call (which lets the object go when it succeeds), or only lets it go.
    const auto end = [lost](auto*& object, auto call) {
        if (!object)
            return;
        if (!lost) {
            try {
                fb::Status status;
                fb::EndPastCancel(status, [&](fb::Status& s) { call(s, object); });
                object = nullptr;
                return;
            } catch (const Firebird::FbException&) {
            }
        }
        fb::Release(object);
    };
    while (!transactions_.empty()) {
        // A savepoint level ends with the snapshot transaction below.
        if (savepoints_.back() == 0)
            end(transactions_.back(), [](fb::Status& status, Firebird::ITransaction* t) { t->rollback(&status); });
        transactions_.pop_back();
        savepoints_.pop_back();
    }
    end(read_, [](fb::Status& status, Firebird::ITransaction* t) { t->commit(&status); });
    end(attachment_, [](fb::Status& status, Firebird::IAttachment* a) { a->detach(&status); });
    lost_.reset();
}

void DbConnection::cutOffIfLost(const DbError& error)
{
    if (lost_ || !attachment_ || !IsLostConnection(error))
        return;
    lost_ = std::make_unique<DbError>(error);
    // Our end of the network connection is closed here, without a word to the server: every later call
    // on the attachment's objects then fails at once instead of waiting for an answer, and letting them
    // go sends nothing.
    try {
        fb::Status status;
        attachment_->cancelOperation(&status, fb_cancel_abort);
    } catch (const Firebird::FbException&) {
        // An attachment of the engine in this process has no network connection to close.
    }
}

void fb::CutOffIfLost(DbConnection& connection, const DbError& error) { connection.cutOffIfLost(error); }

void DbConnection::throwIfLost() const
{
    if (lost_)
        throw DbError(*lost_);
}

void DbConnection::reattachIfLost()
{
    if (!lost_)
        return;
    // The work of an open level went with the attachment: only its rollback ends it.
    if (!transactions_.empty() || writingPending_)
        throwIfLost();
    releaseAttachment();
}

Firebird::IAttachment* DbConnection::attachment()
{
    throwIfLost();
    if (!isOpen())
        open();
    return attachment_;
}

Firebird::ITransaction* DbConnection::explicitTransaction() const
{
    return transactions_.empty() ? nullptr : transactions_.back();
}

Firebird::ITransaction* DbConnection::readTransaction()
{
    Firebird::IAttachment* a = attachment();
    if (!read_) {
        static const QByteArray committed = fb::TransactionParameters(fb::TransactionKind::Read);
        static const QByteArray snapshot = fb::TransactionParameters(fb::TransactionKind::Snapshot);
        const QByteArray& tpb = snapshot_ ? snapshot : committed;
        read_ = fb::Guard(*this, {}, [&](fb::Status& status) {
            return a->startTransaction(&status, unsigned(tpb.size()), reinterpret_cast<const unsigned char*>(tpb.constData()));
        });
    }
    return read_;
}

Firebird::ITransaction* DbConnection::beginChangeTransaction()
{
    Firebird::IAttachment* a = attachment();
    const QByteArray tpb = fb::TransactionParameters(fb::TransactionKind::Change, lockTimeout_);
    return fb::Guard(*this, {}, [&](fb::Status& status) {
        return a->startTransaction(&status, unsigned(tpb.size()), reinterpret_cast<const unsigned char*>(tpb.constData()));
    });
}

SqlStatement& DbConnection::statement(const QString& sql)
{
    reattachIfLost();
    attachment();
    auto found = statements_.find(sql);
    if (found != statements_.end())
        return *found->second;
    std::unique_ptr<SqlStatement> prepared(new SqlStatement(*this, sql));
    SqlStatement& result = *prepared;
    statements_.emplace(sql, std::move(prepared));
    return result;
}

std::unique_ptr<SqlStatement> DbConnection::prepareOnce(const QString& sql)
{
    reattachIfLost();
    attachment();
    return std::unique_ptr<SqlStatement>(new SqlStatement(*this, sql));
}

SqlStatement& DbConnection::execute(const QString& sql, const std::vector<QVariant>& values)
{
    SqlStatement& s = statement(sql);
    for (size_t i = 0; i < values.size(); ++i)
        s.bind(int(i), values[i]);
    return s.exec();
}

void DbConnection::runChange(const QString& sql,
                             const std::function<void(fb::Status&, Firebird::ITransaction*)>& work)
{
    throwIfLost();
    Firebird::ITransaction* own = explicitTransaction() ? nullptr : beginChangeTransaction();
    Firebird::ITransaction* transaction = own ? own : explicitTransaction();
    try {
        fb::Guard(*this, sql, [&](fb::Status& status) {
            work(status, transaction);
            if (own) {
                own->commit(&status);
                own = nullptr;
            }
            return 0;
        });
    } catch (...) {
        if (own) {
            fb::Status status;
            try {
                if (lost_)
                    fb::Release(own);
                else
                    own->rollback(&status);
            } catch (const Firebird::FbException&) {
                fb::Release(own);
            }
        }
        throw;
    }
}

void DbConnection::executeOnce(const QString& sql)
{
    ThrowIfStopRequested();
    reattachIfLost();
    Firebird::IAttachment* a = attachment();
    const QByteArray text = sql.toUtf8();
    runChange(sql, [&](fb::Status& status, Firebird::ITransaction* transaction) {
        a->execute(&status, transaction, unsigned(text.size()), text.constData(), SQL_DIALECT_V6, nullptr, nullptr,
                   nullptr, nullptr);
    });
}

void DbConnection::writePending()
{
    if (!pending_ || writingPending_)
        return;
    writingPending_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{writingPending_};
    pending_->writePending();
}

void DbConnection::runIn(Firebird::ITransaction* transaction, const QString& sql)
{
    throwIfLost();
    const QByteArray text = sql.toUtf8();
    fb::Guard(*this, sql, [&](fb::Status& status) {
        attachment_->execute(&status, transaction, unsigned(text.size()), text.constData(), SQL_DIALECT_V6, nullptr,
                             nullptr, nullptr, nullptr);
        return 0;
    });
}

void DbConnection::startTransaction()
{
    ThrowIfStopRequested();
    writePending();
    reattachIfLost();
    // Inside snapshot reads a level is a savepoint of the snapshot (unless it sits on a transaction of
    // its own), so that it reads what the snapshot reads.
    const bool savepoint = snapshot_ && (savepoints_.empty() || savepoints_.back() != 0);
    Firebird::ITransaction* transaction = nullptr;
    int number = 0;
    if (savepoint) {
        transaction = readTransaction();
        number = lastSavepoint_ + 1;
        runIn(transaction, QStringLiteral("SAVEPOINT MOX_LEVEL_%1").arg(number));
        lastSavepoint_ = number;
    } else {
        transaction = beginChangeTransaction();
    }
    if (int(transactions_.size()) > capacity_ - 1)
        capacity_ += 4;
    transactions_.push_back(transaction);
    savepoints_.push_back(number);
}

void DbConnection::closeResultsOf(Firebird::ITransaction* transaction)
{
    for (auto& [text, statement] : statements_)
        statement->closeIfIn(transaction);
}

void DbConnection::endTransaction(bool commit)
{
    if (transactions_.empty())
        throw std::out_of_range("Нет открытой транзакции");
    Firebird::ITransaction* transaction = transactions_.back();
    if (const int number = savepoints_.back()) {
        // The level goes whatever happens; the snapshot transaction goes on (or died with the
        // connection, which a failure here reports).
        transactions_.pop_back();
        savepoints_.pop_back();
        if (!commit)
            runIn(transaction, QStringLiteral("ROLLBACK TO SAVEPOINT MOX_LEVEL_%1").arg(number));
        runIn(transaction, QStringLiteral("RELEASE SAVEPOINT MOX_LEVEL_%1 ONLY").arg(number));
        return;
    }
    closeResultsOf(transaction);
    try {
        fb::Guard(*this, {}, [&](fb::Status& status) {
            if (commit)
                transaction->commit(&status);
            else
                fb::EndPastCancel(status, [&](fb::Status& s) { transaction->rollback(&s); });
            return 0;
        });
    } catch (...) {
        // A failed commit leaves the transaction open for the rollback that follows; a failed rollback
        // leaves nothing to end. The connection may be gone (its last answers can be stale ones, such
        // as a cursor that is no longer open), which the check below tells.
        if (!commit) {
            fb::Release(transaction);
            transactions_.pop_back();
            savepoints_.pop_back();
            releaseIfLost();
        }
        throw;
    }
    transactions_.pop_back();
    savepoints_.pop_back();
}

void DbConnection::releaseIfLost()
{
    // A connection already cut off is let go; otherwise one round trip tells. A dead attachment is let
    // go, so that the next statement attaches anew instead of failing on it again.
    if (!attachment_)
        return;
    if (!lost_) {
        try {
            fb::Guard(*this, {}, [&](fb::Status& status) {
                attachment_->ping(&status);
                return 0;
            });
        } catch (const DbError&) {
        }
    }
    if (lost_)
        releaseAttachment();
}

void DbConnection::endReadTransaction()
{
    if (!read_)
        return;
    closeResultsOf(read_);
    fb::Status status;
    try {
        if (!lost_) {
            read_->commit(&status);
            read_ = nullptr;
        }
    } catch (const Firebird::FbException&) {
    }
    fb::Release(read_);
}

void DbConnection::setSnapshotReads(bool on)
{
    if (on == snapshot_)
        return;
    for (int number : savepoints_)
        if (number != 0)
            throw std::logic_error("Snapshot reads end with a level of them still open");
    // The read transaction that is open is of the other kind: the next query starts the right one.
    endReadTransaction();
    snapshot_ = on;
}

SnapshotReads::SnapshotReads(DbConnection& connection) : connection_(connection), before_(connection.snapshotReads())
{
    connection_.setSnapshotReads(true);
}

SnapshotReads::~SnapshotReads()
{
    try {
        connection_.setSnapshotReads(before_);
    } catch (...) {
        // A level left open is closed with the connection; a destructor throws nothing.
    }
}

void DbConnection::commit()
{
    // The work of a level on an attachment that is gone went with it: only the rollback ends the level.
    if (!transactions_.empty())
        throwIfLost();
    // Work interrupted by a stop request is not committed: the caller's rollback ends it.
    ThrowIfStopRequested();
    writePending();
    endTransaction(true);
}

void DbConnection::rollback()
{
    if (pending_)
        pending_->dropPending();
    if (lost_ && !transactions_.empty()) {
        // Nothing is sent to a server that has ended the attachment: it rolls back what was left open.
        // The attachment is let go with every level, and the rollback tells why.
        const DbError error(*lost_);
        releaseAttachment();
        throw error;
    }
    endTransaction(false);
}

void CreateDatabaseFile(const ConnectionParams& params, bool forcedWrites)
{
    const QByteArray dpb = fb::AttachParameters(params, true, forcedWrites);
    const QByteArray path = fb::DatabaseString(params.database);
    fb::Guard({}, [&](fb::Status& status) {
        Firebird::IAttachment* a = fb::Master()->getDispatcher()->createDatabase(
            &status, path.constData(), unsigned(dpb.size()), reinterpret_cast<const unsigned char*>(dpb.constData()));
        a->detach(&status);
        return 0;
    });
}

void DropDatabase(const ConnectionParams& params)
{
    const QByteArray dpb = fb::AttachParameters(params, false, true);
    const QByteArray path = fb::DatabaseString(params.database);
    fb::Guard({}, [&](fb::Status& status) {
        Firebird::IAttachment* a = fb::Master()->getDispatcher()->attachDatabase(
            &status, path.constData(), unsigned(dpb.size()), reinterpret_cast<const unsigned char*>(dpb.constData()));
        a->dropDatabase(&status);
        return 0;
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

