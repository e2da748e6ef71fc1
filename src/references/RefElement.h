#pragma once
// Reference-book entries: the base every equipment entry derives from, with the identifier rule that
// keeps the entry's source identifier after it has been given a new one in the target database.

#include <QString>

namespace RefClasses {

class TBaseElement {
public:
    virtual ~TBaseElement() = default;

    bool Deleted = false; // to be deleted from the database
    bool Edited = false;  // to be written to the database (insert or update)
    QString Marka;        // type designation
    double Unom = 0;      // rated voltage, kV

    // Identifier in the database the entry is (to be) stored in; -1 = not stored yet.
    qint32 GUID() const { return FGUID; }
    // Setting v also makes v the entry's source identifier when it has none yet (v other than -1).
    void SetGUID(qint32 value)
    {
        FGUID = value;
        if (FOldGUID == -1 && value != -1)
            FOldGUID = value;
    }
    // Changes only the identifier (the source identifier stays as it is).
    void ReplaceGUID(qint32 value) { FGUID = value; }
    // The first identifier the entry ever carried (its identifier in the source); -1 = none yet.
    qint32 OldGUID() const { return FOldGUID; }

    // The rated voltage as the error lines show it (meters carry it as text).
    virtual QString UnomText() const;

private:
    qint32 FGUID = -1;
    qint32 FOldGUID = -1;
};

enum tReadMetod { rReadAll = 0, rReadFider = 1 };

} // namespace RefClasses
