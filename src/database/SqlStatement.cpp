/*
 * Wraps a Firebird prepared statement behind a QVariant-based interface. The constructor rewrites
 * ":name" parameters to "?" (but not in PSQL, which declares its own parameters), prepares the
 * text, and rebuilds the input metadata so that text parameters travel as wide, nullable UTF8
 * VARCHARs. bind() fills a vector of values by position. exec() packs them into the input buffer,
 * then either opens a cursor or runs the change through the connection, adding the values and
 * field names from the metadata to any DbError. next() steps through a pending single row or the
 * cursor, and value() decodes the current row from the output buffer.
 */
#include "database/SqlStatement.h"

#include "database/DbConnection.h"
#include "database/DbError.h"
#include "database/DbMessage.h"
#include "database/FirebirdApi.h"
#include "database/ProcessStop.h"

#include <QDateTime>
#include <ibase.h>
#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

namespace {

// Text parameters are passed at least this wide (bytes); the engine itself reports a text that does
// not fit the column it goes into.
constexpr unsigned kMinTextParameterBytes = 4096;
constexpr unsigned kUtf8 = 4; // Firebird's character set number of UTF8

// One field of an input or output message. The offsets index into the message buffer, and length
// is in bytes, so a UTF8 text of n characters has a length of 4n.
struct Column {
    unsigned type = 0;  // SQL type without the nullable bit
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned charSet = 0;
    QString name;
};

// Reads every field's description in one pass. The nullable bit is cleared, so types compare
// directly against the SQL_ constants.
std::vector<Column> Describe(Firebird::IMessageMetadata* metadata, fb::Status& status)
{
    std::vector<Column> columns(metadata->getCount(&status));
    for (unsigned i = 0; i < columns.size(); ++i) {
        Column& c = columns[i];
        c.type = metadata->getType(&status, i) & ~1u;
        c.subType = metadata->getSubType(&status, i);
        c.scale = metadata->getScale(&status, i);
        c.length = metadata->getLength(&status, i);
        c.offset = metadata->getOffset(&status, i);
        c.nullOffset = metadata->getNullOffset(&status, i);
        c.charSet = metadata->getCharSet(&status, i);
        c.name = QString::fromUtf8(metadata->getAlias(&status, i));
    }
    return columns;
}

// Built by repeated multiplication: PowerOfTen(3) is 1000 and PowerOfTen(-2) is 1 / 100.
double PowerOfTen(int exponent)
{
    double result = 1.0;
    for (int i = 0; i < std::abs(exponent); ++i)
        result *= 10.0;
    return exponent < 0 ? 1.0 / result : result;
}

// Scaled integers come back as Double, while unscaled ones keep their integer width. Text blobs
// (subtype 1) become QString and other blobs QByteArray; any unlisted type is read as text. read()
// also uses this to type the nulls it returns.
QMetaType::Type VariantType(const Column& c)
{
    switch (c.type) {
    case SQL_SHORT:
    case SQL_LONG:
        return c.scale < 0 ? QMetaType::Double : QMetaType::Int;
    case SQL_INT64:
        return c.scale < 0 ? QMetaType::Double : QMetaType::LongLong;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QMetaType::Double;
    case SQL_TIMESTAMP:
        return QMetaType::QDateTime;
    case SQL_TYPE_DATE:
        return QMetaType::QDate;
    case SQL_TYPE_TIME:
        return QMetaType::QTime;
    case SQL_BOOLEAN:
        return QMetaType::Bool;
    case SQL_BLOB:
        return c.subType == 1 ? QMetaType::QString : QMetaType::QByteArray;
    default:
        return QMetaType::QString;
    }
}

QDate ToDate(ISC_DATE date)
{
    unsigned y = 0, m = 0, d = 0;
    fb::Util()->decodeDate(date, &y, &m, &d);
    return QDate(int(y), int(m), int(d));
}

QTime ToTime(ISC_TIME time)
{
    unsigned h = 0, m = 0, s = 0, fractions = 0;
    fb::Util()->decodeTime(time, &h, &m, &s, &fractions);
    // Time fractions are in ten-thousandths of a second, so 12345 becomes 1234 ms; FromTime
    // multiplies back by 10.
    return QTime(int(h), int(m), int(s), int(fractions / 10));
}

ISC_DATE FromDate(const QDate& date)
{
    return fb::Util()->encodeDate(unsigned(date.year()), unsigned(date.month()), unsigned(date.day()));
}

ISC_TIME FromTime(const QTime& time)
{
    return fb::Util()->encodeTime(unsigned(time.hour()), unsigned(time.minute()), unsigned(time.second()),
                                  unsigned(time.msec()) * 10);
}

// Left empty, so exec() records nothing until SetChangeRecorder installs a recorder.
ChangeRecorder g_changeRecorder; // see SetChangeRecorder

// The type as a declaration writes it; "" when it cannot be declared.
QString DeclaredType(const Column& c)
{
    // For example, an INTEGER with scale -2 is declared as NUMERIC(9,2).
    const auto scaled = [&](int digits, const char* plain) {
        return c.scale < 0 ? QStringLiteral("NUMERIC(%1,%2)").arg(digits).arg(-c.scale) : QString::fromLatin1(plain);
    };
    switch (c.type) {
    case SQL_SHORT:
        return scaled(4, "SMALLINT");
    case SQL_LONG:
        return scaled(9, "INTEGER");
    case SQL_INT64:
        return scaled(18, "BIGINT");
    case SQL_FLOAT:
        return QStringLiteral("FLOAT");
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QStringLiteral("DOUBLE PRECISION");
    case SQL_TIMESTAMP:
        return QStringLiteral("TIMESTAMP");
    case SQL_TYPE_DATE:
        return QStringLiteral("DATE");
    case SQL_TYPE_TIME:
        return QStringLiteral("TIME");
    case SQL_BOOLEAN:
        return QStringLiteral("BOOLEAN");
    case SQL_TEXT:
    case SQL_VARYING:
        // UTF8 lengths are in bytes, four per character, so a 160-byte field declares VARCHAR(40).
        // The max with 1 keeps a zero length declarable, and any other character set yields "".
        if (c.charSet == kUtf8)
            return QStringLiteral("VARCHAR(%1) CHARACTER SET UTF8").arg(std::max(1u, c.length / 4));
        if (c.charSet == 0)
            return QStringLiteral("VARCHAR(%1) CHARACTER SET NONE").arg(std::max(1u, c.length));
        if (c.charSet == 1)
            return QStringLiteral("VARCHAR(%1) CHARACTER SET OCTETS").arg(std::max(1u, c.length));
        return QString();
    default:
        return QString();
    }
}

// PSQL (a block, a procedure, a trigger): its ":name" are variables, and its parameters are declared by
// the text itself.
bool IsPsql(const QString& sql)
{
    // Only the first word counts, so a SELECT that contains "create" later on is not PSQL.
    static const QRegularExpression psql(QStringLiteral(R"(^\s*(execute\s+block|create|alter|recreate)\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return psql.match(sql).hasMatch();
}

// Copies the text, handing every character outside literals, quoted names and comments to `code`,
// which appends what stands for it and returns where the walk goes on.
template <class Code>
QString RewriteCode(const QString& sql, Code&& code)
{
    QString result;
    result.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        qsizetype stop = -1;
        // A doubled quote stays inside the literal: 'it''s' is copied whole, because the inner
        // pair is stepped over two characters at once. An unterminated literal is copied to the
        // end of the text.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n && !(sql[j] == c && !(j + 1 < n && sql[j + 1] == c)))
                j += (sql[j] == c) ? 2 : 1;
            stop = std::min(j + 1, n);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // A line comment stops before its newline, which then reaches `code` as an ordinary
            // character.
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            stop = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            stop = end < 0 ? n : end + 2;
        }
        if (stop >= 0) {
            result += sql.mid(i, stop - i);
            i = stop;
        } else {
            // `code` must return a position beyond i; otherwise the loop never advances.
            i = code(sql, i, result);
        }
    }
    return result;
}

bool IsQuery(const QString& sql)
{
    // Used only to name a missing result: the engine decides how a statement runs.
    return sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
}

} // namespace

