#include "database/SqlStatement.h"

#include "database/DbError.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {

QString ErrorText(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

} // namespace

SqlStatement::SqlStatement(const QSqlDatabase& database, const QString& sql)
    : sql_(sql), query_(database)
{
    query_.setForwardOnly(true);
    if (!query_.prepare(sql))
        throw DbError(ErrorText(query_.lastError()), sql);
}

SqlStatement& SqlStatement::bind(const QString& name, const QVariant& value)
{
    query_.bindValue(name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name, value);
    return *this;
}

SqlStatement& SqlStatement::bind(int position, const QVariant& value)
{
    query_.bindValue(position, value);
    return *this;
}

SqlStatement& SqlStatement::exec()
{
    query_.finish();
    if (!query_.exec())
        throw DbError(ErrorText(query_.lastError()), sql_);
    return *this;
}

int SqlStatement::columnCount() const { return query_.record().count(); }

QString SqlStatement::columnName(int column) const { return query_.record().fieldName(column); }

int IntValue(const QVariant& value) { return value.isNull() ? 0 : value.toInt(); }

double RealValue(const QVariant& value) { return value.isNull() ? 0.0 : value.toDouble(); }

QString TextValue(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

QVariant NullOf(QMetaType::Type type) { return QVariant(QMetaType(type)); }
