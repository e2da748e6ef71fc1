#pragma once
// The node classes of the database hierarchy tree (MoxTreeView.h), one per level:
//
//   class                  objects                                  pictures   placeholder
//   TAOEnergoTreeNode      "AOEnergo"                               48 / 49    always
//   TPESTreeNode           "PES"                                    50 / 51    always
//   TRESTreeNode           "RES"                                    52 / 53    always
//   TUnomTreeNode          voltages of the sections                 67 / 68    always
//   TCenterTreeNode        "Centers"                                54 / 55    always
//   TCenterTreeNodeUnom    centres with sections of one voltage     54 / 55    always
//   TSectionTreeNode       "Sections"                               69 / 70    always
//   TFiderTreeNode         "Fiders"                                 56 / 57    with tvoViewTP
//   TTPTreeNode            "Nodes" with a transformer               58 / 59    with tvoViewLVFidera
//   TLVFiderTreeNode       "LVFiders"                               60 / 61    with tvoViewAbonents
//   TAbonentTreeNode       "LVNodes" with an "LVConsumers" row      62 + load type   never
//   TAbonentTPTreeNode     "LVConsumersA"                           62 + load type   never
//   TBalanceObjectTreeNode "BalanceObjects"                         103 / 103  with child objects
//
// Pictures are indices of the program's picture list. Each class's CreateSQL writes the statement that
// lists the nodes of that class below a parent; it is exposed so that its text can be checked.

#include "trees/MoxTreeView.h"

#include <stdexcept>

// An error of the tree's own (not of the database).
class TreeError : public std::runtime_error {
public:
    explicit TreeError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The descriptor FillLevel takes for a node class T.
template <class T>
const TmoxNodeClass& NodeClass()
{
    static constexpr TmoxNodeClass nodeClass{&T::CreateSQL, &T::CreateNode};
    return nodeClass;
}

class TAOEnergoTreeNode : public TmoxTreeNode {
public:
    static constexpr int kImage = 48, kSelectedImage = 49;
    static void CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions);
    static std::unique_ptr<TmoxTreeNode> CreateNode(TmoxTreeView& AOwner, const QString& ACaption, const QVariant& AObject);

    int Level() const override { return kLevelCompany; }
    void GetFidersListSQL(QStringList& ASQL) const override;

protected:
    using TmoxTreeNode::TmoxTreeNode;
    void FillChildren(TmoxTreeView& tree) override;
};

class TPESTreeNode : public TmoxTreeNode {
public:
    static constexpr int kImage = 50, kSelectedImage = 51;
    static void CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions);
    static std::unique_ptr<TmoxTreeNode> CreateNode(TmoxTreeView& AOwner, const QString& ACaption, const QVariant& AObject);

    int Level() const override { return kLevelBranch; }
    // A root branch starts with its company's name.
    QString Status() const override;
    void GetFidersListSQL(QStringList& ASQL) const override;

protected:
    using TmoxTreeNode::TmoxTreeNode;
    void FillChildren(TmoxTreeView& tree) override;
};

class TRESTreeNode : public TmoxTreeNode {
public:
    static constexpr int kImage = 52, kSelectedImage = 53;
    static void CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions);
    static std::unique_ptr<TmoxTreeNode> CreateNode(TmoxTreeView& AOwner, const QString& ACaption, const QVariant& AObject);

    int Level() const override { return kLevelDistrict; }
    // A root district starts with its company's and branch's names.
    QString Status() const override;
    void GetFidersListSQL(QStringList& ASQL) const override;

protected:
    using TmoxTreeNode::TmoxTreeNode;
    // Voltages with tvoOrderByUnom and without tvoViewSections, else centres.
    void FillChildren(TmoxTreeView& tree) override;
};

// A voltage level of the sections, below a district or at the root. Its GUID is its district's (0 at
// the root), so that ":GUID" restricts its lists to that district.
class TUnomTreeNode : public TmoxTreeNode {
public:
    static constexpr int kImage = 67, kSelectedImage = 68;
    static void CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions);
    static std::unique_ptr<TmoxTreeNode> CreateNode(TmoxTreeView& AOwner, const QString& ACaption, const QVariant& AObject);

    double Unom() const { return unom_; }
    qint32 GUID() const override;
    void GetFidersListSQL(QStringList& ASQL) const override;

protected:
    explicit TUnomTreeNode(double unom) : TmoxTreeNode(0), unom_(unom) {}
    void FillChildren(TmoxTreeView& tree) override;

private:
    double unom_;
};

class TCenterTreeNode : public TmoxTreeNode {
public:
    static constexpr int kImage = 54, kSelectedImage = 55;
    static void CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions);
    static std::unique_ptr<TmoxTreeNode> CreateNode(TmoxTreeView& AOwner, const QString& ACaption, const QVariant& AObject);

    int Level() const override { return kLevelCentre; }
    // A root centre, or one below a root voltage, starts with its company's, branch's and district's
    // names.
    QString Status() const override;
    void GetFidersListSQL(QStringList& ASQL) const override;

protected:
    using TmoxTreeNode::TmoxTreeNode;
    // Sections with tvoViewSections, else feeders.
    void FillChildren(TmoxTreeView& tree) override;
};

