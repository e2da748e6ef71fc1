#pragma once
// The container of the nineteen reference books that an exchange owns: read from one exchange file or
// from one database, written into an exchange file, stored entry by entry by the comparison pass.

#include "references/RefBooks.h"

namespace RefClasses {

class TReference {
public:
    TReference();

    QString FilePath;     // exchange file the entries were read from
    qint16 FileType = -1; // 1 after the entries were read from an exchange file

    TProvods& Provods() { return FProvods; }
    TTransforms& Transforms() { return FTransforms; }
    TTransforms3& Transforms3() { return FTransforms3; }
    TTransformsSS& TransformsSS() { return FTransformsSS; }
    TTransformsA& TransformsA() { return FTransformsA; }
    TBusbars& Busbars() { return FBusbars; }
    TShuntReactors& ShuntReactors() { return FShuntReactors; }
    TSyncCondensers& SyncCondensers() { return FSyncCondensers; }
    TCapacitorBanks& CapacitorBanks() { return FCapacitorBanks; }
    TTiristorCondensers& TiristorCondensers() { return FTiristorCondensers; }
    TSyncMotors& SyncMotors() { return FSyncMotors; }
    TAsyncMotors& AsyncMotors() { return FAsyncMotors; }
    TValveArresters& ValveArresters() { return FValveArresters; }
    TExcessVoltageSuppressors& ExcessVoltageSuppressors() { return FExcessVoltageSuppressors; }
    TCurrentLimitReactorsRefs& CurrentLimitReactorsRefs() { return FCurrentLimitReactorsRefs; }
    TSwitchGRs& SwitchGRs() { return FSwitchGRs; }
    TMetersRefs& MetersRefs() { return FMetersRefs; }
    TTransformsIRefs& TransformsIRefs() { return FTransformsIRefs; }
    TTransformsVRefs& TransformsVRefs() { return FTransformsVRefs; }

    // The nineteen books in field order.
    const std::vector<TXMLCustomClass*>& Books() const { return books_; }

    void Clear();
    // Every non-empty book writes its section under `node`, in field order.
    void CreateXML(pugi::xml_node& node);
    // Every book, in field order, reads its items found anywhere below `node`.
    void ReadXML(const pugi::xml_node& node);
    // Stores every book into the database of `connection` (WriteBD, in field order).
    void SaveBD(DbConnection& connection);
    // Reads the seven books feeders name, each on its own: a failing book keeps what it read and the
    // next book is still read. In feeder mode, throws DbError when the owners' keys cannot be handed to
    // the database (the key table "tmpGUIDs" missing and not to be made, or refusing the keys).
    void OpenBD(DbConnection& connection, tReadMetod method, const QStringList* whereSQL);
    void Sort();

private:
    TProvods FProvods;
    TTransforms FTransforms;
    TTransforms3 FTransforms3;
    TTransformsSS FTransformsSS;
    TTransformsA FTransformsA;
    TBusbars FBusbars;
    TShuntReactors FShuntReactors;
    TSyncCondensers FSyncCondensers;
    TCapacitorBanks FCapacitorBanks;
    TTiristorCondensers FTiristorCondensers;
    TSyncMotors FSyncMotors;
    TAsyncMotors FAsyncMotors;
    TValveArresters FValveArresters;
    TExcessVoltageSuppressors FExcessVoltageSuppressors;
    TCurrentLimitReactorsRefs FCurrentLimitReactorsRefs;
    TSwitchGRs FSwitchGRs;
    TMetersRefs FMetersRefs;
    TTransformsIRefs FTransformsIRefs;
    TTransformsVRefs FTransformsVRefs;
    std::vector<TXMLCustomClass*> books_;
};

} // namespace RefClasses
