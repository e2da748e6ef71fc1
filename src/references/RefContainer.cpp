#include "references/RefContainer.h"

#include "database/DbError.h"
#include "database/DbMessage.h"

#include <optional>

namespace RefClasses {

TReference::TReference()
    : books_{&FProvods,       &FTransforms,          &FTransforms3,
             &FTransformsSS,  &FTransformsA,         &FBusbars,
             &FShuntReactors, &FSyncCondensers,      &FCapacitorBanks,
             &FTiristorCondensers, &FSyncMotors,     &FAsyncMotors,
             &FValveArresters, &FExcessVoltageSuppressors, &FCurrentLimitReactorsRefs,
             &FSwitchGRs,     &FMetersRefs,          &FTransformsIRefs,
             &FTransformsVRefs}
{
}

void TReference::Clear()
{
    for (TXMLCustomClass* book : books_)
        book->Clear();
}

void TReference::CreateXML(pugi::xml_node& node)
{
    for (TXMLCustomClass* book : books_)
        if (book->Count() > 0)
            book->WriteXML(node);
}

void TReference::ReadXML(const pugi::xml_node& node)
{
    for (TXMLCustomClass* book : books_)
        book->ReadXML(node);
}

void TReference::SaveBD(DbConnection& connection)
{
    for (TXMLCustomClass* book : books_)
        book->WriteBD(connection);
}

void TReference::OpenBD(DbConnection& connection, tReadMetod method, const QStringList* whereSQL)
{
    // The owners' keys go into the database once for all books. Without them every book of the feeders
    // would come out empty and the file would lack the entries its feeders use: that is an error, not a
    // book the database lacks.
    std::optional<OwnerKeys> owners;
    if (method == rReadFider && whereSQL && !whereSQL->isEmpty()) {
        try {
            owners.emplace(connection, *whereSQL);
        } catch (const std::exception& error) {
            throw DbError(QStringLiteral("Справочники оборудования фидеров не прочитаны: ключи фидеров не "
                                         "записаны во временную таблицу \"tmpGUIDs\" (%1)")
                              .arg(ReadableMessage(error)));
        }
    }
    for (TXMLCustomClass* book : std::initializer_list<TXMLCustomClass*>{
             &FProvods, &FTransforms, &FTransforms3, &FTransformsSS, &FTransformsA, &FCurrentLimitReactorsRefs,
             &FSwitchGRs}) {
        try {
            book->ReadBD(connection, method, whereSQL);
        } catch (const std::exception&) {
            // A book the database cannot give (a missing table, say) stays as far as it was read.
        }
    }
}

void TReference::Sort()
{
    for (TXMLCustomClass* book : books_)
        book->Sort();
}

} // namespace RefClasses
