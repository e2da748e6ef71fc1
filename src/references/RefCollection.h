#pragma once
// The collection contract of the reference books and the one mechanism every book uses. A book
// differs from another only in its description (RefBookLayout): its exchange-file section and fields,
// its keys, its database statements and column names; reading, writing, sorting, finding, copying and
// storing are the same code for all nineteen.

#include "references/RefElement.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

class DbConnection;
class SqlStatement;

namespace RefClasses {

// Keeps the voltage list of the database complete: inserts the voltage into "Unom" when missing.
void EnsureUnom(DbConnection& connection, double unom);

// Abstract collection: an ordered list of owned entries and the lines collected while storing.
class TXMLCustomClass {
public:
    virtual ~TXMLCustomClass() = default;

    int Count() const { return int(FList.size()); }
    // The entry at the index, or none when the index is not below Count.
    TBaseElement* Item(int index) const;
    const std::vector<std::unique_ptr<TBaseElement>>& List() const { return FList; }
    const QStringList& ErrList() const { return FErrList; }

    virtual TBaseElement* AddEntry() = 0;          // Add: appends a new entry with the defaults
    void Delete(TBaseElement* value);              // removes and destroys; nothing when not listed
    void Clear();
    virtual void MarkDelete(TBaseElement* value);  // marks a listed entry for deletion
    virtual TBaseElement* Find(const TBaseElement& element) const = 0;
    virtual void ReadXML(const pugi::xml_node& node) = 0;
    virtual void WriteXML(pugi::xml_node& node) = 0;
    virtual void Sort() = 0;
    // Stores the book into the database of `connection`.
    virtual void WriteBD(DbConnection& connection) = 0;
    // Reads the book from the database of `connection`. With rReadFider, `whereSQL` holds
    // comma-separated owner lists; none (nullptr) reads nothing.
    virtual void ReadBD(DbConnection& connection, tReadMetod method, const QStringList* whereSQL) = 0;
    virtual TBaseElement* Copy(const TBaseElement& element, int& newIndex) = 0;
    virtual int NewItemIndex(const TBaseElement& element) const = 0;
    // True when two entries of this book agree on every field, identifiers and flags included.
    virtual bool SameFields(const TBaseElement& a, const TBaseElement& b) const = 0;

    // Shows the collected lines in the error-list window (nothing when there are none).
    void ShowErrors() const;

    // Section and item element names of the exchange file.
    virtual const char* SectionName() const = 0;
    virtual const char* ItemName() const = 0;

protected:
    std::vector<std::unique_ptr<TBaseElement>> FList;
    QStringList FErrList;
};

class TXMLClass : public TXMLCustomClass {
public:
    // True when at least two entries equal the element on the comment key.
    virtual bool FindWithComment(const TBaseElement& element) const = 0;
    // Index of the first entry whose source identifier (OldGUID) is the given one; -1 when none.
    int FindGUID(qint32 guid) const;
};

// A value of an exchange file that its field cannot take (a number that is no number, or out of range).
class RefFormatError : public std::runtime_error {
public:
    explicit RefFormatError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Adds a line unless the list already holds it.
void AddErrorLine(QStringList& list, const QString& line);

// ---------------------------------------------------------------------------------------------------
// The description of one book.

// The element or column "Ident": the entry's identifier, set through the GUID rule.
struct IdentField {
    bool operator==(const IdentField&) const = default;
};

template <class E>
using FieldRef = std::variant<IdentField, qint16 E::*, qint32 E::*, double E::*, QString E::*>;

template <class E>
struct NamedField {
    const char* name; // element or column name
    FieldRef<E> field;
};

template <class E>
struct StoredField {
    FieldRef<E> field;
    bool nullWhenZero = false; // an insignificant value is stored as NULL
};

// Feeder mode: the keys of the owner lists (comma-separated integers; anything else throws DbError) in
// the temporary table "tmpGUIDs" of the connection, in a transaction of their own, for as long as the
// scope lives. The statements of feeder mode take their owners from there: the engine then finds the
// owners' rows through their indexes, however many owners there are. A scope opened inside one for the
// same lists on the same connection uses that one's keys.
class OwnerKeys {
public:
    OwnerKeys(DbConnection& connection, const QStringList& ownerLists);
    ~OwnerKeys();
    OwnerKeys(const OwnerKeys&) = delete;
    OwnerKeys& operator=(const OwnerKeys&) = delete;

private:
    DbConnection& connection_;
    QStringList lists_;
    bool own_ = false;         // this scope filled the table (and ends its transaction)
    OwnerKeys* outer_ = nullptr;
};

// The keys of reference entries that the owners in "tmpGUIDs" name, as one column "K" (a derived table
// of the feeder-mode statements): the conductors or switching devices of the lines and their sections,
// the conductors of the 0.38 kV lines (phase and neutral), the equipment of the nodes.
extern const char* const kOwnersLineConductors;
extern const char* const kOwnersLVLineConductors;
extern const char* const kOwnersNodeEquipment;

// The feeder-mode statement of a book of node equipment: the rows of `table` the owners' nodes name.
QString EquipmentOfNodes(const char* table);

template <class E>
struct RefBookLayout {
    const char* section = "";
    const char* item = "";
    std::vector<NamedField<E>> elements = {};     // exchange-file fields in writing order
    std::vector<FieldRef<E>> searchKey = {};
    std::vector<FieldRef<E>> commentKey = {};     // empty: no comment key
    std::vector<FieldRef<E>> sortKey = {};
    bool zeroUnsavedGuidAfterWrite = false;       // a written GUID of -1 becomes 0 in memory
    FieldRef<E> notCopiedToEntry = IdentField{};  // the field an entry's Copy(target) leaves out

