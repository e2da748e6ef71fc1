// Reading an exchange file: two passes over the root's sections (reference books and INFO first, then
// everything else in document order), then the reference check, the sample-date flags, the owners'
// levels and the companion lines of the medium-voltage nodes that carry a 0.38 kV line.
//
// Each reader finds what to do with an element in a small hashed table of its field names.
#include "exchange/FileReader.h"

#include "exchange/AfterReading.h"
#include "exchange/ExchangeValues.h"

#include "common/DecimalSeparator.h"
#include "common/Readable.h"
#include "common/UserInteraction.h"
#include "database/ProcessStop.h"
#include "exchange/FiderLoading.h"
#include "exchange/SampleReading.h"

#include <QSet>

#include <algorithm>
#include <bitset>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using namespace exchange;

// ---------------------------------------------------------------------------------------------------
// The fields of each item: its element names, each with what reading it does to the item.

template <class Target>
using Setter = void (*)(Values&, const Element&, Target&);
template <class Target>
using FieldTable = NameTable<Setter<Target>>;

template <class Target>
void ReadFields(Values& values, const FieldTable<Target>& fields, const Element& e, Target& target)
{
    for (const Element& child : e.children())
        if (const Setter<Target> set = fields.Find(child.name()))
            set(values, child, target);
}

// An item of a 0.38 kV line that belongs to one of its nodes (read from its "GUID").
template <class Item>
struct OfNode {
    Item& item;
    qint32 node = 0;
};

// A sample with the nodes its feeder has so far by key (the last one of each key).
using NodesByGUID = std::unordered_map<qint32, TACNodeLoadInfo*>;
struct SampleOfFider {
    TSample& sample;
    const NodesByGUID& nodes;
};

// A section of a several-section line.
struct LineSection {
    TDoubleLine& section;
    qint32 lineGUID;
};

const FieldTable<TOwnerItem> kOwnerFields{
    {"GUID", [](auto& v, const auto& e, auto& t) { v.Take(e, t.GUID); }},
    {"Name", [](auto&, const auto& e, auto& t) { t.Name = Values::NameOr(e, QStringLiteral("1")); }},
    {"OwnerGUID", [](auto& v, const auto& e, auto& t) { v.Take(e, t.OwnerGUID); }},
};

const FieldTable<TBalanceItem> kBalanceFields{
    {"Ident", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Ident); }},
    {"TEXT", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Text); }},
};

const FieldTable<TPeriodItem> kPeriodFields{
    {"Ident", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Ident); }},
    {"Name", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Name); }},
};

const FieldTable<TStructureItem> kStructureFields{
    {"Ident", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Ident); }},
    {"Name", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Name); }},
    {"ShortName", [](auto& v, const auto& e, auto& t) { v.Take(e, t.ShortName); }},
};

const FieldTable<TSampleDate> kSampleDateFields{
    {"Ident", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Ident); }},
    {"Name", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Name); }},
    {"SampleDate1", [](auto& v, const auto& e, auto& t) { v.Take(e, t.SampleDate1); }},
    {"SampleDate2", [](auto& v, const auto& e, auto& t) { v.Take(e, t.SampleDate2); }},
    {"PeriodIdent", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Period.Ident); }},
};

const FieldTable<TExLine> kExLineFields{
    {"Node1", [](auto& v, const auto& e, auto& t) { v.Take(e, t.GUID1); }},
    {"Node2", [](auto& v, const auto& e, auto& t) { v.Take(e, t.GUID2); }},
    {"State", [](auto& v, const auto& e, auto& t) { v.Take(e, t.State); }},
};

// The feeder's own values; its lists are the reader's.
const FieldTable<TFider> kFiderFields{
    {"GUID", [](auto& v, const auto& e, auto& t) { v.Take(e, t.GUID); }},
    {"Name", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Name); }},
    {"Dkor", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Dkor); }},
    {"OwnerGUID", [](auto& v, const auto& e, auto& t) { v.Take(e, t.OunerGUID); }},
    {"Unom", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Unom); }},
};

