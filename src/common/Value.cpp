/*
 * Implements the significance test, the tolerant comparison of reals that treats the not-set
 * marker apart, and the mapping of a voltage to its nominal class. That mapping looks the voltage
 * up in a table of upper bounds given in tenths of a kV.
 */
#include "common/Value.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <algorithm>
#include <cmath>

namespace {

// Days since 30.12.1899, the epoch of the date values this system's files and databases carry.
double DayNumber(const QDateTime& value)
{
    // 30.12.1899 itself is day 0, so HasValue treats that date as no value; 31.12.1899 at 6:00
    // gives 1.25.
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return static_cast<double>(epoch.msecsTo(value)) / 86400000.0;
}

} // namespace

bool HasValue(const QString& text)
{
    // Only these three texts count as empty; "0.0" or "00" are significant.
    return !(text.isEmpty() || text == QLatin1String("0") || text == QLatin1String(" "));
}

bool HasValue(const QVariant& value)
{
    if (!value.isValid())
        return false; // no value at all
    // A NULL is tested before the type, so a NULL number or NULL text still counts as significant.
    if (value.isNull())
        return true; // a database NULL is not equal to 0
    switch (value.typeId()) {
    case QMetaType::QString:
        return HasValue(value.toString());
    case QMetaType::QByteArray:
        return HasValue(QString::fromUtf8(value.toByteArray()));
    case QMetaType::QChar:
        return HasValue(QString(value.toChar()));
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() != 0.0;
    case QMetaType::QDateTime:
        return DayNumber(value.toDateTime()) != 0.0;
    case QMetaType::QDate:
        return DayNumber(value.toDate().startOfDay()) != 0.0;
    default:
        break;
    }
    // Integer types and other convertible values are tried as an integer first, then as a real; a
    // value that converts to neither counts as significant.
    bool ok = false;
    const qlonglong integer = value.toLongLong(&ok);
    if (ok)
        return integer != 0;
    const double real = value.toDouble(&ok);
    return !ok || real != 0.0;
}

bool SameValue(double a, double b)
{
    const bool aUnset = IsNotSet(a);
    const bool bUnset = IsNotSet(b);
    if (aUnset || bUnset)
        return aUnset && bUnset;
    // The tolerance is relative to the smaller magnitude but never below 1e-12. For example, 1000
    // and 1000.0000000005 differ by 5e-10, within 1000 * 1e-12 = 1e-9, so they are the same; 0 and
    // 1e-13 are the same too.
    const double tolerance = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return std::fabs(a - b) <= tolerance;
}

namespace {

// The classes of nominal voltage: below `below` tenths of a kV, `voltage`; from the last bound on, 1150.
struct VoltageBound {
    double below;
    double voltage;
};
// The bounds ascend, and a voltage takes the class of the first bound it falls below.
constexpr VoltageBound kVoltageClasses[] = {
    {1, 0},      {3, 0.22},   {5, 0.38},   {10, 0.66},   {40, 3},     {80, 6},
    {145, 10},   {190, 15},   {270, 20},   {310, 27.5},  {500, 35},   {800, 60},
    {1300, 110}, {2000, 150}, {3000, 220}, {4000, 330},  {6500, 500},
};
constexpr double kTopVoltageClass = 1150;

} // namespace

int RoundHalfEven(double value) { return int(std::nearbyint(value)); } // the default rounding mode

double NominalVoltageClass(double U)
{
    // Worked values: 10.5 kV becomes 105 tenths, which is below 145, giving 10. 0.4 kV becomes 4,
    // below 5, giving 0.38. 0.25 kV becomes 2.5, which rounds to 2 under half-to-even, below 3,
    // giving 0.22.
    const double n = std::nearbyint(U * 10);
    for (const VoltageBound& bound : kVoltageClasses)
        if (n < bound.below)
            return bound.voltage;
    return kTopVoltageClass;
}

const std::vector<double>& NominalVoltageClasses()
{
    // Built once, on the first call, from the same table NominalVoltageClass reads, so both always
    // agree; the list ascends because the table's voltages do and 1150 comes last.
    static const std::vector<double> classes = [] {
        std::vector<double> list;
        for (const VoltageBound& bound : kVoltageClasses)
            list.push_back(bound.voltage);
        list.push_back(kTopVoltageClass);
        return list;
    }();
    return classes;
}
