#pragma once
// Rows of a comparison table as the comparison of reference books makes them, for the tests of its
// model and window.

#include "exchange/ReferenceSync.h"

inline TCompareRow CompareRow(qint32 typeRef, const QString& type, const QString& name, const QString& sync,
                              const QString& sync2, qint32 syncId, qint32 idbd)
{
    TCompareRow row;
    row.TypeRef = typeRef;
    row.Type = type;
    row.Name = name;
    row.Sync = sync;
    row.Sync2 = sync2;
    row.SyncID = syncId;
    row.IDXML = 100 + idbd;
    row.IDBD = idbd;
    return row;
}