const FieldTable<TACNodeLoadInfo> kNodeFields{
    {"Name", [](auto& v, const auto& e, auto& t) { v.Take(e, t.si.Name); }},
    {"GUID", [](auto& v, const auto& e, auto& t) { v.Take(e, t.si.GUID); }},
    {"OwnerGUID", [](auto& v, const auto& e, auto& t) { v.Take(e, t.si.OwnerGUID); }},
    {"TypeNode", [](auto& v, const auto& e, auto& t) { v.Take(e, t.si.TypeNode); }},
    {"onBalance", [](auto& v, const auto& e, auto& t) { v.Take(e, t.si.Balance.Ident); }},
    {"INFO", [](auto& v, const auto& e, auto& t) { v.Take(e, t.info); }},
    {"TPType", [](auto& v, const auto& e, auto& t) { v.Take(e, t.si.TPType); }},
    {"Transf", [](auto& v, const auto& e, auto& t) { t.si.SetTransf(v.template Value<qint32>(e)); }},
    {"ReferenceType", [](auto& v, const auto& e, auto& t) { v.Take(e, t.ReferenceType); }},
    {"X", [](auto& v, const auto& e, auto& t) { v.Take(e, t.si.X); }},
    {"Y", [](auto& v, const auto& e, auto& t) { v.Take(e, t.si.Y); }},
    {"Rule", [](auto& v, const auto& e, auto& t) { v.Take(e, t.si.Rule); }},
    {"Additional", [](auto& v, const auto& e, auto& t) { v.Take(e, t.si.Additional); }},
    {"deltaX", [](auto& v, const auto& e, auto& t) { v.Take(e, t.si.deltaX); }},
    {"deltaY", [](auto& v, const auto& e, auto& t) { v.Take(e, t.si.deltaY); }},
    {"Unom", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Unom); }},
    {"LVNode", [](auto& v, const auto& e, auto& t) { v.Take(e, t.LVNode); }},
    {"GenType", [](auto& v, const auto& e, auto& t) { v.Take(e, t.si.GenType); }},
    {"UnomGen", [](auto& v, const auto& e, auto& t) { v.Take(e, t.si.UnomGen); }},
    {"QminGen", [](auto& v, const auto& e, auto& t) { v.Take(e, t.si.Qmin); }},
    {"QmaxGen", [](auto& v, const auto& e, auto& t) { v.Take(e, t.si.Qmax); }},
};

// Lines are read forgivingly (TakeInLine); the message names the line's key as read so far. The ends
// ("node1", "node2" in any case) and the sections are the reader's.
const FieldTable<TACLineLoadInfo> kLineFields{
    {"GUID", [](auto& v, const auto& e, auto& t) { v.TakeInLine(e, t.si.GUID, t.si.GUID); }},
    {"OwnerGUID", [](auto& v, const auto& e, auto& t) { v.TakeInLine(e, t.si.GUID, t.si.OwnerGUID); }},
    {"INFO", [](auto& v, const auto& e, auto& t) { v.TakeInLine(e, t.si.GUID, t.info); }},
    {"Provod", [](auto& v, const auto& e, auto& t) { v.TakeInLine(e, t.si.GUID, t.si.Provod); }},
    {"State", [](auto& v, const auto& e, auto& t) { v.TakeInLine(e, t.si.GUID, t.si.State); }},
    {"LineLength",
     [](auto& v, const auto& e, auto& t) {
         double metres = 0;
         if (v.TakeInLine(e, t.si.GUID, metres))
             t.si.LineLength = metres / 1000;
     }},
    {"Kpl", [](auto& v, const auto& e, auto& t) { v.TakeInLine(e, t.si.GUID, t.si.Kpl); }},
    {"onBalance", [](auto& v, const auto& e, auto& t) { v.TakeInLine(e, t.si.GUID, t.si.onBalance.Ident); }},
    {"Idop1", [](auto& v, const auto& e, auto& t) { v.TakeInLine(e, t.si.GUID, t.si.Idop1); }},
    {"Idop2", [](auto& v, const auto& e, auto& t) { v.TakeInLine(e, t.si.GUID, t.si.Idop2); }},
    {"Structure", [](auto& v, const auto& e, auto& t) { v.TakeInLine(e, t.si.GUID, t.si.Structure.Ident); }},
    {"TabOrder", [](auto& v, const auto& e, auto& t) { v.TakeInLine(e, t.si.GUID, t.si.TabOrder); }},
    {"DBB", [](auto& v, const auto& e, auto& t) { v.TakeInLine(e, t.si.GUID, t.si.DBB); }},
    {"Rule", [](auto& v, const auto& e, auto& t) { v.TakeInLine(e, t.si.GUID, t.si.Rule); }},
    {"ReferenceType", [](auto& v, const auto& e, auto& t) { v.TakeInLine(e, t.si.GUID, t.ReferenceType); }},
};

const FieldTable<LineSection> kSectionFields{
    {"ProvodDbl", [](auto& v, const auto& e, auto& t) { v.TakeInLine(e, t.lineGUID, t.section.Provod); }},
    {"LineLengthDbl", [](auto& v, const auto& e, auto& t) { v.TakeInLine(e, t.lineGUID, t.section.LineLength); }},
    {"ReferenceTypeDbl",
     [](auto& v, const auto& e, auto& t) { v.TakeInLine(e, t.lineGUID, t.section.ReferenceType); }},
};

