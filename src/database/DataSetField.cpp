/*
 * Converts, compares and formats the values of a TClientDataSet's fields, and gives TField and
 * TParams their behaviour. A field stores no value itself: it reads the slot the data set exposes
 * at its index, and hands writes to the data set's setFieldValue. Text comes out through AsString,
 * Text and DisplayText, the last using FormatNumber with DisplayFormat. TParams is a plain list
 * searched by name without regard to case; ParseSQL rebuilds it from a statement and carries old
 * values over.
 */
#include "database/DataSetField.h"

#include "common/DecimalSeparator.h"
#include "common/ExchangeDate.h"
#include "common/Readable.h"
#include "common/Value.h"
#include "database/ClientDataSet.h"
#include "database/DbError.h"
#include "database/SqlStatement.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Everything but String, DateTime and Boolean counts as numeric, so DisplayFormat applies to
// Integer, SmallInt, Float and Decimal.
bool IsNumber(TFieldType type)
{
    return type != TFieldType::String && type != TFieldType::DateTime && type != TFieldType::Boolean;
}

[[noreturn]] void Unfit(const QVariant& v, const TField& field)
{
    throw DbError(QStringLiteral("Значение %1 не подходит для поля %2").arg(Quoted(v.toString()), Quoted(field.FieldName)));
}


} // namespace

// Rounds to the most fraction digits the format allows, then trims trailing zeros down to the
// count of '0' after the point. Leading zeros are trimmed down to the count of '0' before the
// point, and the integer is padded up to that count.
QString FormatNumber(double value, const QString& format)
{
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    const QString integerPart = dot < 0 ? format : format.left(dot);
    const QString fractionPart = dot < 0 ? QString() : format.mid(dot + 1);
    const int minFraction = int(fractionPart.count(QLatin1Char('0')));
    const int maxFraction = minFraction + int(fractionPart.count(QLatin1Char('#')));
    const int minInteger = int(integerPart.count(QLatin1Char('0')));

    // Example: 1.5 with "0.##" gives digits "1.50", and the fraction "50" trims to "5", so the
    // result is "1.5". 0.5 with "#.0" loses its integer "0" entirely and gives ".5".
    QString digits = QString::number(std::fabs(value), 'f', maxFraction);
    QString integer = digits.section(QLatin1Char('.'), 0, 0);
    QString fraction = digits.section(QLatin1Char('.'), 1);
    while (fraction.size() > minFraction && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    while (integer.size() > minInteger && integer.startsWith(QLatin1Char('0')))
        integer.remove(0, 1);
    while (integer.size() < minInteger)
        integer.prepend(QLatin1Char('0'));
    // The sign is decided on the rounded digits, so -0.001 under "0.00" prints "0.00" without a
    // minus.
    const bool zero = !(integer + fraction).contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString text = (value < 0 && !zero ? QStringLiteral("-") : QString()) + integer;
    if (!fraction.isEmpty())
        text += DecimalSeparator() + fraction;
    return text;
}

// Null in gives null out for every type; each branch either returns a value of the kept type or
// throws through Unfit.
QVariant CoerceFieldValue(const QVariant& v, const TField& field)
{
    if (IsNullValue(v))
        return {};
    const int type = v.typeId();
    bool ok = true;
    switch (field.DataType) {
    case TFieldType::Integer:
    case TFieldType::SmallInt: {
        qlonglong value = 0;
        if (type == QMetaType::Double || type == QMetaType::Float) {
            const double real = v.toDouble();
            // The bound keeps llround within long long. llround rounds halves away from zero, so
            // 2.5 becomes 3. A text such as "4.2" does not parse as an integer and throws.
            ok = std::isfinite(real) && std::fabs(real) < 9.2e18;
            value = ok ? std::llround(real) : 0;
        } else if (type == QMetaType::QString) {
            value = v.toString().trimmed().toLongLong(&ok);
        } else {
            value = v.toLongLong(&ok);
        }
        if (!ok)
            Unfit(v, field);
        // A value that fits is kept as int and a larger one as qlonglong, so 3000000000 stays
        // qlonglong.
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            return int(value);
        return value;
    }
    case TFieldType::Float:
    case TFieldType::Decimal: {
        double value = 0;
        if (type == QMetaType::QString) {
            value = v.toString().trimmed().toDouble(&ok);
            // A text written with a point parses first; only if that fails does TextToFloat get
            // the untrimmed text.
            if (!ok)
                ok = TextToFloat(v.toString(), value);
        } else {
            value = v.toDouble(&ok);
        }
        if (!ok)
            Unfit(v, field);
        return value;
    }
    case TFieldType::String:
        if (type == QMetaType::QDateTime)
            return DateTimeToText(v.toDateTime());
        if (type == QMetaType::Double || type == QMetaType::Float)
            return FloatToText(v.toDouble());
        return v.toString();
    case TFieldType::DateTime: {
        QDateTime value;
        // A time alone is placed on the fixed date 1899-12-30. A text goes through TextToDateTime,
        // and any other type throws.
        if (type == QMetaType::QDateTime)
            value = v.toDateTime();
        else if (type == QMetaType::QDate)
            value = v.toDate().startOfDay();
        else if (type == QMetaType::QTime)
            value = QDateTime(QDate(1899, 12, 30), v.toTime());
        else if (type != QMetaType::QString || !TextToDateTime(v.toString(), value))
            Unfit(v, field);
        return value;
    }
    case TFieldType::Boolean:
        if (type == QMetaType::Bool)
            return v.toBool();
        if (type == QMetaType::QString) {
            const QString text = v.toString().trimmed();
            if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || text == QStringLiteral("1"))
                return true;
            if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0 || text == QStringLiteral("0"))
                return false;
            // Any other text throws here, so a text never reaches the numeric test below.
            Unfit(v, field);
        }
        // A number is true when non-zero: 0.5 gives true.
        if (type == QMetaType::Double || type == QMetaType::Float || v.canConvert<qlonglong>()) {
            const double number = v.toDouble(&ok);
            if (!ok)
                Unfit(v, field);
            return number != 0;
        }
        Unfit(v, field);
    }
    return v;
}

