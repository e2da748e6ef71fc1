#pragma once
// What an export takes from its source database, as the export window shows it: two trees side by side.
// The database tree is the export's one-query tree of the source (TACTreeVtew); the exchange tree shows
// what the exchange file will hold: copies of database nodes made by drops, the nodes the container
// builds after an exchange file has been opened, or, while it holds nothing, only the hint
// "перетащите объекты для экспорта".
//
// An exchange node that stands for an object of the database (a copy, or a node of an opened file whose
// object the database tree has) carries that object's level and key. The database nodes with such a
// counterpart are the copied ones (drawn bold green); a database object is copied once. Keys, not
// pointers, tie the trees together, so the copies stay tied when the database tree is read anew (the
// voltage filter).
//
// Drops and removals report what happened (a refused copy names the message the person is to see, the
// window shows it). Through the interaction the placement itself only shows the progress of long work,
// the beep at the end of a drop, "Данные сохранены." after a save and the offer to save changes before
// they are replaced.

#include "trees/ACTreeVtew.h"
#include "trees/ExchangeFileTree.h"

#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

class DbConnection;

// A node of the export's exchange tree: one the container builds (from an opened file), a copy of a
// database node, or the hint.
class TExportTreeNode : public TExchangeTreeNode {
public:
    // A node the container builds.
    using TExchangeTreeNode::TExchangeTreeNode;
    // A copy of a database node: its caption, the pictures of a child of a node of `parentLevel`
    // (kLevelNone: a root).
    static std::unique_ptr<TExportTreeNode> CopyOf(const TACOwner& entry, const QString& caption, int parentLevel);
    // The hint shown while the exchange tree holds nothing.
    static std::unique_ptr<TExportTreeNode> Hint();

    qint32 Key() const override;
    bool IsHint() const { return hint_; }
    bool IsCopy() const { return copied_.has_value(); }
    // Whether the node stands for an object of the source database: a copy, or a node of an opened
    // file that was linked to the database tree.
    bool HasDatabaseObject() const { return copied_.has_value() || linked_; }
    void Link() { linked_ = true; }

private:
    std::optional<TACOwner> copied_;
    bool hint_ = false;
    bool linked_ = false;
};

// The exchange tree of the export: the exchange-file tree whose nodes are TExportTreeNode.
class TExportFileTree : public TExchangeFileTree {
public:
    using TExchangeFileTree::TExchangeFileTree;

protected:
    std::unique_ptr<TExchangeTreeNode> NewNode(int level, TOwnerItem* owner, TFiderClass* fider,
                                               TNodeClass* substation, TLVFider* line) const override;
};

class TExportPlacement : private TTreeNodesListener {
public:
    enum class Copy {
        Copied,          // the node and every node below it that holds feeders are copied
        NothingToCopy,   // no feeder below the node: nothing is copied
        NameExists,      // the target holds a node of that caption: "Элемент с таким именем существует"
        VoltageMismatch, // a feeder of another voltage than the section copy's: "Несоответствие Uном !"
        AlreadyCopied,   // the node has a copy already: "Элемент скопирован"
    };
    struct TCopyResult {
        Copy kind = Copy::NothingToCopy;
        QString message; // what the person who dropped is told; empty when nothing is to be said
    };

    // Drops that load more feeders than this show the progress window.
    static constexpr int kProgressAbove = 10;

    // Both trees empty, the hint in the exchange tree. Everything the placement reads of its source (the
    // database tree, the feeders, their samples and reference entries) goes through `connection`, which
    // the caller keeps for that source: opening a database points it there.
    explicit TExportPlacement(DbConnection& connection);
    ~TExportPlacement() override;
    TExportPlacement(const TExportPlacement&) = delete;
    TExportPlacement& operator=(const TExportPlacement&) = delete;

    TALLFiders& Fiders() { return all_; }
    TTreeNodes& DatabaseTree() { return database_; }
    TACTreeVtew& Loader() { return loader_; }
    TExportFileTree& FileTree() { return file_; }

    // Makes `database` (a file path or a server string; empty: asked for) the source: the placement's
    // connection moves to it, its sample dates are read and the database tree shows its companies. False when the
    // choice was cancelled or the tree could not be read (the reason has been shown).
    bool OpenDatabase(const QString& database);
    // The section voltages of the database tree, ascending.
    std::vector<double> Voltages();
    // Reads the database tree anew with the feeders of one section voltage, or all for a value not
    // set, and shows its companies. Copies stay copies. Throws DbError.
    void FilterVoltage(double unom);

    // Drops database nodes onto the exchange tree, in the order given. A company gets a new root copy
    // each time and its branches are copied below it; any other node is copied below the copy of its
    // parent, the missing copies of its ancestors made first, top down. One result per node copied or
    // refused. The database nodes are loaded on the way. Throws when a feeder cannot be loaded (what
    // was loaded is copied first). Nodes of any other tree are passed over; a drop of none of the
    // database's changes nothing.
    std::vector<TCopyResult> Drop(const std::vector<TTreeNode*>& nodes);
    // Copies database node `s` below exchange node `t`, with every node below `s` that holds feeders;
    // the feeders go into the container.
    TCopyResult CopyNode(TTreeNode& s, TTreeNode& t);
    // Takes an exchange node out with everything below it: its feeders and 0.38 kV lines leave the
    // container, and the owner records no feeder left needs; copied ancestors left empty go too. The
    // hint comes back when nothing is left. False for the hint or a node of another tree.
    bool Remove(TTreeNode& r);

