/*
 * Turns a DbError into one line of text in the user's words. EngineMessage walks the engine's
 * status entries through a fixed list of checks (stop, file, connection, data, constraints,
 * structure, damaged pages), and the first check that matches builds the message from that entry's
 * arguments. For errors about a value, TargetOf tokenizes the failed statement to learn which
 * table and column each bound parameter goes into, and that is paired with the values and metadata
 * stored on the error. When no check matches, or the exception is not from the engine, the
 * database's own message is joined into one line. LoginRefused and FileNotOpened expose two of the
 * same status tests as booleans.
 */
#include "database/DbMessage.h"

#include "common/Readable.h"
#include "database/DataRefusal.h"
#include "database/ProcessStop.h"

#include <ibase.h>

#include <QRegularExpression>

#include <cerrno>
#include <functional>
#include <optional>

namespace {

// ---------------------------------------------------------------------------------------------------
// Which column a statement's parameter goes into: "insert into T (A, B) values (?, ?)" and
// "update T set A = ?, B = ? where ..." name them; other parameters have none.

struct Token {
    // Word is an unquoted identifier, keyword or number; Name is a double-quoted identifier; Text
    // is a single-quoted literal; Parameter is "?" or ":name"; Symbol is any other single
    // character.
    enum Kind { Word, Name, Text, Parameter, Symbol } kind;
    QString text; // a word upper-cased (as the engine keeps it), a quoted name as written
};

// Splits SQL into tokens and drops whitespace and both kinds of comment; nothing here fails on bad
// input. For example, update "t" set a = :x gives Word UPDATE, Name t, Word SET, Word A, Symbol =,
// Parameter :x.
std::vector<Token> Tokens(const QString& sql)
{
    std::vector<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // The newline that ends a line comment is left in place and skipped as whitespace on
            // the next pass.
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            // A block comment that is never closed swallows the rest of the statement.
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            QString text;
            ++i;
            while (i < n) {
                // Inside quotes a doubled quote stands for one quote, so 'it''s' gives the Text
                // it's. A quote that is never closed runs to the end of the statement.
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i++];
            }
            tokens.push_back({c == QLatin1Char('"') ? Token::Name : Token::Text, text});
        } else if (c == QLatin1Char('?')) {
            tokens.push_back({Token::Parameter, QString(c)});
            ++i;
        } else if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetterOrNumber() || sql[i + 1] == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            tokens.push_back({Token::Parameter, sql.mid(i, j - i)});
            i = j;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$')))
                ++j;
            // Upper-casing lets the keyword tests in Is ignore case. Quoted names keep the case
            // they were written in.
            tokens.push_back({Token::Word, sql.mid(i, j - i).toUpper()});
            i = j;
        } else {
            tokens.push_back({Token::Symbol, QString(c)});
            ++i;
        }
    }
    return tokens;
}

// An index past the end is simply false, so callers can look ahead without checking bounds. A null
// text matches any text of that kind.
bool Is(const std::vector<Token>& t, size_t i, Token::Kind kind, const char* text = nullptr)
{
    return i < t.size() && t[i].kind == kind && (!text || t[i].text == QLatin1String(text));
}

bool IsIdentifier(const std::vector<Token>& t, size_t i)
{
    return Is(t, i, Token::Word) || Is(t, i, Token::Name);
}

// The items of a list in parentheses starting at `i` (the "("): each item's tokens; `i` ends past ")".
std::vector<std::vector<Token>> ListItems(const std::vector<Token>& t, size_t& i)
{
    // Starts with one empty item, so "()" gives one empty item. Commas inside nested parentheses
    // stay within their item: (A, f(B, C)) gives the items [A] and [f ( B , C )]. Without a
    // closing ")", the items read so far are returned and i ends at the token count.
    std::vector<std::vector<Token>> items(1);
    int depth = 0;
    for (++i; i < t.size(); ++i) {
        if (Is(t, i, Token::Symbol, "(")) {
            ++depth;
        } else if (Is(t, i, Token::Symbol, ")")) {
            // The post-decrement makes only the ")" at depth 0 close the list. That ")" is not
            // added to any item.
            if (depth-- == 0) {
                ++i;
                return items;
            }
        } else if (depth == 0 && Is(t, i, Token::Symbol, ",")) {
            items.emplace_back();
            continue;
        }
        items.back().push_back(t[i]);
    }
    return items;
}

