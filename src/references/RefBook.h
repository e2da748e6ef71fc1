#pragma once
// One implementation of the collection contract for every reference book, driven by the book's
// description (RefBookLayout). The books themselves (RefBooks.h) only add what is theirs alone.

#include "references/RefCollection.h"

#include "common/Readable.h"
#include "database/DbConnection.h"
#include "database/DataRefusal.h"
#include "database/DbError.h"
#include "database/DbMessage.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace RefClasses {

// The description of the book whose entries are E (each book defines its own).
template <class E>
const RefBookLayout<E>& LayoutOf();

// An entry's Copy(target): identifier (through the GUID rule), voltage, mark and the data fields,
// except the one the book leaves out. Nothing happens without a target.
template <class E>
void CopyEntry(const E& from, E* target)
{
    if (!target)
        return;
    const RefBookLayout<E>& layout = LayoutOf<E>();
    target->SetGUID(from.GUID());
    target->Unom = from.Unom;
    target->Marka = from.Marka;
    for (const auto& f : layout.elements)
        if (!std::holds_alternative<IdentField>(f.field) && f.field != layout.notCopiedToEntry)
            field::Assign(*target, from, f.field);
}

// The error line of an entry that failed to store: mark, "-" and a value when the book shows one, then
// " (", the rated voltage and " кВ)"; texts cut to a readable length.
template <class E>
QString ErrorLine(const E& e, const RefBookLayout<E>& layout)
{
    QString line = Shortened(e.Marka);
    std::visit(
        [&](auto member) {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, double E::*>)
                line += QLatin1Char('-') + field::FormatReal(e.*member);
            else if constexpr (std::is_same_v<M, QString E::*>)
                line += QLatin1Char('-') + Shortened(e.*member);
            else if constexpr (std::is_same_v<M, qint16 E::*> || std::is_same_v<M, qint32 E::*>)
                line += QLatin1Char('-') + QString::number(e.*member);
        },
        layout.errorValue);
    return line + QStringLiteral(" (") + e.UnomText() + QStringLiteral(" кВ)");
}

template <class E>
QVariant StoredValue(const E& e, const StoredField<E>& stored)
{
    if (stored.nullWhenZero && field::IsZero(e, stored.field))
        return QVariant(QMetaType(QMetaType::Int));
    return std::visit(
        [&](auto member) -> QVariant {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, IdentField>)
                return e.GUID();
            else if constexpr (std::is_same_v<M, qint16 E::*>)
                return int(e.*member);
            else
                return e.*member;
        },
        stored.field);
}

// Hooks of a book's storing: `before` runs when the entry is to be written (before Edited is cleared),
// `after` once it has been inserted or updated.
template <class E>
struct StoreHooks {
    std::function<void(E&)> before;
    std::function<void(E&)> after;
};

// The line of an entry the database refused: the entry's error line, then why (the field, the table and
// the value, as DbMessage tells it).
template <class E>
QString RefusedLine(const E& e, const RefBookLayout<E>& layout, const std::exception& error)
{
    return ErrorLine(e, layout) + QStringLiteral(": ") + ReadableMessage(error);
}

// Stores one entry: deletes it when marked, inserts it (taking the identifier the insert hands back)
// or updates it when edited; a refusal of the entry's values adds the entry's refused line and is not
// raised; any other database error (a lock conflict, a lost connection) is.
template <class E>
void StoreEntryWith(DbConnection& c, E& e, const RefBookLayout<E>& layout, QStringList& errList,
                    const StoreHooks<E>& hooks = {})
{
    try {
        if (e.Deleted) {
            c.execute(layout.deleteSql, {e.GUID()});
            return;
        }
        if (!e.Edited)
            return;
        if (hooks.before)
            hooks.before(e);
        e.Edited = false;
        const bool insert = e.GUID() == -1;
        SqlStatement& s = c.statement(insert ? layout.insertSql : layout.updateSql);
        const size_t count = insert || layout.updateCount < 0 ? layout.stored.size() : size_t(layout.updateCount);
        for (size_t i = 0; i < count; ++i)
            s.bind(int(i), StoredValue(e, layout.stored[i]));
        if (!insert)
            s.bind(int(count), e.GUID());
        s.exec();
        if (insert) {
            if (!s.next())
                throw DbError(QStringLiteral("Вставка не вернула идентификатор"), s.sql());
            e.SetGUID(IntValue(s.value(0)));
        }
        if (hooks.after)
            hooks.after(e);
    } catch (const DbError& error) {
        if (!error.engine().empty() && !IsDataRefusal(error))
            throw;
        AddErrorLine(errList, RefusedLine(e, layout, error));
    } catch (const std::exception& error) {
        AddErrorLine(errList, RefusedLine(e, layout, error));
    }
}