// Holds the prepared statement, the metadata and buffers of its input and output messages, and the
// cursor's state. rowReady tells value() whether outBuffer holds a row it may decode.
struct SqlStatement::Impl {
    DbConnection& connection;
    Firebird::IStatement* statement = nullptr;
    Firebird::IMessageMetadata* inMetadata = nullptr;
    Firebird::IMessageMetadata* outMetadata = nullptr;
    std::vector<Column> in;
    std::vector<Column> out;
    QString positional;          // the text with "?" for every parameter
    std::vector<QString> declaredTypes; // of each parameter, as the statement declares it
    QStringList parameterNames;  // name of each position ("" for "?")
    std::vector<QVariant> values; // bound values by position
    std::vector<unsigned char> inBuffer;
    std::vector<unsigned char> outBuffer;
    bool hasCursor = false;
    bool singleRow = false; // an EXECUTE BLOCK with results: it hands back one row, with its execution
    Firebird::IResultSet* cursor = nullptr;
    // The transaction the cursor was opened in: read() opens blobs through it, and closeIfIn
    // compares against it.
    Firebird::ITransaction* cursorTransaction = nullptr;
    bool pendingRow = false; // a change handed back one row, not yet taken by next()
    bool rowReady = false;   // outBuffer holds a row

    explicit Impl(DbConnection& c) : connection(c) {}

    // If close fails, the cursor is only released. Either way the pointer is cleared and both row
    // flags drop, so value() refuses afterwards.
    void closeCursor()
    {
        if (cursor) {
            fb::Status status;
            try {
                cursor->close(&status);
            } catch (const Firebird::FbException&) {
                fb::Release(cursor);
            }
            cursor = nullptr;
        }
        cursorTransaction = nullptr;
        pendingRow = false;
        rowReady = false;
    }