bool SameFieldValue(const QVariant& a, const QVariant& b)
{
    // When either side is a double, both sides go through SameValue, so int 1 equals double 1.0.
    // Other pairs use QVariant equality.
    if (IsNullValue(a) || IsNullValue(b))
        return IsNullValue(a) == IsNullValue(b);
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double)
        return SameValue(a.toDouble(), b.toDouble());
    return a == b;
}

int CompareFieldValues(const QVariant& a, const QVariant& b, TFieldType type)
{
    // Nulls sort first. Strings compare case-sensitively, and every type but String and DateTime
    // is compared as a double, with SameValue deciding ties.
    if (IsNullValue(a) || IsNullValue(b))
        return IsNullValue(a) == IsNullValue(b) ? 0 : (IsNullValue(a) ? -1 : 1);
    switch (type) {
    case TFieldType::String: {
        const int c = a.toString().compare(b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case TFieldType::DateTime:
        return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
    default: {
        const double x = a.toDouble(), y = b.toDouble();
        return SameValue(x, y) ? 0 : (x < y ? -1 : 1);
    }
    }
}
// ---------------------------------------------------------------------------------------------------
// Fields

TField::TField(const QString& fieldName, TFieldType dataType, int size, int precision)
    : FieldName(fieldName), DataType(dataType), Size(size), Precision(precision)
{
}

TField::~TField()
{
    if (dataSet_) {
        // Closes first so the detach happens on a closed data set, the state SetDataSet demands.
        dataSet_->Close();
        dataSet_->detach(this);
    }
}

void TField::SetDataSet(TClientDataSet* dataSet)
{
    // Both data sets are checked with requireClosed before any detach or attach runs.
    if (dataSet == dataSet_)
        return;
    if (dataSet_)
        dataSet_->requireClosed("Отсоединение поля");
    if (dataSet)
        dataSet->requireClosed("Присоединение поля");
    if (dataSet_)
        dataSet_->detach(this);
    if (dataSet)
        dataSet->attach(this);
}

QVariant TField::Value() const
{
    // With no data set or no slot at index_, the value is null.
    const QVariant* slot = dataSet_ ? dataSet_->valueSlot(index_) : nullptr;
    return slot ? *slot : QVariant();
}

bool TField::IsNull() const { return IsNullValue(Value()); }

double TField::AsFloat() const
{
    const QVariant v = Value();
    return IsNullValue(v) ? 0.0 : v.toDouble();
}

int TField::AsInteger() const
{
    const QVariant v = Value();
    if (IsNullValue(v))
        return 0;
    // A double is rounded half away from zero, so 2.5 gives 3.
    return v.typeId() == QMetaType::Double ? int(std::lround(v.toDouble())) : v.toInt();
}

QString TField::AsString() const
{
    const QVariant v = Value();
    if (IsNullValue(v))
        return {};
    switch (DataType) {
    case TFieldType::Float:
    case TFieldType::Decimal:
        return FloatToText(v.toDouble());
    case TFieldType::DateTime:
        return DateTimeToText(v.toDateTime());
    case TFieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    return !IsNullValue(v) && v.toBool();
}

void TField::SetValue(const QVariant& value)
{
    if (!dataSet_)
        throw DbError(QStringLiteral("Поле %1 не принадлежит набору данных").arg(FieldName));
    dataSet_->setFieldValue(*this, value);
}

QString TField::Text() const
{
    if (OnGetText) {
        QString text;
        // The handler gets a non-const field and an empty text. Whatever it leaves is returned,
        // even an empty text.
        OnGetText(const_cast<TField&>(*this), text);
        return text;
    }
    return AsString();
}

QString TField::DisplayText() const
{
    if (OnGetText)
        return Text();
    // A null value falls through to AsString and shows as empty.
    if (IsNumber(DataType) && !DisplayFormat.isEmpty() && !IsNull())
        return FormatNumber(AsFloat(), DisplayFormat);
    return AsString();
}

// ---------------------------------------------------------------------------------------------------
// Parameters

TParam& TParams::Add(const QString& name, const QVariant& value)
{
    // The name is not checked, so a duplicate is shadowed: FindParam returns the first one of that
    // name.
    items_.push_back({name, value, false});
    return items_.back();
}

TParam* TParams::FindParam(const QString& name)
{
    for (TParam& p : items_)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const TParam* TParams::FindParam(const QString& name) const { return const_cast<TParams*>(this)->FindParam(name); }

TParam& TParams::ParamByName(const QString& name)
{
    if (TParam* p = FindParam(name))
        return *p;
    throw DbError(QStringLiteral("Нет параметра %1").arg(name));
}

void TParams::ParseSQL(const QString& sql)
{
    QStringList names;
    PositionalParameters(sql, names);
    // A statement with "?" and no names leaves the list as it is, for the caller to fill by
    // position.
    if (names.isEmpty() && sql.contains(QLatin1Char('?')))
        return; // parameters by position: the caller lists them
    std::vector<TParam> parsed;
    for (const QString& name : names) {
        // Duplicate names are dropped without regard to case, keeping the first spelling.
        if (std::any_of(parsed.begin(), parsed.end(),
                        [&](const TParam& p) { return p.Name.compare(name, Qt::CaseInsensitive) == 0; }))
            continue;
        TParam param{name, {}, false};
        // items_ is replaced only after the loop, so the old list is still searched here. Example:
        // the old list {A=1, B=2} and the text ":b ... :c ... :B" give {b=2, c=null}. Output is
        // reset to false.
        if (const TParam* old = FindParam(name))
            param.Value = old->Value;
        parsed.push_back(param);
    }
    items_ = std::move(parsed);
}