    // Whether a database node has a counterpart in the exchange tree (drawn bold green).
    bool IsCopied(const TTreeNode& databaseNode) const;
    // Whether any exchange node stands for an object of the database.
    bool HasCopies() const;
    // The first exchange node, in tree order, that stands for the database object of that level and
    // key; none when there is none.
    TExportTreeNode* CounterpartOf(int level, qint32 key) const;

    // The exchange tree changed since it was last saved, opened or begun anew.
    bool Changed() const { return changed_; }
    // Whether "Сохранить файл" is offered, and "Настройки".
    bool CanSave() const { return canSave_; }
    bool CanEditOptions() const { return samples_ || results_; }

    // What goes along, as the check boxes choose it: the feeders' schemes; samples, results. Choosing
    // samples (results) opens the options of all feeders for them.
    void SetTopology(bool topology);
    void ChooseSamples(bool samples, bool results);
    void ChooseResults(bool samples, bool results);
    bool Samples() const { return samples_; }
    bool Results() const { return results_; }
    // The options of all feeders ("Настройки").
    bool EditOptions();
    // The options of the exchange node chosen (a double click): a feeder's own, those of the feeders
    // below an owner, all feeders' with no node. Only while samples or results are chosen; nothing for
    // the hint.
    bool EditOptionsOf(const TTreeNode* selected);

    // Writes the exchange file with `idbd` as the database's identifier (the file is chosen first when
    // none is set) and tells the user "Данные сохранены.". False when the choice was cancelled. Throws
    // when the file cannot be written.
    bool Save(const QString& idbd);
    // Opens an exchange file (chosen in the open dialog) in place of what the exchange tree holds and
    // ties its nodes to the database tree. False when the choice was cancelled. Throws when the file
    // cannot be read; the exchange tree then shows what the container holds.
    // Both this and NewFile first offer to save unsaved changes (with `idbd`, as Save).
    bool OpenFile(const QString& idbd = {});
    // Begins a new exchange file: the exchange tree holds nothing, the container is emptied.
    void NewFile(const QString& idbd = {});

private:
    class ProgressScope;

    void NodesAboutToBeInserted(TTreeNode*, int, int) override {}
    void NodesInserted(TTreeNode*, int, int) override { dirty_ = true; }
    void NodesAboutToBeRemoved(TTreeNode*, int, int) override {}
    void NodesRemoved(TTreeNode*, int, int) override { dirty_ = true; }
    void TreeAboutToBeCleared() override {}
    void TreeCleared() override { dirty_ = true; }
    void NodeChanged(TTreeNode*) override {}

    void AddHint();
    // "Cохранить изменения?" when the exchange tree changed since it was last saved; Yes saves.
    void OfferToSave(const QString& idbd);
    // The copy of database node `n` as the last child of `parent` (a root for nullptr).
    TTreeNode* AddCopy(TTreeNode& n, TTreeNode* parent);
    // The copy of `s`'s parent: found, or made with the missing copies above it.
    TTreeNode* AncestorCopies(TTreeNode& s);
    // Loads the feeders not loaded yet, showing the progress of many.
    void LoadFeeders(const std::vector<qint32>& keys);
    void ChooseMeasurements(bool samples, bool results, TReadOptions clicked);
    // Shows what the container holds (the hint when nothing) and ties its nodes to the database tree.
    void ShowContainer();
    // Ties every node of the exchange tree (company to feeder) whose object the database tree holds.
    void LinkTrees(bool showProgress);
    // Removes the feeders and their 0.38 kV lines, and the 0.38 kV lines given.
    void DeleteFromContainer(const std::vector<qint32>& feeders, const std::vector<const TLVFider*>& lines);
    void DeleteAllLVFiders();
    // Removes the owner records of these keys that no feeder of the container hangs below.
    void DeleteUnusedOwners(const std::vector<qint32>& owners);
    const std::unordered_map<quint64, std::vector<TExportTreeNode*>>& Counterparts() const;

    DbConnection& source_;
    TALLFiders all_;
    TExportFileTree file_;
    TTreeNodes database_;
    TACTreeVtew loader_;
    bool changed_ = false;
    bool canSave_ = false;
    bool samples_ = false;
    bool results_ = false;
    // The exchange nodes that stand for database objects, by level and key, in tree order.
    mutable std::unordered_map<quint64, std::vector<TExportTreeNode*>> counterparts_;
    mutable bool dirty_ = true;
    // While a drop runs: its progress window and the feeders loaded so far.
    ProgressScope* dropProgress_ = nullptr;
    int dropLoaded_ = 0;
};