// The parameters of an item: the item's column when the item is nothing but one parameter.
void AddParameters(const std::vector<Token>& item, const QString& column, StatementTarget& target)
{
    // Every parameter adds one entry to both vectors, which keeps them aligned with bound
    // positions. For the column A, the item "?" gives columns A and itemColumns A. The item "? +
    // 1" gives columns empty and itemColumns A, so columns records only direct assignment.
    const bool alone = item.size() == 1 && item[0].kind == Token::Parameter;
    for (const Token& token : item)
        if (token.kind == Token::Parameter) {
            target.columns.push_back(alone ? column : QString());
            target.itemColumns.push_back(column);
        }
}

} // namespace

// Reads INSERT INTO, UPDATE OR INSERT INTO and UPDATE ... SET; any other statement, or one of
// these that does not parse, gives an empty target. Parameters are listed in the order they
// appear. Those after an insert's VALUES list, or after an update's top-level WHERE or RETURNING,
// are not listed.
StatementTarget TargetOf(const QString& sql)
{
    const std::vector<Token> t = Tokens(sql);
    StatementTarget result;
    size_t i = 0;
    // UPDATE OR INSERT is tested before plain UPDATE, so it is not read as an update of a table
    // named OR.
    if (Is(t, 0, Token::Word, "UPDATE") && Is(t, 1, Token::Word, "OR") && Is(t, 2, Token::Word, "INSERT"))
        i = 3;
    else if (Is(t, 0, Token::Word, "INSERT"))
        i = 1;
    if (i > 0) {
        if (!Is(t, i, Token::Word, "INTO") || !IsIdentifier(t, i + 1) || !Is(t, i + 2, Token::Symbol, "("))
            return {};
        // The table is the token text: upper-cased if unquoted, as written if quoted.
        result.table = t[i + 1].text;
        i += 2;
        std::vector<QString> names;
        for (const auto& item : ListItems(t, i))
            names.push_back(item.size() == 1 ? item[0].text : QString());
        if (!Is(t, i, Token::Word, "VALUES") || !Is(t, i + 1, Token::Symbol, "("))
            return {};
        ++i;
        const auto values = ListItems(t, i);
        for (size_t k = 0; k < values.size(); ++k)
            AddParameters(values[k], k < names.size() ? names[k] : QString(), result);
        return result;
    }
    if (!Is(t, 0, Token::Word, "UPDATE") || !IsIdentifier(t, 1))
        return {};
    result.table = t[1].text;
    // When token 2 is not SET it is taken as an alias, and SET must then be token 3; otherwise the
    // target is empty.
    i = Is(t, 2, Token::Word, "SET") ? 3 : 4; // "update T alias set"
    if (!Is(t, i - 1, Token::Word, "SET"))
        return {};
    std::vector<Token> item;
    int depth = 0;
    // Turns one assignment into its parameters, then clears it for the next one.
    auto flush = [&] {
        // "A = ?" or "alias.A = ?": the name right before the first "=".
        size_t equals = 0;
        while (equals < item.size() && !(item[equals].kind == Token::Symbol && item[equals].text == QLatin1String("=")))
            ++equals;
        // For alias.A = ? the tokens are alias . A = ?, so the column is A. An item with no "="
        // has an empty value and adds no parameter.
        const QString column = equals > 0 && equals < item.size() ? item[equals - 1].text : QString();
        const std::vector<Token> value(item.begin() + std::min(equals + 1, item.size()), item.end());
        AddParameters(value, column, result);
        item.clear();
    };
    for (; i < t.size(); ++i) {
        // Only a WHERE or RETURNING at top level ends the assignments; one inside parentheses
        // belongs to a value.
        if (depth == 0 && (Is(t, i, Token::Word, "WHERE") || Is(t, i, Token::Word, "RETURNING")))
            break;
        if (Is(t, i, Token::Symbol, "("))
            ++depth;
        else if (Is(t, i, Token::Symbol, ")"))
            --depth;
        if (depth == 0 && Is(t, i, Token::Symbol, ",")) {
            flush();
            continue;
        }
        item.push_back(t[i]);
    }
    // The last assignment has no trailing comma, so it is flushed here.
    flush();
    return result;
}

