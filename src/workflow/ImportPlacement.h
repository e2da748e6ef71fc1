#pragma once
// Where the objects of an exchange file go in the target database. Two trees side by side, the same ones
// the import window shows: the target's hierarchy (the database tree, read from the target level by
// level as it is opened) and the file's content (the exchange-file tree over the container). Dropping a
// file object onto a target object one level up records in the container which feeders and 0.38 kV
// lines are written and below which owner (new levels included), and adds the copies to the database
// tree. The unattended import places through the same drops, by names or by the links of an earlier
// import.
//
// A drop only reports what happened (DropOn's result, with the text a person is to see); whoever made the
// drop shows it.

#include "trees/ExchangeFileTree.h"
#include "trees/MoxTreeView.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

class DbConnection;

// The file's feeders and 0.38 kV lines that nobody placed: a choice, not a refusal.
struct TNotPlaced {
    int fiders = 0;
    int lvFiders = 0;
};

class ImportPlacement {
public:
    enum class Drop {
        Copied,          // the object and what it holds are placed below the target
        SamplesOnly,     // a feeder of the target's name takes the file feeder's samples and results
        WrongLevel,      // not exactly one level down: "Ошибка в выборе уровня"
        VoltageMismatch, // a feeder of another voltage than the section: "Несоответствие Uном !"
        AlreadyPlaced,   // placed before: nothing happens
        NothingToCopy,   // everything below the object is placed already
    };
    struct TDropResult {
        Drop kind = Drop::NothingToCopy;
        QString message; // what the person who dropped is told; empty for a silent result
        bool Placed() const { return kind == Drop::Copied || kind == Drop::SamplesOnly; }
    };

    // The file side from the container (as read for import); the target side read through `connection`
    // (open on the target database), its companies listed at once.
    ImportPlacement(TALLFiders& all, DbConnection& connection);
    ImportPlacement(const ImportPlacement&) = delete;
    ImportPlacement& operator=(const ImportPlacement&) = delete;

    TmoxTreeView& DatabaseTree() { return database_; }
    TExchangeFileTree& FileTree() { return file_; }
    TALLFiders& Fiders() { return all_; }

    // Copies file node `s` below database node `t`. Only exactly one level down. A feeder whose name an
    // existing feeder of the section has sends only its samples and results there; a feeder of another
    // voltage than the section (for a new section: than the feeders placed into it, which it takes its
    // voltage from) is refused, also when it comes with a level copied; a 0.38 kV line of an existing line's name sends its samples
    // there and is copied as well. Of a level, only the feeders not placed yet and the 0.38 kV lines not
    // placed yet are copied, with the levels that hold them.
    TDropResult DropOn(TExchangeTreeNode& s, TmoxTreeNode& t);

    // Takes back what a drop placed at a database node that takes part (nothing otherwise): the node's
    // copies with everything below them leave the tree, their feeders and 0.38 kV lines are no longer
    // written and their new levels leave the write table; copies of levels left empty by that go too.
    // An existing feeder that was to receive a file feeder's samples stays in the tree and receives
    // nothing. False when the node takes no part.
    bool Remove(TmoxTreeNode& node);

    // Drops the file nodes, in order, on `t` (the import window's drop): a node at the wrong level is
    // refused with its message and the next one goes on. One result per node dropped.
    std::vector<TDropResult> Drop(const std::vector<TExchangeTreeNode*>& nodes, TmoxTreeNode& t);

    // The window's command "Перенести все": with every level of both trees read, the first branch of
    // the first file company goes onto the first target company. Returns that company (to be opened),
    // or none when either tree is too small to do it.
    TmoxTreeNode* CopyAll();
    // The window's command "Авто": without node links, each file feeder whose feeder, section and centre
    // captions (letter case aside) are those of a target feeder goes to that feeder's section; with node
    // links, as PlaceByLinks. Returns how many feeders it placed.
    int AutoMatch();