// A centre below a voltage node: only centres with sections of that voltage, and below them only what
// has that voltage.
class TCenterTreeNodeUnom : public TCenterTreeNode {
public:
    static void CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions);
    static std::unique_ptr<TmoxTreeNode> CreateNode(TmoxTreeView& AOwner, const QString& ACaption, const QVariant& AObject);

    void GetFidersListSQL(QStringList& ASQL) const override;

protected:
    using TCenterTreeNode::TCenterTreeNode;
};

class TSectionTreeNode : public TmoxTreeNode {
public:
    static constexpr int kImage = 69, kSelectedImage = 70;
    static void CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions);
    static std::unique_ptr<TmoxTreeNode> CreateNode(TmoxTreeView& AOwner, const QString& ACaption, const QVariant& AObject);

    int Level() const override { return kLevelSection; }
    // A root section starts with the names of the four levels above it.
    QString Status() const override;
    void GetFidersListSQL(QStringList& ASQL) const override;

protected:
    using TmoxTreeNode::TmoxTreeNode;
    void FillChildren(TmoxTreeView& tree) override;
};

class TFiderTreeNode : public TmoxTreeNode {
public:
    static constexpr int kImage = 56, kSelectedImage = 57;
    static void CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions);
    static std::unique_ptr<TmoxTreeNode> CreateNode(TmoxTreeView& AOwner, const QString& ACaption, const QVariant& AObject);

    int Level() const override { return kLevelFider; }
    // A root feeder starts with the names of the five levels above it.
    QString Status() const override;
    // Its 0.38 kV lines, whatever tvoViewLV says.
    void GetFidersListSQL(QStringList& ASQL) const override;

protected:
    using TmoxTreeNode::TmoxTreeNode;
    void FillChildren(TmoxTreeView& tree) override;
};

class TTPTreeNode : public TmoxTreeNode {
public:
    static constexpr int kImage = 58, kSelectedImage = 59;
    static void CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions);
    static std::unique_ptr<TmoxTreeNode> CreateNode(TmoxTreeView& AOwner, const QString& ACaption, const QVariant& AObject);

    int Level() const override { return kLevelSubstation; }
    // Its 0.38 kV lines.
    void GetFidersListSQL(QStringList& ASQL) const override;

    // The transformer of the substation: its type, "–" and its rated power to at most two decimals
    // ("ТМ–250", "ТМГ–63.5"); empty when the node has no transformer of the references.
    QString TipTP() const;

protected:
    using TmoxTreeNode::TmoxTreeNode;
    // Its 0.38 kV lines, then with tvoViewAbonents the consumers attached to it directly.
    void FillChildren(TmoxTreeView& tree) override;
};

class TLVFiderTreeNode : public TmoxTreeNode {
public:
    static constexpr int kImage = 60, kSelectedImage = 61;
    static void CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions);
    static std::unique_ptr<TmoxTreeNode> CreateNode(TmoxTreeView& AOwner, const QString& ACaption, const QVariant& AObject);

    int Level() const override { return kLevelLVFider; }
    // Empty: nothing below a line is listed.
    void GetFidersListSQL(QStringList& ASQL) const override;

protected:
    using TmoxTreeNode::TmoxTreeNode;
    void FillChildren(TmoxTreeView& tree) override;
};

// A consumer at a node of a 0.38 kV line. Its picture is 62 plus its load type in "LVConsumers" (0 for
// none or a type above 4).
class TAbonentTreeNode : public TmoxTreeNode {
public:
    static constexpr int kImage = 62;
    static void CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions);
    static std::unique_ptr<TmoxTreeNode> CreateNode(TmoxTreeView& AOwner, const QString& ACaption, const QVariant& AObject);

    int Level() const override { return kLevelConsumer; }
    // Empty.
    void GetFidersListSQL(QStringList& ASQL) const override;

protected:
    using TmoxTreeNode::TmoxTreeNode;
    // Gives a new consumer node its picture by its load type.
    static void SetLoadTypeImages(TmoxTreeView& owner, TmoxTreeNode& node);
};

// A consumer attached directly to a substation.
class TAbonentTPTreeNode : public TAbonentTreeNode {
public:
    static void CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions);
    static std::unique_ptr<TmoxTreeNode> CreateNode(TmoxTreeView& AOwner, const QString& ACaption, const QVariant& AObject);

protected:
    using TAbonentTreeNode::TAbonentTreeNode;
};

class TBalanceObjectTreeNode : public TmoxTreeNode {
public:
    static constexpr int kImage = 103;
    // Balance objects are not listed by a statement of this kind: throws TreeError
    // "TBalanceObjectTreeNode.CreateSQL".
    static void CreateSQL(QStringList& ASQL, const TmoxTreeNode* AParent, TMOXTreeViewOptions AOptions);
    // A balance object with its voltage; a placeholder when it has balance objects below it.
    static std::unique_ptr<TmoxTreeNode> CreateNode(TmoxTreeView& AOwner, const QString& ACaption, qint32 AGUID,
                                                    double AUnom, bool AHasChildren);

    // The voltage of the object ("BalanceObjects"."Unom").
    double Unom() const { return unom_; }
    // Empty.
    void GetFidersListSQL(QStringList& ASQL) const override;

protected:
    TBalanceObjectTreeNode(qint32 guid, double unom) : TmoxTreeNode(guid), unom_(unom) {}
    // The balance objects below it.
    void FillChildren(TmoxTreeView& tree) override;

private:
    double unom_;
};