namespace {

// ---------------------------------------------------------------------------------------------------
// The engine's status entries.

const DbEngineError* Find(const DbError& error, long code)
{
    for (const DbEngineError& entry : error.engine())
        if (entry.code == code)
            return &entry;
    return nullptr;
}

// A null entry or a missing index gives an empty string, so the result of Find can be passed
// straight in.
QString Argument(const DbEngineError* entry, int index)
{
    return entry && index < entry->arguments.size() ? entry->arguments[index] : QString();
}

// The text argument that follows an entry ("Table unknown", then the table's name).
QString Following(const DbError& error, long code)
{
    // The text of an entry is carried by the isc_random entry that comes right after it. Only the
    // first such pair is used.
    const auto& entries = error.engine();
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        if (entries[i].code == code && entries[i + 1].code == isc_random)
            return Argument(&entries[i + 1], 0);
    return {};
}

// «Name» of a table or field; "T"."C" splits into the table and the field.
QString Name(const QString& name) { return Quoted(name); }

struct TableField {
    QString table, field;
};

// "T"."C" gives table T and field C. Text without the "." between quotes gives no table, with all
// quotes removed.
TableField SplitColumn(const QString& qualified)
{
    QString text = qualified;
    const qsizetype dot = text.indexOf(QStringLiteral("\".\""));
    if (dot < 0)
        return {QString(), text.remove(QLatin1Char('"'))};
    return {text.left(dot).remove(QLatin1Char('"')), text.mid(dot + 3).remove(QLatin1Char('"'))};
}

// Gives an empty string when both the field and the table are empty.
QString FieldOfTable(const QString& field, const QString& table)
{
    if (field.isEmpty())
        return table.isEmpty() ? QString() : QStringLiteral("таблица %1").arg(Name(table));
    if (table.isEmpty())
        return QStringLiteral("поле %1").arg(Name(field));
    return QStringLiteral("поле %1 таблицы %2").arg(Name(field), Name(table));
}

// ("ID" = 1) → «ID» = 1; ("A", "B")=(1, 2) → «A», «B» = (1, 2)
QString KeyValue(const QString& text)
{
    // Outer parentheses are stripped only for the single-list form. In the two-list form, quoted
    // names become «…», then ")=(" becomes " = (" and the leading "(" is dropped. The result is
    // cut to twice kReadableLength.
    QString key = text.trimmed();
    if (key.startsWith(QLatin1Char('(')) && key.endsWith(QLatin1Char(')')) && !key.contains(QStringLiteral(")=(")))
        key = key.mid(1, key.size() - 2);
    const QRegularExpression name(QStringLiteral(R"re("([^"]*)")re"));
    key.replace(name, QStringLiteral("«\\1»"));
    if (key.startsWith(QLatin1Char('(')))
        key.replace(QStringLiteral(")=("), QStringLiteral(" = (")).remove(0, 1);
    return Shortened(key, 2 * kReadableLength);
}

// A value of the statement, quoted for the message.
QString ValueText(const QVariant& value)
{
    // Doubles get up to 15 significant digits in 'g' format, so trailing zeros are dropped.
    if (value.typeId() == QMetaType::Double)
        return Quoted(QString::number(value.toDouble(), 'g', 15));
    return Quoted(value.toString());
}

// The value the error is about, by position: the one it names, else the first the test accepts.
std::optional<size_t> ValuePosition(const DbError& error, const std::function<bool(const QVariant&)>& test = {})
{
    // The position the error names wins, but only if it lies inside the bound values. Otherwise
    // the first value the test accepts is used, if any.
    if (error.parameter() >= 0 && size_t(error.parameter()) < error.values().size())
        return size_t(error.parameter());
    if (test)
        for (size_t i = 0; i < error.values().size(); ++i)
            if (test(error.values()[i]))
                return i;
    return std::nullopt;
}

// The table and the column the value at `position` goes into (itself, or through an expression), as far
// as the statement names them.
TableField ColumnOfValue(const DbError& error, std::optional<size_t> position)
{
    // Parses the statement again on each call. itemColumns is used so that a value fed through an
    // expression still names its column.
    const StatementTarget target = TargetOf(error.statement());
    const QString column = position && *position < target.itemColumns.size() ? target.itemColumns[*position] : QString();
    return {target.table, column};
}

// "поле «F» таблицы «T»", "поле таблицы «T»" or "поле базы данных" (after "допускает").
QString Accusative(const TableField& column)
{
    if (!column.field.isEmpty() && !column.table.isEmpty())
        return QStringLiteral("поле %1 таблицы %2").arg(Name(column.field), Name(column.table));
    if (!column.field.isEmpty())
        return QStringLiteral("поле %1").arg(Name(column.field));
    if (!column.table.isEmpty())
        return QStringLiteral("поле таблицы %1").arg(Name(column.table));
    return QStringLiteral("поле базы данных");
}

// "поля «F» таблицы «T»", "поля таблицы «T»" or "поля базы данных" (genitive, after "допускает" and the
// like).
QString OfField(const TableField& column)
{
    if (!column.field.isEmpty() && !column.table.isEmpty())
        return QStringLiteral("поля %1 таблицы %2").arg(Name(column.field), Name(column.table));
    if (!column.field.isEmpty())
        return QStringLiteral("поля %1").arg(Name(column.field));
    if (!column.table.isEmpty())
        return QStringLiteral("поля таблицы %1").arg(Name(column.table));
    return QStringLiteral("поля базы данных");
}

// In the isc_trunc_limits entry, argument 0 is the allowed length and argument 1 the actual
// length. When the entry or its number is missing, ok is false, so no limit is shown and the
// longer-than-limit search is skipped. For a limit of 10 and an actual length of 12, the first
// text of 12 characters is chosen, else the first text longer than 10.
QString Truncation(const DbError& error)
{
    const DbEngineError* limits = Find(error, isc_trunc_limits);
    bool ok = false;
    const int expected = Argument(limits, 0).toInt(&ok);
    const int actual = Argument(limits, 1).toInt();
    const QString limit = ok ? QStringLiteral(" (допустимая длина %1)").arg(expected) : QString();

    // The value: the one the error names, else the text the statement was given that has the length
    // the engine reports, else the first text longer than the limit.
    const auto text = [](const QVariant& v) { return v.typeId() == QMetaType::QString; };
    std::optional<size_t> position = ValuePosition(error, [&](const QVariant& v) {
        // The actual > 0 guard matters because a missing argument reads as 0, which would
        // otherwise match empty texts.
        return text(v) && actual > 0 && v.toString().size() == actual;
    });
    if (!position && ok)
        position = ValuePosition(error, [&](const QVariant& v) { return text(v) && v.toString().size() > expected; });
    const QString value = position ? QStringLiteral("значение %1").arg(ValueText(error.values()[*position]))
                                   : QStringLiteral("значение");
    return QStringLiteral("%1 длиннее, чем допускает %2%3").arg(value, Accusative(ColumnOfValue(error, position)), limit);
}

// A number that does not fit its column (or a division by zero the engine reports alike).
QString OutOfRange(const DbError& error)
{
    // Without a test, only a position the error itself names is used. Without a known field, the
    // message falls back to the general range wording that also mentions division by zero.
    const std::optional<size_t> position = ValuePosition(error);
    const TableField column = ColumnOfValue(error, position);
    if (position && !column.field.isEmpty())
        return QStringLiteral("значение %1 вне допустимого диапазона %2").arg(ValueText(error.values()[*position]), OfField(column));
    return QStringLiteral("число вне допустимого диапазона %1 (или деление на ноль)").arg(OfField(column));
}

// A value that cannot be read as the column's type ("abc" for a number, say). The program's own check
// names the value's position and what it expected ("число", "дата", "время"); the engine names the text.
QString Conversion(const DbError& error)
{
    // A parameter position on the error marks the program's own check; then the argument is what
    // was expected rather than the value. With an engine argument "abc" and values [1, "abc"],
    // position 1 is chosen. When no position is found, the engine's text is shown, or empty quotes
    // for the program's own check.
    const QString argument = Argument(Find(error, isc_convert_error), 0);
    const bool own = error.parameter() >= 0;
    const std::optional<size_t> position = ValuePosition(error, [&argument](const QVariant& v) {
        return !argument.isEmpty() && v.toString() == argument;
    });
    const QString value = position ? ValueText(error.values()[*position]) : Quoted(own ? QString() : argument);
    const QString expected = own && !argument.isEmpty() ? QStringLiteral(": ожидается %1").arg(argument) : QString();
    return QStringLiteral("значение %1 не подходит для %2%3").arg(value, OfField(ColumnOfValue(error, position)), expected);
}

// «F» = value for each field the statement gives a value; «F» alone for the others.
QString FieldsWithValues(const DbError& error, const QStringList& fields)
{
    // Matches by columns, so a field fed through an expression is listed without a value. Names
    // match only when the statement's text equals the metadata's text exactly; unquoted statement
    // names are upper-cased.
    const StatementTarget target = TargetOf(error.statement());
    QStringList parts;
    for (const QString& field : fields) {
        QString part = Name(field);
        for (size_t k = 0; k < target.columns.size() && k < error.values().size(); ++k)
            if (target.columns[k] == field) {
                // Numbers as they are, texts quoted (as the engine shows a key's value).
                const QVariant& value = error.values()[k];
                const bool number = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
                                    value.typeId() == QMetaType::Double;
                // For numbers, the first and last characters of the quoted text are dropped,
                // leaving the number bare.
                part += QStringLiteral(" = ") + (number ? ValueText(value).mid(1).chopped(1) : ValueText(value));
                break;
            }
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

// The checks run in order: a directory, then a file too short to be the database, then the
// operation. The operation is told by a status code, or else by the entry's operation argument.
QString FileError(const DbError& error, const DbEngineError& io)
{
    const QString operation = Argument(&io, 0);
    const QString file = QuotedPath(Argument(&io, 1));
    const QString detail = Following(error, isc_io_error);
    // A directory is told apart before any other check, since whatever operation failed, the real
    // reason is that the path is not a file.
    if (error.systemError() == EISDIR)
        return QStringLiteral("%1 — это папка, а не файл базы данных").arg(file);
    if (detail.startsWith(QLatin1String("File size is less than expected")))
        return QStringLiteral("файл %1 повреждён или не является базой данных Firebird: он короче, чем база данных, "
                              "которой он назван")
            .arg(file);
    // The reason prefers the operating system's error text, then the engine's detail line, then
    // the whole message joined into one line.
    const QString reason = error.systemError() != 0 ? SystemErrorText(error.systemError())
                           : !detail.isEmpty()       ? detail
                                                     : OneLineMessage(error.message());
    if (Find(error, isc_io_create_err) || operation.contains(QLatin1String("O_CREAT")))
        return QStringLiteral("не удалось создать файл базы данных %1: %2").arg(file, reason);
    if (Find(error, isc_io_open_err) || operation == QLatin1String("open"))
        return QStringLiteral("не удалось открыть файл базы данных %1: %2").arg(file, reason);
    if (Find(error, isc_io_read_err) || operation == QLatin1String("read"))
        return QStringLiteral("не удалось прочитать файл базы данных %1: %2").arg(file, reason);
    if (Find(error, isc_io_write_err) || operation == QLatin1String("write"))
        return QStringLiteral("не удалось записать в файл базы данных %1: %2").arg(file, reason);
    return QStringLiteral("ошибка ввода-вывода с файлом базы данных %1: %2").arg(file, reason);
}

// The host is the first argument of the network error entry. Lookup and connect failures get their
// own wording; anything else is told as no link.
QString NetworkError(const DbError& error, const DbEngineError& network)
{
    const QString host = Quoted(Argument(&network, 0));
    if (Find(error, isc_net_lookup_err) || Find(error, isc_host_unknown))
        return QStringLiteral("сервер базы данных %1 не найден в сети").arg(host);
    if (Find(error, isc_net_connect_err))
        return QStringLiteral("сервер базы данных %1 не отвечает: не удалось установить соединение").arg(host);
    return QStringLiteral("нет связи с сервером базы данных %1").arg(host);
}

// The first matching check decides the message, so order matters. Stop, file and connection errors
// come before data errors, and an error that carries both is told as the former. Gives nullopt
// when nothing matches, so the caller falls back to the engine's message.
std::optional<QString> EngineMessage(const DbError& error)
{
    // A program told to stop cancels what its attachments run and cuts off a server that does not answer
    // in time: the errors that follow are the stop's.
    if (StopRequested() && (Find(error, isc_cancelled) || IsLostConnection(error)))
        return StopReason();
    // The engine of another process has the file open (it comes as an error of the file's lock).
    if (Find(error, isc_already_opened)) {
        // The file name, when known, comes from the second argument of the same error's
        // isc_io_error entry.
        const QString file = Argument(Find(error, isc_io_error), 1);
        if (file.isEmpty())
            return QStringLiteral("база данных открыта другой программой");
        return QStringLiteral("база данных открыта другой программой (файл %1)").arg(QuotedPath(file));
    }
    if (const DbEngineError* io = Find(error, isc_io_error))
        return FileError(error, *io);
    if (const DbEngineError* bad = Find(error, isc_bad_db_format))
        return QStringLiteral("файл %1 не является базой данных Firebird").arg(QuotedPath(Argument(bad, 0)));
    if (const DbEngineError* ods = Find(error, isc_wrong_ods))
        return QStringLiteral("файл %1 — база данных другой версии Firebird (формат %2.%3, а поддерживается %4.%5)")
            .arg(QuotedPath(Argument(ods, 0)), Argument(ods, 1), Argument(ods, 2), Argument(ods, 3), Argument(ods, 4));
    if (Find(error, isc_login))
        return QStringLiteral("сервер базы данных не принял имя пользователя или пароль");
    if (const DbEngineError* network = Find(error, isc_network_error))
        return NetworkError(error, *network);
    if (Find(error, isc_unavailable))
        return QStringLiteral("сервер базы данных недоступен");
    if (Find(error, isc_shutdown))
        return QStringLiteral("база данных закрыта для работы (остановлена администратором)");
    // The server ended this attachment alone (an administrator closed it, or the server is stopping).
    if (Find(error, isc_att_shutdown))
        return QStringLiteral("соединение с базой данных разорвано сервером");
    // A lost connection or a failed network read both count as a broken link.
    if (Find(error, isc_conn_lost) || Find(error, isc_net_read_err))
        return QStringLiteral("связь с базой данных потеряна");
    // A statement cancelled by someone else's request.
    if (Find(error, isc_cancelled))
        return QStringLiteral("операция с базой данных прервана");

    // Value errors come next. Each of them uses the bound values and the statement to name the
    // value and its column.
    if (Find(error, isc_string_truncation) || Find(error, isc_trunc_limits))
        return Truncation(error);
    if (Find(error, isc_numeric_out_of_range) || Find(error, isc_arith_except))
        return OutOfRange(error);
    if (Find(error, isc_convert_error))
        return Conversion(error);
    if (Find(error, isc_transliteration_failed) || Find(error, isc_malformed_string))
        return QStringLiteral("текст содержит знаки, которых нет в кодировке %1")
            .arg(OfField(ColumnOfValue(error, std::nullopt)));

    // Argument 0 is the constraint and argument 1 the table. The key's text comes from the
    // isc_idx_key_value entry; without it the message says "this key".
    if (const DbEngineError* unique = Find(error, isc_unique_key_violation)) {
        const QString key = Argument(Find(error, isc_idx_key_value), 0);
        return QStringLiteral("в таблице %1 уже есть запись с ключом %2 (ограничение %3)")
            .arg(Name(Argument(unique, 1)), key.isEmpty() ? QStringLiteral("этим") : KeyValue(key),
                 Name(Argument(unique, 0)));
    }
    // isc_foreign_key_references_present marks a referenced record being deleted or changed.
    // Without it, the record points to one that does not exist.
    if (const DbEngineError* foreign = Find(error, isc_foreign_key)) {
        const QString key = Argument(Find(error, isc_idx_key_value), 0);
        const QString value = key.isEmpty() ? QString() : QStringLiteral(" %1").arg(KeyValue(key));
        if (Find(error, isc_foreign_key_references_present))
            return QStringLiteral("запись%1 таблицы %2 нельзя удалить или изменить: на неё ссылаются другие записи "
                                  "(ограничение %3)")
                .arg(value, Name(Argument(foreign, 1)), Name(Argument(foreign, 0)));
        return QStringLiteral("запись таблицы %1 ссылается на запись, которой нет%2 (ограничение %3)")
            .arg(Name(Argument(foreign, 1)),
                 value.isEmpty() ? QString() : QStringLiteral(":") + value,
                 Name(Argument(foreign, 0)));
    }
    // Argument 0 is the qualified column and argument 1 the refused value. The text "*** null ***"
    // marks a missing value, told as a field that cannot be empty.
    if (const DbEngineError* invalid = Find(error, isc_not_valid)) {
        const TableField column = SplitColumn(Argument(invalid, 0));
        const QString value = Argument(invalid, 1);
        if (value == QLatin1String("*** null ***"))
            return QStringLiteral("%1 не может быть пустым").arg(FieldOfTable(column.field, column.table));
        return QStringLiteral("значение %1 не допускается: %2").arg(Quoted(value), FieldOfTable(column.field, column.table));
    }
    if (const DbEngineError* check = Find(error, isc_check_constraint)) {
        // The fields come from the metadata stored through setConstraintColumns. When that is
        // empty, only the constraint and its table are named.
        const QString fields = error.constraintFields().isEmpty()
                                   ? QString()
                                   : QStringLiteral(" (поля %1)").arg(FieldsWithValues(error, error.constraintFields()));
        return QStringLiteral("значение не проходит проверку %1 таблицы %2%3")
            .arg(Name(Argument(check, 0)), Name(Argument(check, 1)), fields);
    }
    if (Find(error, isc_except)) {
        // The exception's name, then its text.
        QStringList texts;
        // Collects every isc_random text. With two or more, the second is the exception's text;
        // with one, that one is used.
        for (const DbEngineError& entry : error.engine())
            if (entry.code == isc_random)
                texts << Argument(&entry, 0);
        // When no text is found, the database's whole message is used instead.
        const QString text = texts.size() > 1 ? texts[1] : texts.value(0);
        return QStringLiteral("база данных отказала: %1").arg(text.isEmpty() ? OneLineMessage(error.message()) : text);
    }
    if (const DbEngineError* used = Find(error, isc_obj_in_use)) {
        const QString object = Argument(used, 0);
        // An empty object, or the word DATABASE, gives the message without a file path.
        if (object.isEmpty() || object == QLatin1String("DATABASE"))
            return QStringLiteral("база данных занята другим подключением");
        return QStringLiteral("база данных %1 занята другим подключением").arg(QuotedPath(object));
    }
    // Deadlocks, update conflicts, lock conflicts and lock timeouts all share one message.
    if (Find(error, isc_deadlock) || Find(error, isc_update_conflict) || Find(error, isc_lock_conflict) ||
        Find(error, isc_lock_timeout))
        return QStringLiteral("запись изменяет другое подключение к базе данных (конфликт блокировок): повторите позже");
    if (Find(error, isc_dsql_relation_err)) {
        const QString table = Following(error, isc_dsql_relation_err);
        return QStringLiteral("в базе данных нет таблицы %1: база данных не той структуры").arg(Name(table));
    }
    if (Find(error, isc_dsql_field_err)) {
        const QString field = Following(error, isc_dsql_field_err);
        return QStringLiteral("в базе данных нет поля %1: база данных не той структуры").arg(Name(field));
    }
    // Argument 0 is the operation and argument 2 the object's name.
    if (const DbEngineError* privilege = Find(error, isc_no_priv))
        return QStringLiteral("нет прав на %1 для %2").arg(Argument(privilege, 0), Name(Argument(privilege, 2)));
    // With the metadata's fields, the message names the table and the values given; without them,
    // only the index.
    if (const DbEngineError* duplicate = Find(error, isc_no_dup)) {
        if (error.constraintFields().isEmpty())
            return QStringLiteral("такое значение уже есть в уникальном индексе %1").arg(Name(Argument(duplicate, 0)));
        return QStringLiteral("в таблице %1 уже есть запись с таким же значением: %2 (уникальный индекс %3)")
            .arg(Name(error.constraintTable()), FieldsWithValues(error, error.constraintFields()),
                 Name(Argument(duplicate, 0)));
    }
    // The file is a database whose pages cannot be read: damaged (or enciphered by a plugin this engine
    // lacks).
    for (const long code : {isc_bug_check, isc_db_corrupt, isc_corrupt, isc_badpage, isc_bad_checksum, isc_page_type_err,
                            isc_metadata_corrupt, isc_decrypt_error, isc_no_crypt_plugin})
        if (Find(error, code))
            return QStringLiteral("база данных повреждена: Firebird не может прочитать её страницы (проверьте её "
                                  "утилитой gfix или восстановите из резервной копии)");
    // Nothing recognised: the caller shows the database's own message.
    return std::nullopt;
}

} // namespace

// Errors of the program itself carry no engine entries and skip EngineMessage entirely.
QString ReadableMessage(const DbError& error)
{
    if (!error.engine().empty())
        if (const std::optional<QString> text = EngineMessage(error))
            return *text;
    return OneLineMessage(error.message());
}

// Other exceptions give what() read as UTF-8, with lines trimmed, blank ones dropped and the rest
// joined by "; ". For example, "a\n  b \n\n" gives "a; b".
QString ReadableMessage(const std::exception& error)
{
    if (const auto* db = dynamic_cast<const DbError*>(&error))
        return ReadableMessage(*db);
    QStringList lines;
    for (const QString& line : QString::fromUtf8(error.what()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines.join(QStringLiteral("; "));
}

bool LoginRefused(const DbError& error) { return Find(error, isc_login) != nullptr; }

// True for an open error code, or for an isc_io_error entry whose operation argument is "open".
bool FileNotOpened(const DbError& error)
{
    if (Find(error, isc_io_open_err))
        return true;
    const DbEngineError* io = Find(error, isc_io_error);
    return io && Argument(io, 0) == QLatin1String("open");
}