    void pack(const QString& sql);
    QVariant read(int column) const;
};

SqlStatement::SqlStatement(DbConnection& connection, const QString& sql)
    : sql_(sql), d_(std::make_unique<Impl>(connection))
{
    // The names are filled one per placeholder, in order; they are left empty for PSQL and for
    // texts that already use "?".
    d_->positional = PositionalParameters(sql, d_->parameterNames);
    const QByteArray text = d_->positional.toUtf8();
    // A block declares its parameters at their width; other texts are passed wide, so that the engine
    // itself tells a text too long for its column.
    const bool widen = !IsPsql(sql);
    Firebird::IAttachment* attachment = connection.attachment();
    // The statement is prepared in the explicit transaction when one is open, and otherwise in the
    // connection's read transaction.
    Firebird::ITransaction* transaction =
        connection.explicitTransaction() ? connection.explicitTransaction() : connection.readTransaction();
    fb::Guard(connection, sql, [&](fb::Status& status) {
        d_->statement = attachment->prepare(&status, transaction, unsigned(text.size()), text.constData(),
                                            SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        d_->hasCursor = (d_->statement->getFlags(&status) & Firebird::IStatement::FLAG_HAS_CURSOR) != 0;
        // An EXECUTE BLOCK with outputs reports a cursor, but exec() runs it as a single execution
        // that fills outBuffer.
        d_->singleRow = d_->hasCursor && IsPsql(sql);

        // Parameters: texts widened and in UTF8, so any text reaches the engine, which checks it.
        Firebird::IMessageMetadata* declared = d_->statement->getInputMetadata(&status);
        for (const Column& c : Describe(declared, status))
            d_->declaredTypes.push_back(c.type == SQL_NULL ? QString() : DeclaredType(c));
        Firebird::IMetadataBuilder* builder = declared->getBuilder(&status);
        const unsigned count = declared->getCount(&status);
        for (unsigned i = 0; i < count; ++i) {
            const unsigned type = declared->getType(&status, i) & ~1u;
            // Adding 1 to SQL_VARYING sets the nullable bit. For example, a UTF8 VARCHAR(10)
            // parameter, declared as 40 bytes, goes out 4096 bytes wide in ordinary SQL but stays
            // at 40 in PSQL; an untyped parameter always gets at least 4096.
            if (type == SQL_TEXT || type == SQL_VARYING || type == SQL_NULL) {
                const unsigned length = declared->getLength(&status, i);
                builder->setType(&status, i, SQL_VARYING + 1);
                builder->setCharSet(&status, i, kUtf8);
                builder->setLength(&status, i, widen || type == SQL_NULL ? std::max(length, kMinTextParameterBytes) : length);
            } else {
                // Every other parameter keeps its type but becomes nullable, so pack() can send
                // NULL through the null flag.
                builder->setType(&status, i, type + 1);
            }
        }
        d_->inMetadata = builder->getMetadata(&status);
        builder->release();
        declared->release();
        d_->in = Describe(d_->inMetadata, status);
        d_->inBuffer.assign(d_->inMetadata->getMessageLength(&status), 0);

        d_->outMetadata = d_->statement->getOutputMetadata(&status);
        d_->out = Describe(d_->outMetadata, status);
        d_->outBuffer.assign(d_->outMetadata->getMessageLength(&status), 0);
        return 0;
    });
    // When the names do not match the positions one for one (PSQL, or texts using "?"), every
    // position gets an empty name. Only bind(int) then reaches them, and bind(name) throws.
    if (d_->parameterNames.size() != int(d_->in.size()))
        d_->parameterNames = QStringList(int(d_->in.size()), QString());
    d_->values.assign(d_->in.size(), QVariant());
}

SqlStatement::~SqlStatement()
{
    // The cursor is closed before the statement it belongs to is freed; if free fails, the
    // statement is only released.
    d_->closeCursor();
    fb::Release(d_->inMetadata);
    fb::Release(d_->outMetadata);
    if (d_->statement) {
        fb::Status status;
        try {
            d_->statement->free(&status);
        } catch (const Firebird::FbException&) {
            fb::Release(d_->statement);
        }
        d_->statement = nullptr;
    }
}

int SqlStatement::parameterCount() const { return int(d_->in.size()); }

const std::vector<QVariant>& SqlStatement::boundValues() const { return d_->values; }

const QString& SqlStatement::positionalSql() const { return d_->positional; }

QString SqlStatement::parameterType(int position) const
{
    // An out-of-range position gives "" rather than throwing.
    return position >= 0 && size_t(position) < d_->declaredTypes.size() ? d_->declaredTypes[size_t(position)] : QString();
}

QString SqlStatement::columnType(int column) const
{
    return column >= 0 && size_t(column) < d_->out.size() ? DeclaredType(d_->out[size_t(column)]) : QString();
}

SqlStatement& SqlStatement::bind(const QString& name, const QVariant& value)
{
    const QString bare = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    bool found = false;
    // Every position with the name is set, so ":id" used twice in a text binds both places.
    // Matching ignores case and a leading colon.
    for (int i = 0; i < d_->parameterNames.size(); ++i) {
        if (d_->parameterNames[i].compare(bare, Qt::CaseInsensitive) == 0) {
            d_->values[size_t(i)] = value;
            found = true;
        }
    }
    if (!found)
        throw DbError(QStringLiteral("Нет параметра :%1").arg(bare), sql_);
    return *this;
}

SqlStatement& SqlStatement::bind(int position, const QVariant& value)
{
    if (position < 0 || size_t(position) >= d_->values.size())
        throw DbError(QStringLiteral("Нет параметра с номером %1").arg(position + 1), sql_);
    d_->values[size_t(position)] = value;
    return *this;
}

SqlStatement& SqlStatement::bindNumbered(const std::vector<QVariant>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        bind(QStringLiteral("p%1").arg(i + 1), values[i]);
    return *this;
}

void SqlStatement::Impl::pack(const QString& sql)
{
    // Writes each value at its column's offset in inBuffer. The null flag is -1 for an invalid or
    // null QVariant and 0 otherwise. A value that cannot be converted throws a DbError carrying
    // its position and engine-style codes, so it reads like the engine's own refusal.
    unsigned char* buffer = inBuffer.data();
    for (size_t i = 0; i < in.size(); ++i) {
        const Column& c = in[i];
        const QVariant& v = values[i];
        short* nullFlag = reinterpret_cast<short*>(buffer + c.nullOffset);
        if (!v.isValid() || v.isNull()) {
            *nullFlag = -1;
            continue;
        }
        *nullFlag = 0;
        unsigned char* field = buffer + c.offset;
        bool ok = true;
        // The value cannot go into the column: a refusal of the row's value, as the engine's own would
        // be, with the value's position (database/DbMessage.h names its field).
        auto refused = [&](const QString& text, std::vector<DbEngineError> engine) {
            DbError error(text, sql, std::move(engine));
            error.setParameter(int(i));
            throw error;
        };
        auto failed = [&](const char* what) {
            const QString expected = QString::fromUtf8(what);
            refused(QStringLiteral("Недопустимое значение параметра %1 (%2): %3").arg(i + 1).arg(expected).arg(v.toString()),
                    {DbEngineError{isc_convert_error, {expected}}});
        };
        auto outOfRange = [&] {
            refused(QStringLiteral("Значение параметра %1 вне допустимого диапазона: %2").arg(i + 1).arg(v.toString()),
                    {DbEngineError{isc_arith_except, {}}, DbEngineError{isc_numeric_out_of_range, {}}});
        };
        switch (c.type) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 integer = 0;
            if (c.scale == 0 && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float) {
                integer = v.toLongLong(&ok);
                if (!ok)
                    integer = std::llround(v.toDouble(&ok));
            } else {
                // A scaled column stores value × 10^-scale: 12.5 into a column of scale -1 becomes
                // 125.
                const double real = v.toDouble(&ok) * PowerOfTen(-c.scale);
                // The bound of 9.2e18 stays inside qint64 (about 9.22e18) before llround runs;
                // anything larger, infinity or NaN is reported as out of range.
                if (ok && !(std::isfinite(real) && std::fabs(real) < 9.2e18))
                    outOfRange();
                if (ok)
                    integer = std::llround(real);
            }
            if (!ok)
                failed("число");
            if (c.type == SQL_SHORT) {
                // For example, 40000 into a SMALLINT exceeds 32767 and is refused as out of range.
                if (integer < std::numeric_limits<qint16>::min() || integer > std::numeric_limits<qint16>::max())
                    outOfRange();
                const qint16 small = qint16(integer);
                std::memcpy(field, &small, sizeof small);
            } else if (c.type == SQL_LONG) {
                if (integer < std::numeric_limits<qint32>::min() || integer > std::numeric_limits<qint32>::max())
                    outOfRange();
                const qint32 normal = qint32(integer);
                std::memcpy(field, &normal, sizeof normal);
            } else {
                std::memcpy(field, &integer, sizeof integer);
            }
            break;
        }
        case SQL_FLOAT: {
            const float real = float(v.toDouble(&ok));
            if (!ok)
                failed("число");
            std::memcpy(field, &real, sizeof real);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            const double real = v.toDouble(&ok);
            if (!ok)
                failed("число");
            std::memcpy(field, &real, sizeof real);
            break;
        }
        case SQL_TIMESTAMP: {
            // A bare date goes in as midnight of that day.
            const QDateTime stamp = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
            if (!stamp.isValid())
                failed("дата");
            ISC_TIMESTAMP value{FromDate(stamp.date()), FromTime(stamp.time())};
            std::memcpy(field, &value, sizeof value);
            break;
        }
        case SQL_TYPE_DATE: {
            const QDate date = v.toDate();
            if (!date.isValid())
                failed("дата");
            const ISC_DATE value = FromDate(date);
            std::memcpy(field, &value, sizeof value);
            break;
        }
        case SQL_TYPE_TIME: {
            const QTime time = v.toTime();
            if (!time.isValid())
                failed("время");
            const ISC_TIME value = FromTime(time);
            std::memcpy(field, &value, sizeof value);
            break;
        }
        case SQL_BOOLEAN: {
            // toBool decides for any value, so this type has no failure path.
            const FB_BOOLEAN value = v.toBool() ? FB_TRUE : FB_FALSE;
            std::memcpy(field, &value, sizeof value);
            break;
        }
        case SQL_VARYING: {
            const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            // c.length is the widened length in bytes. For UTF8 text, the limit and the actual
            // size are reported in characters: 4096 bytes gives a limit of 1024. Byte arrays are
            // counted in bytes.
            if (unsigned(bytes.size()) > c.length) {
                const bool utf8 = c.charSet == kUtf8 && v.typeId() != QMetaType::QByteArray;
                const unsigned limit = utf8 ? c.length / 4 : c.length;
                const qsizetype actual = utf8 ? v.toString().size() : bytes.size();
                refused(QStringLiteral("Слишком длинный текст параметра %1").arg(i + 1),
                        {DbEngineError{isc_string_truncation, {}},
                         DbEngineError{isc_trunc_limits, {QString::number(limit), QString::number(actual)}}});
            }
            // The layout is a two-byte length followed by the bytes; bytes.size() does not exceed
            // c.length here.
            const unsigned short length = static_cast<unsigned short>(bytes.size());
            std::memcpy(field, &length, sizeof length);
            std::memcpy(field + sizeof length, bytes.constData(), size_t(bytes.size()));
            break;
        }
        case SQL_BLOB: {
            const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            // Writing a blob needs an explicit transaction; without one, binding a blob throws.
            Firebird::ITransaction* transaction = connection.explicitTransaction();
            if (!transaction)
                throw DbError(QStringLiteral("Большие поля записываются только в транзакции"), sql);
            ISC_QUAD id{};
            fb::Guard(connection, sql, [&](fb::Status& status) {
                Firebird::IBlob* blob = connection.attachment()->createBlob(&status, transaction, &id, 0, nullptr);
                // Written in segments of at most 32000 bytes: 70000 bytes go out as 32000, 32000
                // and 6000.
                for (qsizetype at = 0; at < bytes.size(); at += 32000) {
                    const qsizetype part = std::min<qsizetype>(32000, bytes.size() - at);
                    blob->putSegment(&status, unsigned(part), bytes.constData() + at);
                }
                blob->close(&status);
                return 0;
            });
            std::memcpy(field, &id, sizeof id);
            break;
        }
        default:
            throw DbError(QStringLiteral("Неподдерживаемый тип параметра %1").arg(i + 1), sql);
        }
    }
}

