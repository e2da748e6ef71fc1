/*
 * Keeps the identifier map as a plain vector of key pairs, searched from the front, and moves it
 * to and from XML. ReadXML and WriteXML handle a single "MOXConnection" element. SaveNodeLinks and
 * LoadNodeLinks wrap those in a whole exchange document, and WriteExXML and ReadExXML put a file
 * dialog in front of them, so only the map goes to that file, not the rest of the container.
 */
#include "exchange/GUIDEx.h"

#include "exchange/AllFiders.h"
#include "exchange/ExchangeFile.h"
#include "exchange/ExchangeValues.h"
#include "exchange/FiderLoading.h"
#include "exchange/FileWriter.h"

const TGUIDRec* TGUIDEx::Item(int index) const
{
    return index >= 0 && index < Count() ? &FList[size_t(index)] : nullptr;
}

const TGUIDRec& TGUIDEx::AddItem(qint32 moxGuid, qint32 outGuid)
{
    FList.push_back({moxGuid, outGuid});
    // The returned reference lasts only until the next AddItem, since push_back may move the
    // vector's storage.
    return FList.back();
}

qint32 TGUIDEx::FindOut(qint32 moxGuid) const
{
    for (const TGUIDRec& r : FList)
        if (r.MOXGUID == moxGuid)
            return r.OutGUID;
    // 0 doubles as the not-found answer, so a pair stored with OutGUID 0 reads the same as no pair
    // at all.
    return 0;
}

qint32 TGUIDEx::FindMOX(qint32 outGuid) const
{
    for (const TGUIDRec& r : FList)
        if (r.OutGUID == outGuid)
            return r.MOXGUID;
    return 0;
}

void TGUIDEx::ReadXML(const pugi::xml_node& connection)
{
    exchange::Values values;
    for (const pugi::xml_node& item : connection.children("MOXCon_Item")) {
        const pugi::xml_node mox = item.child("MOXGUID");
        const pugi::xml_node out = item.child("OUTGUID");
        // A missing key child still adds a pair, with 0 in its place, so the map gets one pair per
        // item.
        AddItem(mox ? values.Value<qint32>(mox) : 0, out ? values.Value<qint32>(out) : 0);
    }
}

void TGUIDEx::WriteXML(pugi::xml_node& parent) const
{
    pugi::xml_node connection = parent.append_child("MOXConnection");
    for (const TGUIDRec& r : FList) {
        pugi::xml_node item = connection.append_child("MOXCon_Item");
        item.append_child("MOXGUID").text().set(r.MOXGUID);
        item.append_child("OUTGUID").text().set(r.OutGUID);
    }
}

void SaveNodeLinks(const TGUIDEx& map, const QString& file)
{
    pugi::xml_document document;
    pugi::xml_node root = NewExchangeDocument(document);
    map.WriteXML(root);
    SaveExchangeDocument(document, file);
}

void LoadNodeLinks(TGUIDEx& map, const QString& file)
{
    pugi::xml_document document;
    const pugi::xml_node root = LoadExchangeDocument(document, file);
    for (const pugi::xml_node& connection : root.children("MOXConnection")) {
        map.Clear();
        map.ReadXML(connection);
    }
}

bool WriteExXML(TALLFiders& all)
{
    QString file;
    if (!ChooseSaveFile(file, QStringLiteral("XML|*.xml"), QStringLiteral("XML")))
        return false;
    SaveNodeLinks(all.GUIDEx, file);
    return true;
}

bool ReadExXML(TALLFiders& all)
{
    QString path;
    if (!GetFile(path, QStringLiteral("XML|*.xml"), QStringLiteral("XML")))
        return false;
    LoadNodeLinks(all.GUIDEx, path);
    return true;
}