const FieldTable<SampleOfFider> kSampleFields{
    {"GUID",
     [](auto& v, const auto& e, auto& t) {
         v.Take(e, t.sample.GUID);
         const auto node = t.nodes.find(t.sample.GUID);
         t.sample.NodeParent = node == t.nodes.end() ? nullptr : node->second;
     }},
    {"SampleIdent", [](auto& v, const auto& e, auto& t) { v.Take(e, t.sample.SampleIdent); }},
    {"SampleType",
     [](auto& v, const auto& e, auto& t) { t.sample.TypeOfSample = TTypeOfSample(v.template Value<quint8>(e)); }},
    {"U", [](auto& v, const auto& e, auto& t) { v.Take(e, t.sample.U); }},
    {"P", [](auto& v, const auto& e, auto& t) { v.Take(e, t.sample.P); }},
    {"Q", [](auto& v, const auto& e, auto& t) { v.Take(e, t.sample.Q); }},
    {"Wa", [](auto& v, const auto& e, auto& t) { v.Take(e, t.sample.Wa); }},
    {"Wr", [](auto& v, const auto& e, auto& t) { v.Take(e, t.sample.Wr); }},
    {"T", [](auto& v, const auto& e, auto& t) { v.Take(e, t.sample.T); }},
    {"Kz", [](auto& v, const auto& e, auto& t) { v.Take(e, t.sample.Kz); }},
    {"Temperature", [](auto& v, const auto& e, auto& t) { v.Take(e, t.sample.Temperature); }},
    {"Tau", [](auto& v, const auto& e, auto& t) { v.Take(e, t.sample.Tau); }},
    {"Imax", [](auto& v, const auto& e, auto& t) { v.Take(e, t.sample.Imax); }},
    {"LoadType", [](auto& v, const auto& e, auto& t) { v.Take(e, t.sample.LoadType); }},
};


// The line's own values; its lists are the reader's.
const FieldTable<TLVFider> kLVFiderFields{
    {"GUID", [](auto& v, const auto& e, auto& t) { v.Take(e, t.GUID); }},
    {"Name", [](auto&, const auto& e, auto& t) { t.Name = Values::NameOr(e, QStringLiteral("Без имени")); }},
    {"OwnerGUID", [](auto& v, const auto& e, auto& t) { v.Take(e, t.OwnerGUID); }},
    {"Dkor", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Dkor); }},
    {"Unom", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Unom); }},
};

const FieldTable<TLVNode> kLVNodeFields{
    {"Name", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Name); }},
    {"GUID", [](auto& v, const auto& e, auto& t) { v.Take(e, t.GUID); }},
    {"onBalance", [](auto& v, const auto& e, auto& t) { v.Take(e, t.onBalance); }},
    {"INFO", [](auto& v, const auto& e, auto& t) { v.Take(e, t.info); }},
    {"X", [](auto& v, const auto& e, auto& t) { v.Take(e, t.X); }},
    {"Y", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Y); }},
    {"Rule", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Rule); }},
    {"Additional", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Additional); }},
    {"deltaX", [](auto& v, const auto& e, auto& t) { v.Take(e, t.deltaX); }},
    {"deltaY", [](auto& v, const auto& e, auto& t) { v.Take(e, t.deltaY); }},
};

// The ends ("node1", "node2" in any case) are the reader's.
const FieldTable<TLVLine> kLVLineFields{
    {"GUID", [](auto& v, const auto& e, auto& t) { v.Take(e, t.GUID); }},
    {"INFO", [](auto& v, const auto& e, auto& t) { v.Take(e, t.info); }},
    {"RefID", [](auto& v, const auto& e, auto& t) { v.Take(e, t.provodphase); }},
    {"RefID_Null", [](auto& v, const auto& e, auto& t) { v.Take(e, t.provodnull); }},
    {"Phase", [](auto& v, const auto& e, auto& t) { v.Take(e, t.phase); }},
    {"State", [](auto& v, const auto& e, auto& t) { v.Take(e, t.State); }},
    {"LineLength", [](auto& v, const auto& e, auto& t) { v.Take(e, t.length); }}, // as stored
    {"Kpl", [](auto& v, const auto& e, auto& t) { v.Take(e, t.Kpl); }},
    {"onBalance", [](auto& v, const auto& e, auto& t) { v.Take(e, t.onBalance); }},
    {"Structure", [](auto& v, const auto& e, auto& t) { v.Take(e, t.structurte); }},
};

const FieldTable<OfNode<TLVConsumer>> kConsumerFields{
    {"GUID", [](auto& v, const auto& e, auto& t) { v.Take(e, t.node); }},
    {"onBalance", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.onBalance); }},
    {"Phase", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.phase); }},
    {"Pu", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.Pust); }},
    {"LVLoad_Type", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.typeload); }},
    {"CosFi", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.cosfi); }},
};

const FieldTable<OfNode<TLVSampleClass>> kLVSampleFields{
    {"GUID", [](auto& v, const auto& e, auto& t) { v.Take(e, t.node); }},
    {"SampleIdent", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.SampleIdent); }},
    {"SampleType", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.SampleType); }},
    {"UA", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.UA); }},
    {"UB", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.UB); }},
    {"UC", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.UC); }},
    {"P", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.P); }},
    {"Q", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.Q); }},
    {"Wa", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.Wa); }},
    {"Wr", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.Wr); }},
    {"T", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.T); }},
    {"Kz", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.Kz); }},
    {"Temperature", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.Temp); }},
};

const FieldTable<OfNode<TLVPLoadClass>> kLVLoadFields{
    {"GUID", [](auto& v, const auto& e, auto& t) { v.Take(e, t.node); }},
    {"SampleIdent", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.SampleIdent); }},
    {"SampleType", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.SampleType); }},
    {"P", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.P); }},
    {"Q", [](auto& v, const auto& e, auto& t) { v.Take(e, t.item.Q); }},
};

