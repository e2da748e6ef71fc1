#pragma once
// Before feeders are stored into a target database, every reference entry, balance group, period and
// structure they use must exist there, and the feeders must name it by the target's identifier. The
// comparison table says, item by item, whether the target has it and what will be done; the pass first
// asks every question (the comparison window, a new additional parameter where an entry would collide),
// then stores what must be stored and remaps the identifiers the feeders hold.
//
// Everything runs on the target's connection the caller hands in (`connection`), in whatever
// transaction the caller holds: the import stores everything in one transaction.

#include "exchange/AllFiders.h"

#include <QString>

#include <optional>
#include <vector>

class DbConnection;

// Kind codes of the comparison rows that are no reference kinds (those use the codes of TTypesRefClass).
inline constexpr qint32 kTypeRefBalance = -100;
inline constexpr qint32 kTypeRefStructure = -101;
inline constexpr qint32 kTypeRefPeriod = -102;

// One compared item (a row of the comparison window).
struct TCompareRow {
    bool Add = false;
    qint32 SyncID = -1;  // 1 = use the target row IDBD; -1 = add; 0 = update the target row IDBD
    QString Sync;        // status, 20: "совпадает", "существует" or "отсутствует"
    QString Sync2;       // action, 20: "нет", "добавление" or "обновление"
    qint32 IDXML = 0;    // identifier in the source
    qint32 IDBD = -1;    // identifier of the target row found; -1 = none
    QString Type;        // kind name, 50
    QString Name;        // description, 60
    qint32 TypeRef = 0;  // kind code
    QString NameSh;      // short name of a structure, 8
};
using TCompareTable = std::vector<TCompareRow>;

// Sizes of the row's texts: longer texts are cut to them.
inline constexpr int kSyncSize = 20;
inline constexpr int kTypeSize = 50;
inline constexpr int kNameSize = 60;
inline constexpr int kNameShSize = 8;

// Statuses and actions.
inline const QString kSyncSame = QStringLiteral("совпадает");
inline const QString kSyncExists = QStringLiteral("существует");
inline const QString kSyncMissing = QStringLiteral("отсутствует");
inline const QString kActionNone = QStringLiteral("нет");
inline const QString kActionAdd = QStringLiteral("добавление");
inline const QString kActionUpdate = QStringLiteral("обновление");

// The two items of the comparison window's action menu.
enum class TSyncAction { Add, Update };

// What the action menu does to a row: only a row whose status is "существует" changes ("добавление":
// SyncID -1, "обновление": SyncID 0); false, and the row unchanged, for any other row.
bool ChooseSyncAction(TCompareRow& row, TSyncAction action);

// Fills the comparison table for the container against the target database (TFrmBD.CreateFrm): the
// balance groups, periods and structures of the container, then the entries of the conductors,
// two-winding, three-winding, split-winding transformers, autotransformers, switching devices and
// current-limiting reactors, each with its status and proposed action.
TCompareTable CreateCompareTable(DbConnection& connection, TALLFiders& all);

// State of one synchronisation pass: the last answer of the additional-parameter dialog.
struct TCheckAll {
    bool isChecked = false; // "Применить ко всем элементам" was ticked
    bool isNew = true;      // the last answer was to add a new entry
    QString sAll;           // the last additional parameter entered
};

// Whether the target has a row with the entry's key and `text` as additional parameter (blank and
// empty texts count as the same). Entries of other books (reactors have no such parameter): false.
bool AddStrInUse(DbConnection& connection, const RefClasses::TBaseElement& entry, const QString& text);

// An entry a planned pass will store (insert or update) with that additional parameter.
struct TPlannedEntry {
    const RefClasses::TBaseElement* entry = nullptr;
    QString addStr;
};
using TPlannedEntries = std::vector<TPlannedEntry>;

// The same, counting also the entries the pass is going to store: an entry of the same book and key
// with that parameter takes it as a target row would.
bool AddStrInUse(DbConnection& connection, const RefClasses::TBaseElement& entry, const QString& text,
                 const TPlannedEntries& planned);

// The additional-parameter question for an entry that collides with a target row: true to insert a new
// entry, false to update the target row; `text` (in: the entry's parameter) receives the one to store.
// An answer given with "Применить ко всем элементам" ticked is reused for the later entries of the pass.
bool AskAddStr(DbConnection& connection, TCheckAll& check, const RefClasses::TBaseElement& entry, QString& text,
               const QString& description);
// The same, the parameter checked against the target and the entries the pass is going to store.
bool AskAddStr(DbConnection& connection, TCheckAll& check, const RefClasses::TBaseElement& entry, QString& text,
               const QString& description, const TPlannedEntries& planned);

// Inserts a period under its source identifier.
void AddPeriodToBD(DbConnection& connection, qint32 ident, const QString& name);
// Inserts a structure under the next identifier after the largest; returns it.
qint32 AddStructureToBD(DbConnection& connection, const QString& name, const QString& shortName);
// Inserts a balance group; returns the identifier the database gave it.
qint32 AddBalanceToBD(DbConnection& connection, const QString& name);

// What the questions of a pass decided for one row of the comparison table, before anything is stored.
struct TRowDecision {
    bool asked = false;  // the additional-parameter question was put for the row
    bool add = false;    // its answer: insert a new entry (else update the target row)
    QString addStr;      // the parameter the entry is stored with
};

// A pass whose questions are all answered: the table as the comparison window left it and the answer
// for each of its rows.
struct TSyncPlan {
    TCompareTable table;
    std::vector<TRowDecision> decisions;
};

// The questions of the pass, asked before anything is written: builds the table, shows the comparison
// window unless the container is silent (none on Cancel), then asks the additional parameter of every
// entry to add beside a target row of its key, in the order the rows are stored. A parameter is
// checked against the target and against the entries this same pass will store before it. Reads the
// target; writes nothing.
std::optional<TSyncPlan> PlanSincrEquipment(DbConnection& connection, TALLFiders& all);

// Stores the plan row by row, asking nothing, then remaps the held values row by row. Storing errors
// of entries become lines of the container's error list; database errors of balances, structures and
// periods propagate. The references that get no key of the target (missing from the file, or their
// entry refused) are recorded in the container's LostReferences.
void StoreSincrEquipment(DbConnection& connection, TALLFiders& all, const TSyncPlan& plan);

// The pass (TALLFiders.SincrEquipment): the plan, then the store; false on Cancel, nothing stored.
bool SincrEquipment(DbConnection& connection, TALLFiders& all);