namespace {

// Returns the first entry with that code, or null.
const DbEngineError* EngineEntry(const DbError& error, long code)
{
    for (const DbEngineError& entry : error.engine())
        if (entry.code == code)
            return &entry;
    return nullptr;
}

// The first column of each row of a metadata query with one text parameter.
QStringList MetadataRows(DbConnection& connection, const QString& sql, const QString& name, QString* table = nullptr)
{
    // The name is bound at position 0. When `table` is given, the second column of the last row
    // ends up in it.
    const std::unique_ptr<SqlStatement> query = connection.prepareOnce(sql);
    query->bind(0, name).exec();
    QStringList values;
    while (query->next()) {
        values << query->value(0).toString().trimmed();
        if (table)
            *table = query->value(1).toString().trimmed();
    }
    return values;
}

// Whether a number fits a column of the type the metadata gives (RDB$FIELD_TYPE, RDB$FIELD_SCALE).
bool FitsColumn(double value, int fieldType, int scale)
{
    // The number is compared as it would be stored. For example, 400 into a SMALLINT of scale -2
    // is 40000, over 32767.5, so it does not fit. The .5 admits values that round into range.
    // FLOAT and DOUBLE check the unscaled value, and any other type counts as fitting.
    const double stored = value * std::pow(10.0, -scale);
    switch (fieldType) {
    case 7: // SMALLINT
        return std::fabs(stored) <= 32767.5;
    case 8: // INTEGER
        return std::fabs(stored) <= 2147483647.5;
    case 16: // BIGINT
        return std::fabs(stored) < 9.2e18;
    case 10: // FLOAT
        return std::isfinite(value) && std::fabs(value) <= double(std::numeric_limits<float>::max());
    case 27: // DOUBLE PRECISION
        return std::isfinite(value);
    default:
        return true;
    }
}

// What the database's metadata adds to a refusal whose error does not name the fields: those of a check
// constraint or a unique index, and for a number out of range the value that does not fit its column.
// Nothing when the connection cannot ask (it is gone, or the program is stopping).
void DescribeRefusal(DbConnection& connection, DbError& error)
{
    // Needs engine entries to look at and a connection that can still be queried.
    if (error.engine().empty() || connection.lost() || StopRequested())
        return;
    try {
        // The first argument names the constraint. Its fields come from what the constraint's
        // trigger depends on in its own table, ordered by their position in the table.
        if (const DbEngineError* check = EngineEntry(error, isc_check_constraint)) {
            const QString name = check->arguments.value(0);
            QString table;
            const QStringList fields = MetadataRows(
                connection,
                QStringLiteral("select distinct trim(d.RDB$FIELD_NAME), trim(rc.RDB$RELATION_NAME), rf.RDB$FIELD_POSITION "
                               "from RDB$RELATION_CONSTRAINTS rc "
                               "join RDB$CHECK_CONSTRAINTS cc on cc.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME "
                               "join RDB$DEPENDENCIES d on d.RDB$DEPENDENT_NAME = cc.RDB$TRIGGER_NAME "
                               "and d.RDB$DEPENDED_ON_NAME = rc.RDB$RELATION_NAME "
                               "join RDB$RELATION_FIELDS rf on rf.RDB$RELATION_NAME = rc.RDB$RELATION_NAME "
                               "and rf.RDB$FIELD_NAME = d.RDB$FIELD_NAME "
                               "where rc.RDB$CONSTRAINT_NAME = ? order by 3"),
                name, &table);
            error.setConstraintColumns(table, fields);
        } else if (const DbEngineError* duplicate = EngineEntry(error, isc_no_dup)) {
            QString table;
            const QStringList fields =
                MetadataRows(connection,
                             QStringLiteral("select trim(s.RDB$FIELD_NAME), trim(i.RDB$RELATION_NAME) from RDB$INDICES i "
                                            "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                                            "where i.RDB$INDEX_NAME = ? order by s.RDB$FIELD_POSITION"),
                             duplicate->arguments.value(0), &table);
            error.setConstraintColumns(table, fields);
        } else if (error.parameter() < 0 && EngineEntry(error, isc_numeric_out_of_range)) {
            const StatementTarget target = TargetOf(error.statement());
            if (target.table.isEmpty())
                return;
            const std::unique_ptr<SqlStatement> types = connection.prepareOnce(QStringLiteral(
                "select trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$FIELD_SCALE from RDB$RELATION_FIELDS rf "
                "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = ?"));
            types->bind(0, target.table).exec();
            std::map<QString, std::pair<int, int>> columnTypes;
            while (types->next())
                columnTypes[types->value(0).toString()] = {IntValue(types->value(1)), IntValue(types->value(2))};
            for (size_t k = 0; k < target.itemColumns.size() && k < error.values().size(); ++k) {
                const QVariant& value = error.values()[k];
                bool number = false;
                const double real = value.toDouble(&number);
                const auto type = columnTypes.find(target.itemColumns[k]);
                if (number && !value.isNull() && type != columnTypes.end() &&
                    !FitsColumn(real, type->second.first, type->second.second)) {
                    error.setParameter(int(k));
                    return;
                }
            }
        }
    } catch (const std::exception&) {
        // What the metadata would add is a courtesy: the error goes on as it is.
    }
}

} // namespace

SqlStatement& SqlStatement::exec()
{
    // The stop check comes first, so nothing is written after a stop request; pending rows go out
    // before the lost-connection check and before the cursor is closed.
    ThrowIfStopRequested();
    // Rows held back are written first: this statement may read or depend on them.
    d_->connection.writePending();
    d_->connection.throwIfLost();
    // Executing again discards any earlier cursor and any row not yet taken.
    d_->closeCursor();
    Firebird::ITransaction* transaction = d_->connection.explicitTransaction();
    try {
        d_->pack(sql_);
        // A block hands its one row back with its execution (one round trip), as a singleton select
        // does; other statements with rows are read through a cursor.
        if (d_->hasCursor && !d_->singleRow) {
            // When no explicit transaction is open, the cursor reads in the read transaction.
            if (!transaction)
                transaction = d_->connection.readTransaction();
            d_->cursor = fb::Guard(d_->connection, sql_, [&](fb::Status& status) {
                return d_->statement->openCursor(&status, transaction, d_->inMetadata, d_->inBuffer.data(),
                                                 d_->outMetadata, 0);
            });
            d_->cursorTransaction = transaction;
            return *this;
        }
        // runChange picks the transaction. The output buffer is passed only when there are output
        // columns, so a block's single row lands in outBuffer.
        d_->connection.runChange(sql_, [&](fb::Status& status, Firebird::ITransaction* changeTransaction) {
            d_->statement->execute(&status, changeTransaction, d_->inMetadata, d_->inBuffer.data(),
                                   d_->outMetadata, d_->out.empty() ? nullptr : d_->outBuffer.data());
        });
    } catch (DbError& error) {
        // What the statement was given, for telling which value the database refused.
        error.setValues(d_->values);
        DescribeRefusal(d_->connection, error);
        throw;
    }
    // Set only after a successful change; next() hands that row out once.
    d_->pendingRow = !d_->out.empty();
    // Cursor openings return earlier, so the recorder sees only the statements run through
    // runChange, each with its bound values.
    if (g_changeRecorder)
        g_changeRecorder(sql_, d_->values);
    return *this;
}

void SetChangeRecorder(ChangeRecorder recorder) { g_changeRecorder = std::move(recorder); }

bool SqlStatement::next()
{
    // A pending row is handed out without a fetch; a second call finds no cursor and returns
    // false.
    if (d_->pendingRow) {
        d_->pendingRow = false;
        d_->rowReady = true;
        return true;
    }
    if (!d_->cursor) {
        d_->rowReady = false;
        return false;
    }
    ThrowIfStopRequested();
    const int result = fb::Guard(d_->connection, sql_, [&](fb::Status& status) {
        return d_->cursor->fetchNext(&status, d_->outBuffer.data());
    });
    // Any result other than RESULT_OK closes the cursor, so after the last row further calls
    // return false without fetching.
    d_->rowReady = result == Firebird::IStatus::RESULT_OK;
    if (!d_->rowReady)
        d_->closeCursor();
    return d_->rowReady;
}

void SqlStatement::finish() { d_->closeCursor(); }

void SqlStatement::closeIfIn(const void* transaction)
{
    // The transactions are compared by address only.
    if (d_->cursor && d_->cursorTransaction == transaction)
        d_->closeCursor();
}

int SqlStatement::columnCount() const { return int(d_->out.size()); }

QString SqlStatement::columnName(int column) const
{
    return column >= 0 && size_t(column) < d_->out.size() ? d_->out[size_t(column)].name : QString();
}

SqlStatement::ColumnInfo SqlStatement::columnInfo(int column) const
{
    if (column < 0 || size_t(column) >= d_->out.size())
        throw DbError(QStringLiteral("Нет столбца с номером %1").arg(column + 1), sql_);
    const Column& c = d_->out[size_t(column)];
    ColumnInfo info;
    info.name = c.name;
    info.type = VariantType(c);
    if (c.type == SQL_TEXT || c.type == SQL_VARYING)
        info.textLength = int(c.charSet == kUtf8 ? c.length / 4 : c.length);
    if (c.type == SQL_SHORT || c.type == SQL_LONG || c.type == SQL_INT64) {
        // For example, an INTEGER with scale -2 reports precision 9 and scale 2.
        info.precision = c.type == SQL_SHORT ? 4 : c.type == SQL_LONG ? 9 : 18;
        info.scale = -c.scale;
        info.smallInteger = c.type == SQL_SHORT && c.scale == 0;
    }
    return info;
}

quint64 SqlStatement::affectedRows() const
{
    // The count refers to the statement's most recent execution.
    return fb::Guard(d_->connection, sql_, [&](fb::Status& status) { return d_->statement->getAffectedRecords(&status); });
}

QVariant SqlStatement::value(int column) const
{
    if (column < 0 || size_t(column) >= d_->out.size())
        throw DbError(QStringLiteral("Нет столбца с номером %1").arg(column + 1), sql_);
    if (!d_->rowReady)
        throw DbError(IsQuery(sql_) ? QStringLiteral("Нет текущей строки") : QStringLiteral("Нет результата"), sql_);
    return d_->read(column);
}

QVariant SqlStatement::value(const QString& column) const
{
    // The first column whose name or alias matches, ignoring case, is returned.
    for (size_t i = 0; i < d_->out.size(); ++i)
        if (d_->out[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return value(int(i));
    throw DbError(QStringLiteral("Нет столбца %1").arg(column), sql_);
}

QVariant SqlStatement::Impl::read(int index) const
{
    const Column& c = out[size_t(index)];
    const unsigned char* buffer = outBuffer.data();
    // A non-zero null flag gives a null QVariant typed by VariantType, so callers can still see
    // the column's type.
    if (*reinterpret_cast<const short*>(buffer + c.nullOffset) != 0)
        return QVariant(QMetaType(VariantType(c)));
    const unsigned char* field = buffer + c.offset;
    switch (c.type) {
    case SQL_SHORT: {
        qint16 v;
        std::memcpy(&v, field, sizeof v);
        // For example, an INTEGER of 1234 with scale -2 reads as 12.34.
        return c.scale < 0 ? QVariant(double(v) * PowerOfTen(c.scale)) : QVariant(int(v));
    }
    case SQL_LONG: {
        qint32 v;
        std::memcpy(&v, field, sizeof v);
        return c.scale < 0 ? QVariant(double(v) * PowerOfTen(c.scale)) : QVariant(int(v));
    }
    case SQL_INT64: {
        qint64 v;
        std::memcpy(&v, field, sizeof v);
        return c.scale < 0 ? QVariant(double(v) * PowerOfTen(c.scale)) : QVariant(qlonglong(v));
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, field, sizeof v);
        return QVariant(double(v));
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, field, sizeof v);
        return QVariant(v);
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, field, sizeof v);
        return QVariant(QDateTime(ToDate(v.timestamp_date), ToTime(v.timestamp_time)));
    }
    case SQL_TYPE_DATE: {
        ISC_DATE v;
        std::memcpy(&v, field, sizeof v);
        return QVariant(ToDate(v));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME v;
        std::memcpy(&v, field, sizeof v);
        return QVariant(ToTime(v));
    }
    case SQL_BOOLEAN:
        return QVariant(*field != 0);
    case SQL_TEXT: {
        // The engine pads a fixed-width text to its width in bytes; the value is as wide as declared in
        // characters (four bytes each in UTF8).
        QString text = QString::fromUtf8(reinterpret_cast<const char*>(field), int(c.length));
        // A UTF8 CHAR(3) holds 12 bytes: "ab" arrives padded with 10 spaces and decodes to 12
        // characters. It is then cut to max(3, 2) = 3, giving "ab ".
        const qsizetype width = c.charSet == kUtf8 ? qsizetype(c.length / 4) : qsizetype(c.length);
        if (text.size() > width)
            text.truncate(std::max(width, qsizetype(text.trimmed().size())));
        return QVariant(text);
    }
    case SQL_VARYING: {
        unsigned short length;
        std::memcpy(&length, field, sizeof length);
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(field + sizeof length), int(length)));
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, field, sizeof id);
        // Blobs are opened in the cursor's transaction, else the explicit one, else the read
        // transaction.
        Firebird::ITransaction* transaction =
            cursorTransaction ? cursorTransaction
                              : (connection.explicitTransaction() ? connection.explicitTransaction()
                                                                  : const_cast<DbConnection&>(connection).readTransaction());
        QByteArray bytes;
        fb::Guard(connection, {}, [&](fb::Status& status) {
            Firebird::IBlob* blob = const_cast<DbConnection&>(connection).attachment()->openBlob(&status, transaction, &id, 0, nullptr);
            // Read in chunks of 16384 bytes. RESULT_SEGMENT means part of a segment still follows,
            // and any other result ends the loop.
            char chunk[16384];
            for (;;) {
                unsigned got = 0;
                const int result = blob->getSegment(&status, sizeof chunk, chunk, &got);
                if (result != Firebird::IStatus::RESULT_OK && result != Firebird::IStatus::RESULT_SEGMENT)
                    break;
                bytes.append(chunk, int(got));
            }
            blob->close(&status);
            return 0;
        });
        return c.subType == 1 ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes);
    }
    default:
        return QVariant();
    }
}