// The elements of a result group: its own values (negative codes) and the result names (their place
// among the result names, from 1); 0 for any other name.
class ResultElements {
public:
    enum Own { CalcType = -1, SampleIdent = -2, OnBalance = -3 };
    static constexpr size_t kMaxNames = 128;

    ResultElements()
    {
        const auto& names = ResultNamesUtf8(); // the table keeps pointers into these texts
        Q_ASSERT(names.size() < kMaxNames);
        // The group's own values come first: "CalcType" is also a result name.
        table_.Add("CalcType", CalcType);
        table_.Add("SampleIdent", SampleIdent);
        table_.Add("OnBalance", OnBalance);
        for (size_t i = 0; i < names.size(); ++i)
            if (table_.Find(names[i].constData()) == 0)
                table_.Add(names[i].constData(), int(i) + 1);
        calcTypeItem_ = ResultNameIndex(QStringLiteral("CalcType")) + 1;
    }
    int Find(const char* name) const { return table_.Find(name); }
    int CalcTypeItem() const { return calcTypeItem_; }

private:
    NameTable<int> table_;
    int calcTypeItem_ = 0;
};

// ---------------------------------------------------------------------------------------------------
// The reader

class FileReader {
public:
    FileReader(TALLFiders& all, const QString& path, DbConnection* database) : all_(all), path_(path), database_(database) {}

    bool Read();

private:
    void FirstPass(const Element& root);
    void SecondPass(const Element& root);
    void ReadReference(const Element& e);
    void ReadInfo(const Element& e, bool firstPass);
    template <class Item, class Add>
    void ReadTableRow(const Element& e, const char* name, const FieldTable<Item>& fields, Add&& add);
    template <class Item>
    static bool Unique(std::unordered_map<qint32, Item>& seen, qint32 key, const Item& item, const Element& row,
                       const char* what);
    static void CheckFits(const Element& row, const char* element, const QString& text, int size, const char* column);
    void ReadExLine(const Element& e);

    // A medium-voltage feeder being read: the raw feeder and its nodes by key.
    struct RawFider {
        std::unique_ptr<TFider> fider = std::make_unique<TFider>();
        NodesByGUID nodes;
    };
    void ReadFiders(const Element& e);
    void ReadFider(const Element& e);
    void BuildFider(TFider& raw, const Element& e);
    static void TakeMeasurements(TFiderClass& fider, TFider& raw);
    void ReadNode(const Element& e, RawFider& raw);
    void ReadLine(const Element& e, TFider& fider);
    void ReadSample(const Element& e, RawFider& raw);
    void DropSamplesOfUnknownKinds(RawFider& raw);
    void ReadResults(const Element& e, _TResultbyOwner& results);

    // A 0.38 kV line being read and its nodes by key.
    struct LVContext {
        TLVFider& fider;
        std::unordered_map<qint32, TLVNode*> nodes;
        TLVNode* Node(qint32 guid) const;
    };
    void ReadLVFider(const Element& e);
    void ReadLVNode(const Element& e, LVContext& lv);
    void ReadLVLine(const Element& e, LVContext& lv);
    void ReadLVConsumer(const Element& e, LVContext& lv);
    void ReadLVSample(const Element& e, LVContext& lv);
    void ReadLVLoad(const Element& e, LVContext& lv);
    void AddLeftOut(const QString& line);

    TALLFiders& all_;
    QString path_;
    DbConnection* database_; // of the container's database (FileBD), when there is one
    int itemsRead_ = 0; // feeders and 0.38 kV lines read, for the progress window
    Values values_;
    std::vector<TFiderClass*> needDates_; // feeders whose own sample dates come from the source database
    std::unordered_set<qint32> fiderGUIDs_; // of the feeders built
    // The nodes and lines of the feeders built, by key: the feeder of each (a key 0 is none).
    struct SeenIn {
        size_t order; // the feeder's place among the feeders built
        QString fider;
    };
    std::unordered_map<qint32, SeenIn> nodeGUIDs_, lineGUIDs_;
    size_t seenOf_ = 0;
    // The rows of the small tables read, by key.
    std::unordered_map<qint32, TBalanceItem> balances_;
    std::unordered_map<qint32, TPeriodItem> periods_;
    std::unordered_map<qint32, TStructureItem> structures_;
    std::unordered_map<qint32, TSampleDate> sampleDates_;
    QSet<QString> droppedLines_; // in the list of what reading left out
};

bool FileReader::Read()
{
    all_.Clear();
    all_.FileXML = path_;
    // The container keeps the 0.38 kV lines and links of earlier files; a file refused half-way leaves
    // nothing of its own behind.
    const int linesBefore = all_.LVFiderCount();
    const int linksBefore = all_.ExLines().ExLinesCount();
    try {
        pugi::xml_document document;
        const Element root = LoadExchangeDocument(document, path_);
        FirstPass(root);
        SecondPass(root);
    } catch (...) {
        all_.Clear();
        while (all_.LVFiderCount() > linesBefore)
            all_.DeleteLVFider(all_.LVFiderCount() - 1);
        all_.ExLines().Truncate(linksBefore);
        throw;
    }
    NamePeriodsOfSampleDates(all_);
    AttachExLines(all_, linksBefore);
    all_.CanWriteBD = CheckReferences(all_);
    if (Has(all_.Options, flXML_Read))
        DeriveSampleDateFlags(all_);
    AssignOwnerLevels(all_);
    LinkLVFiders(all_);
    return true;
}