    QString readAll = {};
    std::vector<QString> readFider = {};          // owners in "tmpGUIDs" (OwnerKeys); empty: reads nothing
    std::vector<NamedField<E>> columns = {};      // how a row fills an entry ("Ident" included)

    QString insertSql = {};                       // hands back "Ident"
    QString updateSql = {};                       // parameters: the stored fields, then the identifier
    QString deleteSql = {};
    std::vector<StoredField<E>> stored = {};      // insert parameters in order
    int updateCount = -1;                         // how many of them the update sets (-1: all)
    FieldRef<E> errorValue = IdentField{};        // shown after "-" in the error line (none: no value)
};

// ---------------------------------------------------------------------------------------------------
// Field access shared by the books.

namespace field {

// Reals are the same within max(min(|a|,|b|) * 1e-12, 1e-12).
bool SameRealValue(double a, double b);

template <class E>
int Compare(const E& a, const E& b, const FieldRef<E>& f);

template <class E>
bool IsZero(const E& e, const FieldRef<E>& f)
{
    return std::visit(
        [&](auto member) -> bool {
            if constexpr (std::is_same_v<decltype(member), IdentField>)
                return e.GUID() == 0;
            else if constexpr (std::is_same_v<decltype(member), QString E::*>)
                return (e.*member).trimmed().isEmpty();
            else
                return e.*member == 0;
        },
        f);
}

template <class E>
bool EqualOn(const E& a, const E& b, const std::vector<FieldRef<E>>& key)
{
    for (const auto& f : key)
        if (Compare(a, b, f) != 0)
            return false;
    return true;
}

template <class E>
int CompareOn(const E& a, const E& b, const std::vector<FieldRef<E>>& key)
{
    for (const auto& f : key)
        if (const int c = Compare(a, b, f); c != 0)
            return c;
    return 0;
}

template <class E>
void Assign(E& to, const E& from, const FieldRef<E>& f)
{
    std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), IdentField>)
                to.SetGUID(from.GUID());
            else
                to.*member = from.*member;
        },
        f);
}

} // namespace field

} // namespace RefClasses

// ---------------------------------------------------------------------------------------------------
// Conversions between field values and texts or database values (non-template parts).

namespace RefClasses::field {

// -1, 0 or 1: reals equal within the tolerance, texts by UTF-16 code units.
// Texts of the exchange file: integers in decimal, reals in the general number format with the
// process-wide decimal separator. Parsing failures throw RefFormatError.
QString FormatReal(double value);
qint16 ParseInt16(const QString& text, const char* element);
qint32 ParseInt32(const QString& text, const char* element);
double ParseReal(const QString& text, const char* element);
// Database values: NULL is reported by the caller; a number out of the field's range throws DbError.
qint16 ToInt16(const QVariant& value, const char* column);
qint32 ToInt32(const QVariant& value, const char* column);

template <class E>
int Compare(const E& a, const E& b, const FieldRef<E>& f)
{
    return std::visit(
        [&](auto member) -> int {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, IdentField>) {
                return a.GUID() < b.GUID() ? -1 : (a.GUID() > b.GUID() ? 1 : 0);
            } else if constexpr (std::is_same_v<M, double E::*>) {
                if (SameRealValue(a.*member, b.*member))
                    return 0;
                return a.*member < b.*member ? -1 : 1;
            } else if constexpr (std::is_same_v<M, QString E::*>) {
                const int c = QString::compare(a.*member, b.*member, Qt::CaseSensitive);
                return c < 0 ? -1 : (c > 0 ? 1 : 0);
            } else {
                return a.*member < b.*member ? -1 : (a.*member > b.*member ? 1 : 0);
            }
        },
        f);
}

} // namespace RefClasses::field
