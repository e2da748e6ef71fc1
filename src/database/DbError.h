#pragma once
// The one exception type of the database layer: the database's own message plus the statement that
// failed (the statement text never carries values: they are always bound). An error of the engine also
// keeps what the engine said piece by piece (its error codes with their arguments, the operating
// system's error number) and the values the failed statement had bound, so that it can be told in the
// user's words (database/DbMessage.h).

#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>
#include <vector>

// One entry of the engine's status: its error code (isc_…) and its arguments as text (names of tables,
// columns and constraints, numbers).
struct DbEngineError {
    long code = 0;
    QStringList arguments;
};

class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& statement = {}, std::vector<DbEngineError> engine = {},
            int systemError = 0)
        : std::runtime_error(message.toStdString()), message_(message), statement_(statement),
          engine_(std::move(engine)), systemError_(systemError)
    {
    }

    const QString& message() const { return message_; }
    const QString& statement() const { return statement_; }
    // The engine's status entries, in its order; empty for the program's own errors.
    const std::vector<DbEngineError>& engine() const { return engine_; }
    // The operating system's error number (errno) the engine met, 0 when it names none.
    int systemError() const { return systemError_; }
    // The values bound to the statement when it failed, by position; empty when none were.
    const std::vector<QVariant>& values() const { return values_; }
    void setValues(std::vector<QVariant> values) { values_ = std::move(values); }
    // The position of the value the error is about, when it is known: a value refused before it was
    // sent (it does not fit its parameter), or one the database's metadata shows not to fit its column.
    // -1 otherwise.
    int parameter() const { return parameter_; }
    void setParameter(int position) { parameter_ = position; }
    // The table and fields a refused check constraint or unique index covers, as the database's
    // metadata lists them (the engine's error names only the constraint or index); empty when unknown.
    const QString& constraintTable() const { return constraintTable_; }
    const QStringList& constraintFields() const { return constraintFields_; }
    void setConstraintColumns(const QString& table, const QStringList& fields)
    {
        constraintTable_ = table;
        constraintFields_ = fields;
    }

private:
    QString message_;
    QString statement_;
    std::vector<DbEngineError> engine_;
    int systemError_ = 0;
    std::vector<QVariant> values_;
    int parameter_ = -1;
    QString constraintTable_;
    QStringList constraintFields_;
};

// The engine's message in one line: its parts come in lines of their own ("-File size is less than
// expected"), joined here with "; ".
QString OneLineMessage(const QString& message);