// Passes and the small sections ---------------------------------------------------------------------

void FileReader::FirstPass(const Element& root)
{
    for (const Element& e : root.children()) {
        if (Is(e, "Reference"))
            ReadReference(e);
        else if (Is(e, "INFO"))
            ReadInfo(e, true);
    }
}

enum class Section { None, INFO, Owners, Balances, Periods, Structures, SampleDates, ExLines, Fiders, LVFiders };
const NameTable<Section> kSections{
    {"INFO", Section::INFO},       {"Owners", Section::Owners},         {"Balances", Section::Balances},
    {"Periods", Section::Periods}, {"Structures", Section::Structures}, {"SampleDates", Section::SampleDates},
    {"ExLines", Section::ExLines}, {"Fiders", Section::Fiders},         {"LVFiders", Section::LVFiders},
};

void FileReader::SecondPass(const Element& root)
{
    // A big file takes seconds: the progress window follows the feeders and 0.38 kV lines read.
    int items = 0;
    for (const Element& e : root.children()) {
        const Section section = kSections.Find(e.name());
        if (section == Section::Fiders || section == Section::LVFiders)
            ForEachItem(e, section == Section::Fiders ? "Fider" : "LVFider", [&items](const Element&) { ++items; });
    }
    const ProgressScope progress(items);
    for (const Element& e : root.children()) {
        switch (kSections.Find(e.name())) {
        case Section::None:
            break;
        case Section::INFO:
            ReadInfo(e, false);
            break;
        case Section::Owners:
            ReadTableRow(e, "OwnerItem", kOwnerFields, [this](const TOwnerItem& item, const Element&) { all_.AddOwner(item, true); });
            break;
        case Section::Balances:
            ReadTableRow(e, "BalanceItem", kBalanceFields, [this](const TBalanceItem& item, const Element& row) {
                CheckFits(row, "TEXT", item.Text, kBalanceNameSize, R"("Owners"."Name")");
                if (Unique(balances_, item.Ident, item, row, "балансовые группы"))
                    all_.AddBalance(item);
            });
            break;
        case Section::Periods:
            ReadTableRow(e, "PeriodItem", kPeriodFields, [this](const TPeriodItem& item, const Element& row) {
                CheckFits(row, "Name", item.Name, kPeriodNameSize, R"("Periods"."Name")");
                if (Unique(periods_, item.Ident, item, row, "периоды"))
                    all_.AddPeriod(item);
            });
            break;
        case Section::Structures:
            ReadTableRow(e, "Structure", kStructureFields, [this](const TStructureItem& item, const Element& row) {
                CheckFits(row, "Name", item.Name, kStructureNameSize, R"("Structures"."Name")");
                CheckFits(row, "ShortName", item.ShortName, kStructureShortNameSize, R"("Structures"."ShortName")");
                if (Unique(structures_, item.Ident, item, row, "структуры"))
                    all_.AddStructure(item);
            });
            break;
        case Section::SampleDates:
            ReadTableRow(e, "SampleDate", kSampleDateFields, [this](const TSampleDate& item, const Element& row) {
                if (Unique(sampleDates_, item.Ident, item, row, "даты замеров"))
                    all_.AddSampleDate(item);
            });
            break;
        case Section::ExLines:
            ForEachItem(e, "ExLine", [this](const Element& item) { ReadExLine(item); });
            break;
        case Section::Fiders:
            ReadFiders(e);
            break;
        case Section::LVFiders:
            ForEachItem(e, "LVFider", [this](const Element& item) {
                ReadLVFider(item);
                Interaction().setProgress(++itemsRead_);
                ThrowIfStopRequested();
            });
            break;
        }
    }
}

void FileReader::ReadReference(const Element& e)
{
    RefClasses::TReference& books = all_.Reference;
    books.FilePath = path_;
    try {
        books.ReadXML(e);
    } catch (const RefClasses::RefFormatError& error) {
        throw ExchangeFormatError(error.message());
    }
    books.FileType = 1;
    // A file of the scheme-drawing program: its conductors of type 1 are cables with neutral data.
    if (all_.GenCoors)
        for (const auto& entry : books.Provods().List()) {
            auto& provod = static_cast<RefClasses::TProvod&>(*entry);
            if (provod.ProvodType == 1)
                provod.CableFlag = 2;
        }
}

enum class InfoField { None, IDBD, SOURCE, DecimalSeparator };
const NameTable<InfoField> kInfoFields{
    {"IDBD", InfoField::IDBD}, {"SOURCE", InfoField::SOURCE}, {"DecimalSeparator", InfoField::DecimalSeparator}};