template <class E, class Base>
class RefBook : public Base {
public:
    explicit RefBook(const RefBookLayout<E>& layout) : layout_(layout) {}

    const RefBookLayout<E>& Layout() const { return layout_; }

    E* Add()
    {
        auto entry = std::make_unique<E>();
        E* raw = entry.get();
        this->FList.push_back(std::move(entry));
        return raw;
    }
    TBaseElement* AddEntry() override { return Add(); }
    E* At(int index) const { return static_cast<E*>(this->Item(index)); }

    const char* SectionName() const override { return layout_.section; }
    const char* ItemName() const override { return layout_.item; }

    TBaseElement* Find(const TBaseElement& element) const override
    {
        const E& key = static_cast<const E&>(element);
        for (const auto& entry : this->FList)
            if (field::EqualOn(static_cast<const E&>(*entry), key, layout_.searchKey))
                return entry.get();
        return nullptr;
    }

    bool SameFields(const TBaseElement& a, const TBaseElement& b) const override
    {
        const E& x = static_cast<const E&>(a);
        const E& y = static_cast<const E&>(b);
        if (x.GUID() != y.GUID() || x.OldGUID() != y.OldGUID() || x.Deleted != y.Deleted || x.Edited != y.Edited)
            return false;
        for (const auto& f : layout_.elements)
            if (field::Compare(x, y, f.field) != 0)
                return false;
        return true;
    }

    int NewItemIndex(const TBaseElement& element) const override
    {
        const int count = this->Count();
        if (count < 2)
            return count - 1;
        const E& key = static_cast<const E&>(element);
        for (int i = 0; i <= count - 2; ++i)
            if (field::CompareOn(*At(i), key, layout_.sortKey) > 0)
                return i;
        return count - 1;
    }

    // Stable selection sort: the smallest remaining entry (the first of equals) moves to each position.
    void Sort() override
    {
        auto& list = this->FList;
        for (size_t p = 0; p + 1 < list.size(); ++p) {
            size_t candidate = p;
            for (size_t q = p + 1; q < list.size(); ++q)
                if (field::CompareOn(static_cast<const E&>(*list[q]), static_cast<const E&>(*list[candidate]),
                                     layout_.sortKey) < 0)
                    candidate = q;
            if (candidate != p) {
                auto moved = std::move(list[candidate]);
                list.erase(list.begin() + std::ptrdiff_t(candidate));
                list.insert(list.begin() + std::ptrdiff_t(p), std::move(moved));
            }
        }
    }

    TBaseElement* Copy(const TBaseElement& element, int& newIndex) override
    {
        const E& from = static_cast<const E&>(element);
        Add();
        newIndex = NewItemIndex(from);
        auto moved = std::move(this->FList.back());
        this->FList.pop_back();
        this->FList.insert(this->FList.begin() + newIndex, std::move(moved));
        E* copy = At(newIndex);
        copy->SetGUID(-1);
        copy->Edited = true;
        copy->Unom = from.Unom;
        copy->Marka = from.Marka;
        for (const auto& f : layout_.elements)
            if (!std::holds_alternative<IdentField>(f.field))
                field::Assign(*copy, from, f.field);
        return copy;
    }

