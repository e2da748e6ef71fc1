/*
 * Wraps the Firebird client interface. It provides the process's master interface, a status object
 * that throws on failure, and the conversion of a failed call's status vector into DbError. It
 * also builds the attachment parameter block, the transaction parameter block and the database
 * string the client is given.
 */
#include "database/FirebirdApi.h"

#include "database/DbError.h"

#include <QFileInfo>

#include <algorithm>

namespace fb {

namespace {

// How long a change waits for a row another transaction holds, in seconds.

} // namespace

Firebird::IMaster* Master()
{
    // Fetched once, on the first call; later calls return the same pointer.
    static Firebird::IMaster* master = Firebird::fb_get_master_interface();
    return master;
}

Firebird::IUtil* Util() { return Master()->getUtilInterface(); }

Status::Status() : Firebird::ThrowStatusWrapper(Master()->getStatus()) {}

Status::~Status() { dispose(); }

QString ErrorText(const Firebird::FbException& error)
{
    char text[2048];
    Util()->formatStatus(text, sizeof text, error.getStatus());
    // The trim drops the line break that ends the formatted text.
    return QString::fromUtf8(text).trimmed();
}

bool Cancelled(const Firebird::FbException& error)
{
    const intptr_t* status = error.getStatus()->getErrors();
    // Only the first status entry is looked at.
    return status && status[0] == isc_arg_gds && status[1] == isc_cancelled;
}

DbError ErrorOf(const Firebird::FbException& error, const QString& statement)
{
    std::vector<DbEngineError> entries;
    int systemError = 0;
    const intptr_t* status = error.getStatus()->getErrors();
    auto argument = [&](const QString& text) {
        if (!entries.empty())
            entries.back().arguments << text;
    };
    // The vector is a run of a kind code followed by its value. A gds code opens a new entry, and
    // the strings and numbers after it become that entry's arguments; arguments seen before any
    // gds code are dropped. A cstring carries a length before its pointer.
    while (status && *status != isc_arg_end) {
        const intptr_t kind = *status++;
        switch (kind) {
        case isc_arg_gds:
            entries.push_back({long(*status++), {}});
            break;
        case isc_arg_string:
        case isc_arg_interpreted:
            argument(QString::fromUtf8(reinterpret_cast<const char*>(*status++)));
            break;
        case isc_arg_cstring: {
            const auto length = qsizetype(*status++);
            argument(QString::fromUtf8(reinterpret_cast<const char*>(*status++), length));
            break;
        }
        case isc_arg_number:
            argument(QString::number(qint64(*status++)));
            break;
        case isc_arg_unix:
            systemError = int(*status++);
            break;
        default: // SQLSTATE, Windows error numbers and the like: one value each
            ++status;
            break;
        }
    }
    return DbError(ErrorText(error), statement, std::move(entries), systemError);
}

QByteArray AttachParameters(const ConnectionParams& params, bool create, bool forcedWrites)
{
    Status status;
    Firebird::IXpbBuilder* dpb = Util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
    try {
        if (create) {
            // Page size, dialect, default character set and forced writes are sent only when the
            // database is being created.
            dpb->insertInt(&status, isc_dpb_page_size, 8192);
            dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
            dpb->insertString(&status, isc_dpb_set_db_charset, "UTF8");
            if (!forcedWrites)
                dpb->insertInt(&status, isc_dpb_force_write, 0);
        }
        dpb->insertString(&status, isc_dpb_lc_ctype,
                          params.charset.isEmpty() ? "UTF8" : params.charset.toUtf8().constData());
        if (!params.userName.isEmpty())
            dpb->insertString(&status, isc_dpb_user_name, params.userName.toUtf8().constData());
        if (!params.password.isEmpty())
            dpb->insertString(&status, isc_dpb_password, params.password.toUtf8().constData());
        const QByteArray block(reinterpret_cast<const char*>(dpb->getBuffer(&status)),
                               int(dpb->getBufferLength(&status)));
        dpb->dispose();
        return block;
    } catch (...) {
        dpb->dispose();
        throw;
    }
}

QByteArray TransactionParameters(TransactionKind kind, int lockTimeout)
{
    QByteArray tpb;
    tpb += char(isc_tpb_version3);
    tpb += char(kind == TransactionKind::Change ? isc_tpb_write : isc_tpb_read);
    if (kind == TransactionKind::Snapshot) {
        tpb += char(isc_tpb_concurrency);
    } else {
        tpb += char(isc_tpb_read_committed);
        tpb += char(isc_tpb_rec_version);
    }
    if (kind == TransactionKind::Change) {
        tpb += char(isc_tpb_wait);
        tpb += char(isc_tpb_lock_timeout);
        tpb += char(1);
        // The timeout is sent as one byte, hence the clamp: 0 becomes 1 and 300 becomes 255.
        // Example: Change with 30 gives version3, write, read_committed, rec_version, wait,
        // lock_timeout, 1, 30.
        tpb += char(std::clamp(lockTimeout, 1, 255));
    } else {
        tpb += char(isc_tpb_nowait);
    }
    return tpb;
}

QByteArray DatabaseString(const QString& database)
{
    // Empty and server strings are passed on unchanged; only local file paths are made absolute.
    if (database.isEmpty() || IsServerDatabaseString(database))
        return database.toUtf8();
    return QFileInfo(database).absoluteFilePath().toUtf8();
}

} // namespace fb
