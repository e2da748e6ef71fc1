#pragma once
// The one exception type of the database layer: the database's own message plus the statement that
// failed (the statement text never carries values: they are always bound).

#include <QString>

#include <stdexcept>

class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& statement = {})
        : std::runtime_error(message.toStdString()), message_(message), statement_(statement) {}

    const QString& message() const { return message_; }
    const QString& statement() const { return statement_; }

private:
    QString message_;
    QString statement_;
};

// The engine's message in one line: its parts come in lines of their own ("-File size is less than
// expected"), joined here with "; ".
QString OneLineMessage(const QString& message);