// The first pass shows the source database's identifier and takes the source; both passes take the
// decimal separator ("." or, for anything else, ",").
void FileReader::ReadInfo(const Element& e, bool firstPass)
{
    for (const Element& child : e.children()) {
        switch (kInfoFields.Find(child.name())) {
        case InfoField::None:
            break;
        case InfoField::IDBD:
            values_.Take(child, all_.IDBD);
            if (firstPass)
                Interaction().showMessage(MessageKind::Information, QStringLiteral("IDBD=") + all_.IDBD);
            break;
        case InfoField::SOURCE:
            if (firstPass && values_.Value<QString>(child) == QLatin1String("Tarix"))
                all_.GenCoors = true; // coordinates are generated when the feeders are stored
            break;
        case InfoField::DecimalSeparator:
            SetDecimalSeparator(std::strcmp(child.text().get(), ".") == 0 ? QChar('.') : QChar(','));
            break;
        }
    }
}

// Each item of a table section starts as a fresh row and is added to the container's table.
template <class Item, class Add>
void FileReader::ReadTableRow(const Element& section, const char* name, const FieldTable<Item>& fields, Add&& add)
{
    ForEachItem(section, name, [&](const Element& e) {
        Item item;
        ReadFields(values_, fields, e, item);
        add(item, e);
    });
}

// A row's key met before: the same row again is one row (false: nothing to add), another row under the
// same key makes the file ambiguous, and it is refused.
template <class Item>
bool FileReader::Unique(std::unordered_map<qint32, Item>& seen, qint32 key, const Item& item, const Element& row,
                        const char* what)
{
    const auto [at, added] = seen.emplace(key, item);
    if (added)
        return true;
    if (SameRow(at->second, item))
        return false;
    throw ExchangeFormatError(QStringLiteral("В файле обмена разные %1 с одним ключом %2 (%3)")
                                  .arg(QString::fromUtf8(what), QString::number(key), ElementPath(row)));
}

// A name longer than the field it is stored in is not cut: the file is refused.
void FileReader::CheckFits(const Element& row, const char* element, const QString& text, int size, const char* column)
{
    if (text.size() <= size)
        return;
    throw ExchangeFormatError(QStringLiteral("Значение %1 элемента %2/%3 длиннее %4 знаков, которые вмещает поле %5")
                                  .arg(Quoted(text), ElementPath(row), QString::fromUtf8(element),
                                       QString::number(size), QString::fromUtf8(column)));
}

void FileReader::ReadExLine(const Element& e)
{
    ReadFields(values_, kExLineFields, e, *all_.ExLines().AddExLine());
}

// Medium-voltage feeders ----------------------------------------------------------------------------

void FileReader::ReadFiders(const Element& e)
{
    ForEachItem(e, "Fider", [this](const Element& item) {
        ReadFider(item);
        Interaction().setProgress(++itemsRead_);
        // A program told to stop does not read a big file to its end first.
        ThrowIfStopRequested();
    });
    // The container's sample dates cannot change inside the section: the feeders' own dates are read
    // from the source database for all of them at once.
    if (!needDates_.empty()) {
        if (!database_)
            throw std::logic_error("the feeders' sample dates need the connection of the container's database");
        ReadFidersSampleDates(*database_, all_, needDates_);
        needDates_.clear();
    }
}

void FileReader::ReadFider(const Element& e)
{
    RawFider raw;
    TFider& fider = *raw.fider;
    for (const Element& child : e.children()) {
        if (const Setter<TFider> set = kFiderFields.Find(child.name()))
            set(values_, child, fider);
        else if (Is(child, "Nodes"))
            ForEachItem(child, "Node", [&](const Element& item) { ReadNode(item, raw); });
        else if (Is(child, "Lines"))
            ForEachItem(child, "Line", [&](const Element& item) { ReadLine(item, fider); });
        else if (Is(child, "Samples"))
            for (const Element& item : child.children()) {
                if (Is(item, "Sample") || Is(item, "GenSample"))
                    ReadSample(item, raw);
            }
        else if (Is(child, "Results"))
            for (const Element& group : child.children()) {
                if (Is(group, "WResults"))
                    ForEachItem(group, "Result", [&](const Element& item) { ReadResults(item, *fider.FResults.AddWresult()); });
                else if (Is(group, "PResults"))
                    ForEachItem(group, "Result", [&](const Element& item) { ReadResults(item, *fider.FResults.AddPresult()); });
            }
    }
    DropSamplesOfUnknownKinds(raw);
    BuildFider(fider, e);
}

// A sample of a kind the store does not know is left out and named.
void FileReader::DropSamplesOfUnknownKinds(RawFider& raw)
{
    auto& samples = raw.fider->FSamplesList;
    const auto unknown = [&](const std::unique_ptr<TSample>& s) {
        if (s->TypeOfSample >= _PSamples && s->TypeOfSample <= _PGen)
            return false;
        AddLeftOut(QStringLiteral("Замер объекта %1 фидера %2 за дату %3 не прочитан: неизвестный вид замера %4")
                       .arg(QString::number(s->GUID), Quoted(raw.fider->Name), QString::number(s->SampleIdent),
                            QString::number(int(s->TypeOfSample))));
        return true;
    };
    samples.erase(std::remove_if(samples.begin(), samples.end(), unknown), samples.end());
}

