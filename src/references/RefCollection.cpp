#include "references/RefBook.h"

#include "common/DecimalSeparator.h"
#include "common/UserInteraction.h"
#include "common/Value.h"
#include "database/DataModules.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace RefClasses {

QString TBaseElement::UnomText() const { return field::FormatReal(Unom); }

DbConnection& RefConnection() { return RefData().SQLConnection; }

void EnsureUnom(double unom)
{
    DbConnection& c = RefConnection();
    SqlStatement& count = c.execute(QStringLiteral("select count(*) from \"Unom\" where \"Unom\"=:Unom"), {unom});
    const int found = count.next() ? IntValue(count.value(0)) : 0;
    count.finish();
    if (found == 0)
        c.execute(QStringLiteral(" INSERT INTO \"Unom\" (\"Unom\") VALUES (:Unom)"), {unom});
}

TBaseElement* TXMLCustomClass::Item(int index) const
{
    return index >= 0 && index < Count() ? FList[size_t(index)].get() : nullptr;
}

void TXMLCustomClass::Delete(TBaseElement* value)
{
    const auto found = std::find_if(FList.begin(), FList.end(), [&](const auto& e) { return e.get() == value; });
    if (found != FList.end())
        FList.erase(found);
}

void TXMLCustomClass::Clear() { FList.clear(); }

void TXMLCustomClass::MarkDelete(TBaseElement* value)
{
    for (const auto& e : FList)
        if (e.get() == value && !e->Deleted)
            e->Deleted = true;
}

void TXMLCustomClass::ShowErrors() const
{
    if (!FErrList.isEmpty())
        Interaction().showErrorList(FErrList, QStringLiteral("Ошибки при сохранении"));
}

int TXMLClass::FindGUID(qint32 guid) const
{
    for (int i = 0; i < Count(); ++i)
        if (FList[size_t(i)]->OldGUID() == guid)
            return i;
    return -1;
}

void AddErrorLine(QStringList& list, const QString& line)
{
    if (!list.contains(line))
        list << line;
}

void CheckOwnerList(const QString& list)
{
    static const QRegularExpression integers(QStringLiteral(R"(^\s*-?\d+(\s*,\s*-?\d+)*\s*$)"));
    if (!integers.match(list).hasMatch())
        throw DbError(QStringLiteral("Недопустимый список владельцев: %1").arg(list.left(40)));
}

QString FiderStatementText(const FiderStatement& statement, const QStringList& ownerLists)
{
    for (const QString& list : ownerLists)
        CheckOwnerList(list);
    QString text = QString::fromUtf8(statement.sql);
    text.replace(QLatin1String("%S"), ownerLists.front());
    for (qsizetype i = 1; i < ownerLists.size(); ++i)
        text += QString::fromUtf8(statement.orClause) + ownerLists[i] + QLatin1Char(')');
    return text + QString::fromUtf8(statement.closing);
}

namespace field {

bool SameRealValue(double a, double b) { return SameValue(a, b); }

QString FormatReal(double value) { return FloatToText(value); }

namespace {

[[noreturn]] void BadNumber(const QString& text, const char* element)
{
    throw RefFormatError(QStringLiteral("Неверное число %1 в элементе %2").arg(QuotedValue(text), QLatin1String(element)));
}

qint64 ParseInteger(const QString& text, const char* element, qint64 minimum, qint64 maximum)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < minimum || value > maximum)
        BadNumber(text, element);
    return value;
}

qint64 IntegerFromColumn(const QVariant& value, const char* column, qint64 minimum, qint64 maximum)
{
    bool ok = false;
    const double real = value.toDouble(&ok);
    const qint64 integer = ok ? qint64(std::llround(real)) : 0;
    if (!ok || integer < minimum || integer > maximum)
        throw DbError(QStringLiteral("Значение %1 столбца %2 вне допустимого диапазона")
                          .arg(value.toString(), QLatin1String(column)));
    return integer;
}

} // namespace

qint16 ParseInt16(const QString& text, const char* element)
{
    return qint16(ParseInteger(text, element, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

qint32 ParseInt32(const QString& text, const char* element)
{
    return qint32(ParseInteger(text, element, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

double ParseReal(const QString& text, const char* element)
{
    double value = 0;
    if (!TextToFloat(text, value))
        BadNumber(text, element);
    return value;
}

qint16 ToInt16(const QVariant& value, const char* column)
{
    return qint16(IntegerFromColumn(value, column, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

qint32 ToInt32(const QVariant& value, const char* column)
{
    return qint32(IntegerFromColumn(value, column, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

} // namespace field

} // namespace RefClasses