QString PositionalParameters(const QString& sql, QStringList& names)
{
    names.clear();
    // PSQL is returned untouched with no names, since its ":name" are variables.
    if (IsPsql(sql))
        return sql;
    bool positional = false;
    const QString result = RewriteCode(sql, [&](const QString& text, qsizetype i, QString& out) {
        const QChar c = text[i];
        const qsizetype n = text.size();
        if (c == QLatin1Char('?')) {
            positional = true;
            names << QString();
        } else if (c == QLatin1Char(':') && i + 1 < n && (text[i + 1].isLetterOrNumber() || text[i + 1] == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < n && (text[j].isLetterOrNumber() || text[j] == QLatin1Char('_')))
                ++j;
            names << text.mid(i + 1, j - i - 1);
            out += QLatin1Char('?');
            return j;
        }
        out += c;
        return i + 1;
    });
    // When any "?" appeared, the original text is returned with no names, so positions follow the
    // placeholders as written.
    if (positional) {
        // Mixed or plain "?" statements are taken as they are.
        names.clear();
        return sql;
    }
    return result;
}

QString ReplacePlaceholders(const QString& sql, const std::function<QString(int)>& name)
{
    int position = 0;
    // Each "?" outside literals and comments is replaced by name(0), name(1) and so on: in "a = ?
    // and b = '?'" only the first is replaced.
    return RewriteCode(sql, [&](const QString& text, qsizetype i, QString& out) {
        if (text[i] == QLatin1Char('?'))
            out += name(position++);
        else
            out += text[i];
        return i + 1;
    });
}

// A null value reads as 0, and a value that does not convert also gives 0.
int IntValue(const QVariant& value) { return value.isNull() ? 0 : value.toInt(); }

double RealValue(const QVariant& value) { return value.isNull() ? 0.0 : value.toDouble(); }

QString TextValue(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

// A null that still carries its type.
QVariant NullOf(QMetaType::Type type) { return QVariant(QMetaType(type)); }

QString OneLineMessage(const QString& message)
{
    QStringList parts;
    // Blank lines are dropped and one leading '-' is removed from each line: "a\n-b\n" becomes "a;
    // b".
    for (QString line : message.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('-')))
            line.remove(0, 1);
        if (!line.isEmpty())
            parts << line;
    }
    return parts.join(QStringLiteral("; "));
}