// A working feeder from the raw one, unless the container has a feeder of that key: the first stands
// and the second is named as left out. Reading began with an empty container: the feeders it holds are
// those built here. A node or line key that a feeder built before has too makes the file ambiguous.
void FileReader::BuildFider(TFider& raw, const Element& e)
{
    if (!fiderGUIDs_.insert(raw.GUID).second) {
        AddLeftOut(QStringLiteral("Фидер %1 (ключ %2) не прочитан: в файле обмена уже есть фидер с этим ключом")
                       .arg(Quoted(raw.Name), QString::number(raw.GUID)));
        return;
    }
    // Keys of this feeder are told from those of feeders before by the order in which they were met.
    const size_t first = seenOf_;
    const auto unique = [&](std::unordered_map<qint32, SeenIn>& seen, qint32 key, const char* what) {
        if (key == 0)
            return;
        const auto [at, added] = seen.emplace(key, SeenIn{first, Quoted(raw.Name)});
        if (!added)
            throw ExchangeFormatError(
                QStringLiteral("В файле обмена %1 с одним ключом %2: в фидере %3%4 (%5)")
                    .arg(QString::fromUtf8(what), QString::number(key), at->second.fider,
                         at->second.order == first ? QString() : QStringLiteral(" и в фидере ") + Quoted(raw.Name),
                         ElementPath(e)));
    };
    ++seenOf_;
    for (const auto& node : raw.FNodesList)
        unique(nodeGUIDs_, node->si.GUID, "два узла");
    for (const auto& line : raw.FLinesList)
        unique(lineGUIDs_, line->si.GUID, "две линии");
    TFiderClass& fider = *all_.NewFider(raw.GUID);
    fider.TakeHeader(raw);
    if (Has(fider.Options, flTopology) || FromFile(fider.Options))
        fider.TakeScheme(raw);
    if (Has(fider.Options, flXML_Read))
        TakeMeasurements(fider, raw);
    else if (!all_.FileBD.isEmpty())
        needDates_.push_back(&fider);
}

// The samples and results of a feeder read from a file pass over as they are. The new feeder has no
// results yet and the raw groups were read into fresh objects, so moving them gives what copying them
// group by group and item by item would (the copy costs more than reading them did).
void FileReader::TakeMeasurements(TFiderClass& fider, TFider& raw)
{
    for (auto& sample : raw.FSamplesList)
        fider.AddSample(std::move(sample));
    raw.FSamplesList.clear();
    _TResult& results = fider.Rezults();
    const qint32 fiderIdent = results.FiderIdent;
    results = std::move(raw.FResults);
    results.FiderIdent = fiderIdent;
}

void FileReader::ReadNode(const Element& e, RawFider& raw)
{
    TACNodeLoadInfo& node = *raw.fider->AddNode();
    ReadFields(values_, kNodeFields, e, node);
    node.si._GUID = node.si.GUID;
    raw.nodes[node.si.GUID] = &node;
}

void FileReader::ReadLine(const Element& e, TFider& fider)
{
    TACLineLoadInfo& line = *fider.AddLine();
    for (const Element& child : e.children()) {
        if (const Setter<TACLineLoadInfo> set = kLineFields.Find(child.name()))
            set(values_, child, line);
        else if (IsUpperName(child.name(), "NODE1"))
            values_.TakeInLine(child, line.si.GUID, line.si.node1);
        else if (IsUpperName(child.name(), "NODE2"))
            values_.TakeInLine(child, line.si.GUID, line.si.node2);
        else if (Is(child, "onDoubleLines"))
            ForEachItem(child, "DoubleLine", [&](const Element& item) {
                LineSection section{*line.AddDLine(), line.si.GUID};
                ReadFields(values_, kSectionFields, item, section);
            });
    }
}

void FileReader::ReadSample(const Element& e, RawFider& raw)
{
    TSample& sample = *raw.fider->AddSample();
    sample.LoadType = 1;
    sample.TypeOfSample = Is(e, "GenSample") ? _WGen : _NullVal;
    SampleOfFider target{sample, raw.nodes};
    ReadFields(values_, kSampleFields, e, target);
}

// Medium-voltage and 0.38 kV results alike. Item names outside the result names go to the group's spare
// item and are lost (their values must still be numbers). "CalcType" is both the group's own value,
// written first, and a result name: a second "CalcType" is the item of that name (results read from a
// database carry it), which would be lost otherwise.
void FileReader::ReadResults(const Element& e, _TResultbyOwner& results)
{
    static const ResultElements kElements;
    std::bitset<ResultElements::kMaxNames> held; // names the group has an item of
    bool calcTypeRead = false;
    for (const Element& child : e.children()) {
        if (child.type() != pugi::node_element)
            continue;
        int code = kElements.Find(child.name());
        if (code == ResultElements::CalcType && calcTypeRead)
            code = kElements.CalcTypeItem();
        switch (code) {
        case ResultElements::CalcType:
            values_.Take(child, results.CalcType);
            calcTypeRead = true;
            break;
        case ResultElements::SampleIdent:
            values_.Take(child, results.SampleIdent);
            break;
        case ResultElements::OnBalance:
            values_.Take(child, results.Owner);
            break;
        case 0:
            results.AdItem(QString::fromUtf8(child.name()))->Value = values_.Value<double>(child);
            break;
        default:
            // A name met for the first time needs no search among the items the group has.
            _TResultItem* item = held.test(size_t(code)) ? results.AdItemAt(code - 1) : results.AppendItem(code - 1);
            held.set(size_t(code));
            item->Value = values_.Value<double>(child);
            break;
        }
    }
}

