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

SqlStatement::SqlStatement(const QSqlDatabase& database, const QString& sql, const int* transactionEpoch)
    : sql_(sql), query_(database), transactionEpoch_(transactionEpoch)
{
    query_.setForwardOnly(true);
    prepare();
}

void SqlStatement::prepare()
{
    if (!query_.prepare(sql_))
        throw DbError(ErrorText(query_.lastError()), sql_);
    preparedEpoch_ = transactionEpoch_ ? *transactionEpoch_ : 0;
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
    if (transactionEpoch_ && *transactionEpoch_ != preparedEpoch_) {
        // Preparing again drops the bound values: keep them for this execution.
        const QVariantList values = query_.boundValues();
        prepare();
        for (int i = 0; i < values.size(); ++i)
            query_.bindValue(i, values[i]);
    }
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
