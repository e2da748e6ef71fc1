#pragma once
// Where the objects of an exchange file go in the target database, without windows: the target's
// hierarchy (companies, branches, districts, centres, sections, feeders, substations, 0.38 kV lines,
// read from the target as they are needed) and the file's objects in the same levels. Dropping a file
// object onto a target object one level up records in the container which feeders and 0.38 kV lines
// are written and below which owner (new levels included), and adds the copies to the target tree.
//
// The import window shows these two trees; the unattended import places through them as well.
// Target data is read through the reference data module's connection, which must be open on the target.

#include "common/HierarchyLevel.h"
#include "exchange/AllFiders.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <unordered_set>
#include <vector>


// An object of the exchange file: an owner record (levels 0 to 4), a feeder, one of a feeder's
// substations (shown once per 0.38 kV line it feeds, with that line below it) or a 0.38 kV line.
struct FileObject {
    int level = 0;
    QString caption;
    TOwnerItem* owner = nullptr;
    TFiderClass* fider = nullptr;
    TNodeClass* substation = nullptr;
    TLVFider* line = nullptr;
    FileObject* parent = nullptr;
    std::vector<std::unique_ptr<FileObject>> children;

    // The container object it stands for, and that object's key in the file.
    const void* object() const;
    qint32 guid() const;
};

// An object of the target: one that exists (its key), or the copy of a file object made by a drop.
struct TargetObject {
    int level = 0;
    QString caption;
    QString name;                // the stored name (a section's caption also shows its voltage)
    qint32 guid = -1;            // key in the target; -1 for a copy
    FileObject* copy = nullptr;  // the file object a copy stands for
    bool matched = false;        // an existing feeder that receives a file feeder's samples
    TargetObject* parent = nullptr;
    std::vector<std::unique_ptr<TargetObject>> children;
    bool loaded = false;         // children read from the target

    bool added() const { return copy != nullptr; }
};

class ImportPlacement {
public:
    enum class Drop { Copied, SamplesOnly, WrongLevel, VoltageMismatch, AlreadyPlaced, NothingToCopy };

    // Builds the file side from the container (as read for import) and reads the target's companies.
    explicit ImportPlacement(TALLFiders& all);

    std::vector<std::unique_ptr<FileObject>>& FileRoots() { return fileRoots_; }
    std::vector<std::unique_ptr<TargetObject>>& TargetRoots() { return targetRoots_; }
    // The children of a target object; those of an existing object are read on first use.
    std::vector<std::unique_ptr<TargetObject>>& Children(TargetObject& object);

    // Copies file object `s` below target object `t`, as a drop in the import window does. A feeder whose
    // name an existing feeder of the section has only sends its samples and results there; a feeder of
    // another voltage than the section is refused ("Несоответствие Uном !"), so is a drop that is not
    // exactly one level down ("Ошибка в выборе уровня"); an object placed already is left alone.
    Drop DropOn(FileObject& s, TargetObject& t);

    // Unattended placement by names: each file company goes to the target company of that name (else to
    // the first); below it, a branch, district, centre or section of exactly the same name under the
    // mapped parent is used, anything else is copied there with all it holds. Feeders not taken are
    // listed in Skipped(). Throws std::runtime_error when the target has no company.
    void PlaceByNames();
    // Placement by the identifier map: each file feeder that the map links to a target feeder is dropped
    // onto that feeder's section. Returns how many were placed.
    int PlaceByLinks();

    // The file object with that key (the first, for a substation), or none.
    FileObject* FindFile(qint32 guid);
    // The target object with that key, its ancestors read on the way; none when the target lacks it.
    TargetObject* FindTarget(qint32 guid);

    bool IsPlaced(const FileObject& s) const { return placed_.count(s.object()) != 0; }
    // Feeders and 0.38 kV lines that will not be written, each with the reason.
    QStringList Skipped() const;

private:
    void Mirror(FileObject& file, TargetObject& target);
    TargetObject& AddCopy(FileObject& n, TargetObject& parent);
    void RecordOwners(TargetObject& x, QString& path);
    double SectionVoltage(TargetObject& section);

    TALLFiders& all_;
    std::vector<std::unique_ptr<FileObject>> fileRoots_;
    std::vector<std::unique_ptr<TargetObject>> targetRoots_;
    std::unordered_set<const void*> placed_; // file objects taken by a drop
    QStringList refused_;                    // feeders refused by a drop, with the reason
};