// 0.38 kV lines -------------------------------------------------------------------------------------

// The last node of that key read so far, or none.
TLVNode* FileReader::LVContext::Node(qint32 guid) const
{
    const auto node = nodes.find(guid);
    return node == nodes.end() ? nullptr : node->second;
}

void FileReader::ReadLVFider(const Element& e)
{
    LVContext lv{*all_.NewLVFider(), {}};
    TLVFider& fider = lv.fider;
    for (const Element& child : e.children()) {
        if (const Setter<TLVFider> set = kLVFiderFields.Find(child.name()))
            set(values_, child, fider);
        else if (Is(child, "LVNodes"))
            ForEachItem(child, "LVNode", [&](const Element& item) { ReadLVNode(item, lv); });
        else if (Is(child, "LVLines"))
            ForEachItem(child, "Line", [&](const Element& item) { ReadLVLine(item, lv); });
        else if (Is(child, "LVConsumers"))
            ForEachItem(child, "LVConsumer", [&](const Element& item) { ReadLVConsumer(item, lv); });
        else if (Is(child, "LVSamples"))
            ForEachItem(child, "LVSample", [&](const Element& item) { ReadLVSample(item, lv); });
        else if (Is(child, "LVLoads"))
            ForEachItem(child, "LVLoad", [&](const Element& item) { ReadLVLoad(item, lv); });
        else if (Is(child, "LVWResults"))
            ForEachItem(child, "LVWResult", [&](const Element& item) { ReadResults(item, *fider.Results.AddWresult()); });
    }
}

void FileReader::ReadLVNode(const Element& e, LVContext& lv)
{
    auto node = std::make_unique<TLVNode>();
    ReadFields(values_, kLVNodeFields, e, *node);
    lv.nodes[node->GUID] = node.get();
    lv.fider.AddNode(std::move(node));
}

void FileReader::ReadLVLine(const Element& e, LVContext& lv)
{
    auto line = std::make_unique<TLVLine>();
    for (const Element& child : e.children()) {
        if (const Setter<TLVLine> set = kLVLineFields.Find(child.name()))
            set(values_, child, *line);
        else if (IsUpperName(child.name(), "NODE1"))
            values_.Take(child, line->node1);
        else if (IsUpperName(child.name(), "NODE2"))
            values_.Take(child, line->node2);
    }
    lv.fider.AddLine(std::move(line));
}

// A consumer, sample or load belongs to the line's last node of its key; without one it is dropped.
void FileReader::ReadLVConsumer(const Element& e, LVContext& lv)
{
    auto consumer = std::make_unique<TLVConsumer>();
    OfNode<TLVConsumer> read{*consumer};
    ReadFields(values_, kConsumerFields, e, read);
    if (TLVNode* node = lv.Node(read.node))
        node->Consumer = std::move(consumer);
    else
        AddLeftOut(QStringLiteral("Потребитель узла %1 линии 0,38 кВ %2 не прочитан: такого узла нет в линии")
                       .arg(QString::number(read.node), Quoted(lv.fider.Name)));
}

// An energy sample is the line's own; the node it names must be one of the line's. Samples and loads of
// a node the line lacks are left out and named.
void FileReader::ReadLVSample(const Element& e, LVContext& lv)
{
    auto sample = std::make_unique<TLVSampleClass>();
    OfNode<TLVSampleClass> read{*sample};
    ReadFields(values_, kLVSampleFields, e, read);
    if (lv.Node(read.node))
        lv.fider.AddSample(std::move(sample));
    else
        AddLeftOut(QStringLiteral("Замер узла %1 линии 0,38 кВ %2 за дату %3 не прочитан: такого узла нет в линии")
                       .arg(QString::number(read.node), Quoted(lv.fider.Name), QString::number(sample->SampleIdent)));
}

void FileReader::ReadLVLoad(const Element& e, LVContext& lv)
{
    auto load = std::make_unique<TLVPLoadClass>();
    OfNode<TLVPLoadClass> read{*load};
    ReadFields(values_, kLVLoadFields, e, read);
    if (TLVNode* node = lv.Node(read.node))
        node->PLoads.InsertItem(std::move(load));
    else
        AddLeftOut(QStringLiteral("Нагрузка узла %1 линии 0,38 кВ %2 за дату %3 не прочитана: такого узла нет в линии")
                       .arg(QString::number(read.node), Quoted(lv.fider.Name), QString::number(load->SampleIdent)));
}

// Once each.
void FileReader::AddLeftOut(const QString& line)
{
    if (!droppedLines_.contains(line)) {
        droppedLines_.insert(line);
        all_.ReadLeftOut().append(line);
    }
}

} // namespace

bool ReadXML(TALLFiders& all, const QString& path, DbConnection* database)
{
    return FileReader(all, path, database).Read();
}