    // Every item element at any depth below `node`, in document order. The walk keeps its place in the
    // document itself, not on the stack: however deep a file nests its elements, it is read.
    void ReadXML(const pugi::xml_node& node) override
    {
        const size_t before = this->FList.size();
        for (pugi::xml_node n = node; n;) {
            if (n.type() == pugi::node_element) {
                if (std::strcmp(n.name(), layout_.item) == 0)
                    ReadEntry(n);
                if (const pugi::xml_node child = n.first_child()) {
                    n = child;
                    continue;
                }
            }
            while (n != node && !n.next_sibling())
                n = n.parent();
            if (n == node)
                break;
            n = n.next_sibling();
        }
        DropRepeatedEntries(before);
    }

    // An entry the file lists twice (a conductor used by lines of both voltages is) is one entry; two
    // different entries under one key make the file ambiguous, and it is refused.
    void DropRepeatedEntries(size_t from)
    {
        auto& list = this->FList;
        std::unordered_map<qint32, size_t> byKey;
        for (size_t i = 0; i < list.size();) {
            const qint32 key = list[i]->GUID();
            const auto [at, added] = byKey.emplace(key, i);
            if (added || i < from || key == 0) {
                ++i;
                continue;
            }
            if (!SameFields(*list[at->second], *list[i]))
                throw RefFormatError(QStringLiteral("В файле обмена разные записи справочника %1 с одним ключом %2")
                                         .arg(QString::fromUtf8(layout_.section))
                                         .arg(key));
            list.erase(list.begin() + std::ptrdiff_t(i));
        }
    }

    void WriteXML(pugi::xml_node& node) override
    {
        pugi::xml_node section = node.append_child(layout_.section);
        auto& list = this->FList;
        for (size_t i = 0; i < list.size();) {
            E& e = static_cast<E&>(*list[i]);
            if (e.Deleted) {
                list.erase(list.begin() + std::ptrdiff_t(i));
                continue;
            }
            pugi::xml_node item = section.append_child(layout_.item);
            for (const auto& f : layout_.elements) {
                if (field::IsZero(e, f.field))
                    continue;
                const QByteArray text = TextOf(e, f.field).toUtf8();
                item.append_child(f.name).text().set(text.constData());
            }
            if (layout_.zeroUnsavedGuidAfterWrite && e.GUID() == -1)
                e.ReplaceGUID(0);
            ++i;
        }
    }

    void ReadBD(DbConnection& connection, tReadMetod method, const QStringList* whereSQL) override
    {
        const size_t before = this->FList.size();
        if (method == rReadAll) {
            ReadRows(connection, layout_.readAll);
        } else if (whereSQL && !whereSQL->isEmpty() && !layout_.readFider.empty()) {
            const OwnerKeys owners(connection, *whereSQL);
            for (const QString& statement : layout_.readFider)
                ReadRows(connection, statement);
        }
        // The statements of the feeders' entries read an entry once for each kind of line using it.
        DropRepeatedEntries(before);
        Sort();
    }

    void WriteBD(DbConnection& connection) override
    {
        this->FErrList.clear();
        auto& list = this->FList;
        for (size_t i = 0; i < list.size();) {
            E& e = static_cast<E&>(*list[i]);
            const bool deleted = e.Deleted;
            StoreEntry(connection, e, this->FErrList);
            if (deleted)
                list.erase(list.begin() + std::ptrdiff_t(i));
            else
                ++i;
        }
        this->ShowErrors();
    }

protected:
    // How one entry is stored; the books whose entries store themselves (SaveBD) override it.
    virtual void StoreEntry(DbConnection& connection, E& entry, QStringList& errList)
    {
        StoreEntryWith(connection, entry, layout_, errList);
        entry.Deleted = false;
    }

