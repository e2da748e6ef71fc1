/*
 * The shared, non-template code of the reference books: keeping the voltage list complete, the
 * abstract collection's list operations, de-duplicated error lines, the feeder-mode owner-key
 * scope, and number conversions between field values and exchange-file texts or database values.
 * OwnerKeys turns the owner lists into sorted distinct keys and writes them into "tmpGUIDs" inside
 * a transaction. It registers itself as the innermost scope, so a nested scope on the same
 * connection with equal lists reuses those rows. Its destructor restores the outer scope and rolls
 * back only when it filled the table. Text conversions throw RefFormatError; database conversions
 * throw DbError.
 */
#include "references/RefBook.h"

#include "common/DecimalSeparator.h"
#include "common/Readable.h"
#include "common/UserInteraction.h"
#include "common/Value.h"
#include "database/DataModules.h" // CreateKeyTableIfMissing

#include <QRegularExpression>

#include <algorithm>

#include <cmath>
#include <limits>

namespace RefClasses {

QString TBaseElement::UnomText() const { return field::FormatReal(Unom); }

void EnsureUnom(DbConnection& c, double unom)
{
    SqlStatement& count = c.execute(QStringLiteral("select count(*) from \"Unom\" where \"Unom\"=:Unom"), {unom});
    // A missing count row is treated as zero, so the voltage is then inserted; the count statement
    // is finished before the insert runs.
    const int found = count.next() ? IntValue(count.value(0)) : 0;
    count.finish();
    if (found == 0)
        c.execute(QStringLiteral(" INSERT INTO \"Unom\" (\"Unom\") VALUES (:Unom)"), {unom});
}

TBaseElement* TXMLCustomClass::Item(int index) const
{
    // A negative or past-the-end index yields nullptr rather than throwing.
    return index >= 0 && index < Count() ? FList[size_t(index)].get() : nullptr;
}

void TXMLCustomClass::Delete(TBaseElement* value)
{
    // Only the first entry holding this pointer is removed; erasing its unique_ptr destroys it.
    const auto found = std::find_if(FList.begin(), FList.end(), [&](const auto& e) { return e.get() == value; });
    if (found != FList.end())
        FList.erase(found);
}

void TXMLCustomClass::Clear() { FList.clear(); }

void TXMLCustomClass::MarkDelete(TBaseElement* value)
{
    // The entry stays in the list; only its Deleted flag is set, and a second call changes
    // nothing.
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

// Each constant is a derived table of keys joined to the owners in "tmpGUIDs"; the unions also add
// section conductors from "DoubleLines" and the neutral conductors of "LVLines".
const char* const kOwnersLineConductors =
    "(select ln.\"Provod\" as K from \"tmpGUIDs\" g inner join \"Lines\" ln on ln.\"OwnerGUID\"=g.ID "
    "union select dln.\"Provod\" from \"tmpGUIDs\" g inner join \"Lines\" ln on ln.\"OwnerGUID\"=g.ID "
    "inner join \"DoubleLines\" dln on dln.\"GUID\"=ln.\"GUID\")";
const char* const kOwnersLVLineConductors =
    "(select ln.\"ProvodPhase\" as K from \"tmpGUIDs\" g inner join \"LVLines\" ln on ln.\"OwnerGUID\"=g.ID "
    "union select ln.\"ProvodNull\" from \"tmpGUIDs\" g inner join \"LVLines\" ln on ln.\"OwnerGUID\"=g.ID)";
const char* const kOwnersNodeEquipment =
    "(select distinct nod.\"Transf\" as K from \"tmpGUIDs\" g inner join \"Nodes\" nod on nod.\"OwnerGUID\"=g.ID)";

QString EquipmentOfNodes(const char* table)
{
    return QStringLiteral("select distinct tr.* from %1 u inner join \"%2\" tr on tr.\"Ident\"=u.K")
        .arg(QLatin1String(kOwnersNodeEquipment), QLatin1String(table));
}

namespace {

// The keys of the owner lists, each once, in ascending order.
std::vector<qint32> OwnerKeysOf(const QStringList& ownerLists)
{
    // The whole list must be comma-separated integers with optional spaces: " 3, -1,3" passes,
    // "3,,4" fails.
    static const QRegularExpression integers(QStringLiteral(R"(^\s*-?\d+(\s*,\s*-?\d+)*\s*$)"));
    std::vector<qint32> keys;
    for (const QString& list : ownerLists) {
        if (!integers.match(list).hasMatch())
            throw DbError(QStringLiteral("Недопустимый список владельцев: %1").arg(list.left(40)));
        for (const QStringView key : QStringView(list).split(QLatin1Char(','))) {
            bool ok = false;
            const int value = key.trimmed().toInt(&ok);
            // Digits beyond the int range pass the pattern, for example "99999999999", so toInt's
            // failure is checked as well.
            if (!ok)
                throw DbError(QStringLiteral("Недопустимый список владельцев: %1").arg(list.left(40)));
            keys.push_back(value);
        }
    }
    // Sorting and de-duplicating: the lists "5,3" and "3" give {3, 5}.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

OwnerKeys*& InnermostOwnerKeys()
{
    // The head of the stack of open scopes, shared by every OwnerKeys.
    static OwnerKeys* innermost = nullptr;
    return innermost;
}

} // namespace

OwnerKeys::OwnerKeys(DbConnection& connection, const QStringList& ownerLists)
    : connection_(connection), lists_(ownerLists), outer_(InnermostOwnerKeys())
{
    // Equal lists (order included) on the same connection reuse the outer rows; own_ stays false,
    // so the destructor rolls nothing back.
    if (outer_ && &outer_->connection_ == &connection_ && outer_->lists_ == lists_) {
        InnermostOwnerKeys() = this;
        return;
    }
    const std::vector<qint32> keys = OwnerKeysOf(ownerLists);
    DbConnection& c = connection_;
    CreateKeyTableIfMissing(c);
    // The rows live only in this transaction; the destructor's rollback removes them.
    c.startTransaction();
    try {
        // Ten keys a statement: far fewer calls than one a key.
        constexpr size_t kPerInsert = 10;
        static const QString insertTen = [] {
            QStringList rows;
            for (size_t i = 0; i < kPerInsert; ++i)
                rows << QStringLiteral("select cast(? as integer) from rdb$database");
            return QStringLiteral("insert into \"tmpGUIDs\" (ID) ") + rows.join(QStringLiteral(" union all "));
        }();
        const QString insertOne = QStringLiteral("insert into \"tmpGUIDs\" (ID) values (?)");
        size_t i = 0;
        // For example, 23 keys give two ten-key inserts (keys 0 to 19), then three single inserts.
        for (; i + kPerInsert <= keys.size(); i += kPerInsert)
            c.execute(insertTen, std::vector<QVariant>(keys.begin() + std::ptrdiff_t(i),
                                                       keys.begin() + std::ptrdiff_t(i + kPerInsert)));
        for (; i < keys.size(); ++i)
            c.execute(insertOne, {keys[i]});
    } catch (...) {
        // The constructor does not finish, so the destructor never runs; the transaction must be
        // ended here, and the scope stays unregistered.
        c.rollback();
        throw;
    }
    own_ = true;
    InnermostOwnerKeys() = this;
}

OwnerKeys::~OwnerKeys()
{
    // Restored before the own_ check, so reusing scopes also unwind the stack.
    InnermostOwnerKeys() = outer_;
    if (!own_)
        return;
    try {
        connection_.rollback(); // the rows go with the transaction; nothing else was changed
    } catch (...) {
        // A connection that is gone took the transaction with it.
    }
}

namespace field {

bool SameRealValue(double a, double b) { return SameValue(a, b); }

QString FormatReal(double value) { return FloatToText(value); }

namespace {

[[noreturn]] void BadNumber(const QString& text, const char* element)
{
    throw RefFormatError(QStringLiteral("Неверное число %1 в элементе %2").arg(Quoted(text), QLatin1String(element)));
}

qint64 ParseInteger(const QString& text, const char* element, qint64 minimum, qint64 maximum)
{
    bool ok = false;
    // Surrounding spaces are allowed; empty text fails toLongLong and is rejected.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < minimum || value > maximum)
        BadNumber(text, element);
    return value;
}

qint64 IntegerFromColumn(const QVariant& value, const char* column, qint64 minimum, qint64 maximum)
{
    bool ok = false;
    const double real = value.toDouble(&ok);
    // Database numbers may arrive as reals and are rounded to the nearest integer. The range check
    // comes after rounding: for qint16, 32767.6 becomes 32768 and is rejected.
    const qint64 integer = ok ? qint64(std::llround(real)) : 0;
    if (!ok || integer < minimum || integer > maximum)
        throw DbError(QStringLiteral("Значение %1 столбца %2 вне допустимого диапазона")
                          .arg(value.toString(), QLatin1String(column)));
    return integer;
}

} // namespace

qint16 ParseInt16(const QString& text, const char* element)
{
    // The narrowing cast cannot overflow, because ParseInteger has already checked the qint16
    // range.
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