    // Unattended placement by names: each file company goes to the target company of that name (else to
    // the first); below it, a branch, district, centre or section of exactly the same name under the
    // mapped parent is used, anything else is copied there with all it holds. Throws std::runtime_error
    // when the target has no company.
    void PlaceByNames();
    // Placement by the identifier map: each file feeder that the map links to a target feeder is dropped
    // onto that feeder's section. Returns how many were placed.
    int PlaceByLinks();

    // The file node with that key (the first, for a substation), or none.
    TExchangeTreeNode* FindFile(qint32 guid);
    // The database node of the object with that key, its ancestors opened on the way; none when the
    // target lacks it.
    TmoxTreeNode* FindTarget(qint32 guid);

    // The file objects placed (drawn as imported in the file tree).
    bool IsPlaced(const TExchangeTreeNode& s) const { return placed_.count(s.Object()) != 0; }
    // The database nodes that take part in the import: the copies and the existing feeders that receive
    // samples (drawn as imported in the database tree).
    bool TakesPart(const TTreeNode& t) const { return takesPart_.count(&t) != 0; }
    bool AnyPlaced() const { return !takesPart_.empty(); }
    // How the window draws a node: bold or not, and in which colour.
    enum class TPaintColor { Default, Green, Blue, Red };
    struct TPaint {
        bool bold = false;
        TPaintColor color = TPaintColor::Default;
        bool operator==(const TPaint&) const = default;
    };
    // A database node taking part is bold green.
    TPaint DatabasePaint(const TTreeNode& t) const;
    // A placed file object is bold green; a feeder that only brings samples, and a placed level that
    // still holds a feeder not placed, bold blue; a feeder not placed is red; a 0.38 kV line is always
    // red (bold when placed).
    TPaint FilePaint(const TExchangeTreeNode& s) const;

    // The three information lines of a file feeder ("Фидер: …", what it brings, where it goes); empty
    // texts for any other node.
    std::array<QString, 3> Information(const TExchangeTreeNode* s) const;

    // The options window for what a database node stands for: an imported feeder's own options; a
    // level's (the feeders below it), or every feeder's with no node. Nothing for other nodes. False
    // when nothing changed.
    bool EditOptionsAt(TmoxTreeNode* t);

    // What reading the file left out, and the feeders and 0.38 kV lines that will not be written for a
    // reason (another voltage, a feeder that only receives samples), each with the reason.
    QStringList Skipped() const;
    // How many feeders and 0.38 kV lines of the file the person did not place (nothing refused them).
    TNotPlaced NotPlaced() const;

private:
    // Every feeder not placed and not refused (f), and every 0.38 kV line not placed (lv, with the
    // feeder that only receives samples when that is why: samplesOnly).
    void ForEachLeftOut(const std::function<void(const TFiderClass* f, const TLVFider* lv, const TFiderClass* samplesOnly)>& visit) const;
    void Mirror(TExchangeTreeNode& file, TmoxTreeNode& target);
    TmoxTreeNode& AddCopy(TExchangeTreeNode& n, TmoxTreeNode& parent);
    void RecordOwners(TmoxTreeNode& x, QString& path);
    // The voltage of a target section: the target's, or for a new one that of the feeders placed into
    // it (none yet: none).
    std::optional<double> SectionVoltage(TmoxTreeNode& section);
    // Whether the feeder may go into the section; a feeder of another voltage is listed as refused.
    bool VoltageFits(TExchangeTreeNode& fider, TmoxTreeNode& section);
    QString StoredName(TmoxTreeNode& node);
    bool HasWork(TExchangeTreeNode& n);
    // Forgets what one database node placed: the file object, its feeder or line, its new level.
    void TakeBack(TmoxTreeNode& node);
    // The key in the target of a database node's object: its own, or for a copy the file object's.
    static qint32 TargetKey(const TmoxTreeNode& node);

    TALLFiders& all_;
    DbConnection& connection_;
    TmoxTreeView database_;
    TExchangeFileTree file_;
    std::unordered_set<const void*> placed_;      // file objects taken by a drop
    std::unordered_set<const TTreeNode*> takesPart_;
    QStringList refused_;                         // feeders refused by a drop, with the reason
};