    // Runs after a database row has filled an entry.
    virtual void AfterRead(DbConnection&, E&) {}

private:
    // A new entry from an item element: each child with a value sets the field of its name.
    void ReadEntry(const pugi::xml_node& item)
    {
        E* entry = Add();
        for (const pugi::xml_node& child : item.children()) {
            const char* text = child.text().get();
            if (!text || !*text)
                continue;
            for (const auto& f : layout_.elements) {
                if (std::strcmp(child.name(), f.name) == 0) {
                    SetFromText(*entry, f, QString::fromUtf8(text));
                    break;
                }
            }
        }
    }

    static QString TextOf(const E& e, const FieldRef<E>& f)
    {
        return std::visit(
            [&](auto member) -> QString {
                using M = decltype(member);
                if constexpr (std::is_same_v<M, IdentField>)
                    return QString::number(e.GUID());
                else if constexpr (std::is_same_v<M, double E::*>)
                    return field::FormatReal(e.*member);
                else if constexpr (std::is_same_v<M, QString E::*>)
                    return e.*member;
                else
                    return QString::number(e.*member);
            },
            f);
    }

    static void SetFromText(E& e, const NamedField<E>& f, const QString& text)
    {
        std::visit(
            [&](auto member) {
                using M = decltype(member);
                if constexpr (std::is_same_v<M, IdentField>)
                    e.SetGUID(field::ParseInt32(text, f.name));
                else if constexpr (std::is_same_v<M, qint16 E::*>)
                    e.*member = field::ParseInt16(text, f.name);
                else if constexpr (std::is_same_v<M, qint32 E::*>)
                    e.*member = field::ParseInt32(text, f.name);
                else if constexpr (std::is_same_v<M, double E::*>)
                    e.*member = field::ParseReal(text, f.name);
                else
                    e.*member = text;
            },
            f.field);
    }

    static void SetFromColumn(E& e, const NamedField<E>& f, const QVariant& value)
    {
        if (value.isNull())
            return; // an optional column left empty keeps the field's default
        std::visit(
            [&](auto member) {
                using M = decltype(member);
                if constexpr (std::is_same_v<M, IdentField>)
                    e.SetGUID(field::ToInt32(value, f.name));
                else if constexpr (std::is_same_v<M, qint16 E::*>)
                    e.*member = field::ToInt16(value, f.name);
                else if constexpr (std::is_same_v<M, qint32 E::*>)
                    e.*member = field::ToInt32(value, f.name);
                else if constexpr (std::is_same_v<M, double E::*>)
                    e.*member = value.toDouble();
                else
                    e.*member = value.toString();
            },
            f.field);
    }

    void ReadRows(DbConnection& connection, const QString& sql)
    {
        SqlStatement& s = connection.statement(sql);
        s.exec();
        std::vector<int> columns;
        for (const auto& f : layout_.columns) {
            int index = -1;
            for (int i = 0; i < s.columnCount() && index < 0; ++i)
                if (s.columnName(i) == QLatin1String(f.name))
                    index = i;
            if (index < 0)
                throw DbError(QStringLiteral("Нет столбца %1").arg(QLatin1String(f.name)), sql);
            columns.push_back(index);
        }
        while (s.next()) {
            E* entry = Add();
            for (size_t i = 0; i < columns.size(); ++i)
                SetFromColumn(*entry, layout_.columns[i], s.value(columns[i]));
            AfterRead(connection, *entry);
        }
    }

    const RefBookLayout<E>& layout_;
};

// A book of the class with the comment key.
template <class E>
class RefBookWithComment : public RefBook<E, TXMLClass> {
public:
    using RefBook<E, TXMLClass>::RefBook;

    bool FindWithComment(const TBaseElement& element) const override
    {
        const auto& key = this->Layout().commentKey;
        if (key.empty())
            return false;
        const E& e = static_cast<const E&>(element);
        int found = 0;
        for (const auto& entry : this->List())
            if (field::EqualOn(static_cast<const E&>(*entry), e, key) && ++found == 2)
                return true;
        return false;
    }
};

} // namespace RefClasses
