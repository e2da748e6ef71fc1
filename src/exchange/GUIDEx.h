#pragma once
// The identifier map of an import: which key each feeder, node, 0.38 kV line and 0.38 kV node of an
// exchange file got in the target database. It can be kept in a node-links file of its own and read
// again, so that a later import from the same source places its feeders on those the first created.

#include <pugixml.hpp>

#include <QtGlobal>

#include <vector>

class TGUIDRec {
public:
    qint32 MOXGUID = 0; // key in the target database
    qint32 OutGUID = 0; // key in the exchange file
};

class TGUIDEx {
public:
    int Count() const { return int(FList.size()); }
    const TGUIDRec* Item(int index) const;
    // Appends a pair (keys may repeat).
    const TGUIDRec& AddItem(qint32 moxGuid, qint32 outGuid);
    void Clear() { FList.clear(); }
    // The exchange-file key of the first pair with that target key; 0 when there is none.
    qint32 FindOut(qint32 moxGuid) const;
    // The target key of the first pair with that exchange-file key; 0 when there is none.
    qint32 FindMOX(qint32 outGuid) const;

    // Appends every "MOXCon_Item" of a "MOXConnection" element (a missing key reads 0; a key that is no
    // integer throws, leaving the pairs read so far).
    void ReadXML(const pugi::xml_node& connection);
    // Appends a "MOXConnection" element with one "MOXCon_Item" per pair.
    void WriteXML(pugi::xml_node& parent) const;

private:
    std::vector<TGUIDRec> FList;
};

class TALLFiders;
class QString;

// Writes the map to a node-links file (replacing it atomically).
void SaveNodeLinks(const TGUIDEx& map, const QString& file);
// Reads a node-links file: each "MOXConnection" element replaces the map; a file without one leaves it
// as it was. Errors throw ExchangeFormatError.
void LoadNodeLinks(TGUIDEx& map, const QString& file);

// The node-links file: a document whose root holds "MOXConnection" elements.
// Saves the container's identifier map to a file the user chooses; false when cancelled.
bool WriteExXML(TALLFiders& all);
// Asks for a file and reads it: each "MOXConnection" element replaces the container's identifier map.
// False when the user cancelled (the map stays as it was); errors throw ExchangeFormatError.
bool ReadExXML(TALLFiders& all);
