/*
 * Holds one medium-voltage feeder as the container keeps it. TFiderClass owns the feeder's nodes,
 * lines, links, samples, results and its own sample-date table, and wraps each node, line and
 * sample in a small holder. A raw TFider is taken over in steps (header, scheme, measurements);
 * its objects are moved, so the source lists end up empty. Unless the options mark file data, node
 * and line holders report their balance groups and structures through container callbacks. While
 * storing, the key-mapping methods rewrite line ends and sample keys to the keys the target
 * assigns.
 */
#include "exchange/FiderClass.h"

#include "exchange/ExchangeInteraction.h"

#include <utility>

namespace {

template <typename T>
T* At(const std::vector<std::unique_ptr<T>>& list, int index)
{
    // Any index outside [0, size), negative ones included, gives nullptr rather than touching the
    // vector.
    return index >= 0 && index < int(list.size()) ? list[size_t(index)].get() : nullptr;
}

template <typename T>
void EraseAt(std::vector<T>& list, int index)
{
    // An out-of-range index is ignored, so deleting at -1 or past the end changes nothing.
    if (index >= 0 && index < int(list.size()))
        list.erase(list.begin() + index);
}

// What a feeder's own sample dates keep of the container's selection: the four checked members and the
// four unused high bits; the change and grey marks are the options window's business.
constexpr TStateCheck kAdoptedSelection = 0xF0C3;

} // namespace

// ---------------------------------------------------------------------------------------------------

TSampleClass::TSampleClass() : FSample(std::make_unique<TSample>())
{
    FSample->GUID = -1;
    FSample->LoadType = 1;
}

// A null node is replaced by a default-constructed one, so Node() can always be dereferenced.
TNodeClass::TNodeClass(std::unique_ptr<TACNodeLoadInfo> node, flOption options, const TAddBalance& addBalance)
    : FNode(node ? std::move(node) : std::make_unique<TACNodeLoadInfo>()), FAddBalance(addBalance)
{
    // Data from a file brings its balance groups in its own section; the reader fills the table.
    if (!FromFile(options) && FAddBalance)
        FAddBalance(FNode->si.Balance);
}

// As with nodes, a null line becomes a default line. The balance group is reported before the
// structure.
TLineClass::TLineClass(std::unique_ptr<TACLineLoadInfo> line, flOption options, const TAddStructure& addStructure,
                       const TAddBalance& addBalance)
    : FLine(line ? std::move(line) : std::make_unique<TACLineLoadInfo>()),
      FAddBalance(addBalance),
      FAddStructure(addStructure)
{
    if (FromFile(options)) // the reader fills the tables from the file's sections
        return;
    if (FAddBalance)
        FAddBalance(FLine->si.onBalance);
    if (FAddStructure)
        FAddStructure(FLine->si.Structure);
}

// ---------------------------------------------------------------------------------------------------

TFiderClass::TFiderClass(qint32 fiderGUID, TTableSampleDates* mainSampleDates, const flOption* mainOptions,
                         TFindSampleDate findSampleDate, TAddStructure addStructure, TAddBalance addBalance,
                         TAddOwner addOwner)
    : FMainOptions(mainOptions),
      FMainSampleDates(mainSampleDates),
      FAddOwner(std::move(addOwner)),
      FAddBalance(std::move(addBalance)),
      FAddStructure(std::move(addStructure)),
      FFindSampleDate(std::move(findSampleDate))
{
    // Without the container's options the feeder keeps kDefaultOptions. Take the scheme only after
    // this, because each node and line holder copies Options to decide whether to report its
    // tables.
    if (mainOptions)
        Options = *mainOptions;
    // Goes through SetGUID so that the results carry the feeder's key from the start.
    SetGUID(fiderGUID);
}

void TFiderClass::SetGUID(qint32 value)
{
    FGUID = value;
    FRezults.FiderIdent = value;
}

void TFiderClass::TakeHeader(const TFider& source)
{
    Name = source.Name;
    Dkor = source.Dkor;
    // The raw feeder's OunerGUID is the section key.
    OwnerGUID = source.OunerGUID;
    Unom = source.Unom;
}

void TFiderClass::TakeScheme(TFider& source)
{
    // Nodes and lines are moved out one by one, and the source lists are then cleared so that no
    // moved-from null pointers stay behind.
    for (auto& node : source.FNodesList)
        AddNode(std::move(node));
    source.FNodesList.clear();
    for (auto& line : source.FLinesList)
        AddLine(std::move(line));
    source.FLinesList.clear();
    // Links are copied, not moved, so the source keeps its own links. AddExLine copies only the
    // two node keys and the state.
    for (int i = 0; i < source.FExLines.ExLinesCount(); ++i)
        AddExLine(*source.FExLines.ExLine(i));
}

void TFiderClass::TakeMeasurements(TFider& source)
{
    // Samples are moved like the scheme objects, but the results are copied field by field through
    // CopyFrom.
    for (auto& sample : source.FSamplesList)
        AddSample(std::move(sample));
    source.FSamplesList.clear();
    FRezults.CopyFrom(source.FResults);
}

void TFiderClass::ReportOwners(const TOwners& owners) const
{
    // Without an owner callback nothing is reported.
    if (!FAddOwner)
        return;
    // Reports in the order section, station, RES, PES, company, each with isRead set to true.
    for (const TOwnerItem* owner : {&owners.Section, &owners.Station, &owners.RES, &owners.PES, &owners.AOEnerg})
        FAddOwner(*owner, true);
}

// Nodes ---------------------------------------------------------------------------------------------

TNodeClass* TFiderClass::NodeAt(int index) const { return At(FNodes, index); }

TNodeClass* TFiderClass::NodeByGUID(qint32 guid) const
{
    // A linear search that returns the first node with that key.
    for (const auto& node : FNodes)
        if (node->Node().si.GUID == guid)
            return node.get();
    return nullptr;
}

TACNodeLoadInfo* TFiderClass::FindNode(qint32 guid) const
{
    TNodeClass* node = NodeByGUID(guid);
    return node ? &node->Node() : nullptr;
}

void TFiderClass::AddNode(std::unique_ptr<TACNodeLoadInfo> node)
{
    FNodes.push_back(std::make_unique<TNodeClass>(std::move(node), Options, FAddBalance));
}

// Lines and links -----------------------------------------------------------------------------------

TLineClass* TFiderClass::LineAt(int index) const { return At(FLines, index); }
void TFiderClass::DeleteLine(int index) { EraseAt(FLines, index); }

void TFiderClass::AddLine(std::unique_ptr<TACLineLoadInfo> line)
{
    FLines.push_back(std::make_unique<TLineClass>(std::move(line), Options, FAddStructure, FAddBalance));
}

TExLine* TFiderClass::ExLineAt(int index) const { return At(FExLines, index); }

void TFiderClass::AddExLine(const TExLine& line)
{
    // The other feeder's key is not carried: the link is resolved through the node keys.
    auto copy = std::make_unique<TExLine>();
    copy->GUID1 = line.GUID1;
    copy->GUID2 = line.GUID2;
    copy->State = line.State;
    FExLines.push_back(std::move(copy));
}

// Samples and results -------------------------------------------------------------------------------

TSampleClass* TFiderClass::SampleAt(int index) const { return At(FSamples, index); }

TSampleClass* TFiderClass::AddSample(std::unique_ptr<TSample> sample)
{
    FSamples.push_back(sample ? std::make_unique<TSampleClass>(std::move(sample)) : std::make_unique<TSampleClass>());
    return FSamples.back().get();
}

void TFiderClass::DeleteSample(int index) { EraseAt(FSamples, index); }

void TFiderClass::ClearRezults()
{
    FRezults.WClear();
    FRezults.PClear();
}

// Key mapping ---------------------------------------------------------------------------------------

void TFiderClass::UpdateLineNode(qint32 oldIdent, qint32 newIdent)
{
    // Mapping a key onto itself would mark ends as already updated, so it is skipped.
    if (oldIdent == newIdent)
        return;
    for (const auto& holder : FLines) {
        TACLineSaveInfo& si = holder->Line().si;
        // The Up flag makes each end change at most once. For example, after the mapping 5→7, a
        // later mapping 7→9 leaves the end at 7, because the 7 is already a target key and not the
        // file's key 7.
        if (si.node1 == oldIdent && !si.Node1_Up) {
            si.node1 = newIdent;
            si.Node1_Up = true;
        }
        if (si.node2 == oldIdent && !si.Node2_Up) {
            si.node2 = newIdent;
            si.Node2_Up = true;
        }
    }
}

// The arguments come new first, then old, the reverse of UpdateLineNode.
void TFiderClass::ReplaceSampleIdent(qint32 newIdent, qint32 oldIdent)
{
    if (newIdent == oldIdent)
        return;
    for (const auto& holder : FSamples)
        if (holder->Sample().SampleIdent == oldIdent)
            holder->Sample().SampleIdent = newIdent;
    // The results keep their own copy of the sample idents and must follow the same mapping.
    FRezults.ReplaceSampleIdent(newIdent, oldIdent);
}

void TFiderClass::ReplaceSampleOwner(qint32 newGuid, qint32 oldGuid)
{
    for (const auto& holder : FSamples)
        if (holder->Sample().GUID == oldGuid) {
            holder->Sample().GUID = newGuid;
            holder->UpdatedGuid = true;
        }
}

// Sample dates --------------------------------------------------------------------------------------

bool TFiderClass::FindSampleDateIndex(qint32 ident, int& index) const
{
    // The row index from FindSampleDateRow, or a negative value when the ident is absent. The
    // caller sees this value in `index` as well as in the bool.
    index = FindSampleDateRow(FSampleDates, ident);
    return index >= 0;
}

void TFiderClass::DeleteSampleDate(int index) { EraseAt(FSampleDates, index); }

void TFiderClass::AdoptMainSelection()
{
    for (TSampleDate& row : FSampleDates) {
        int index = -1;
        if (FFindSampleDate)
            if (const TSampleDate* main = FFindSampleDate(row.Ident, index))
                row.selected = main->selected;
        row.selected &= kAdoptedSelection;
    }
}

QString TFiderClass::StringSamleDates(TrecordCheck typeSamples) const
{
    // The result always starts with "-1", so it is never empty. For example, P rows 3 and 8 that
    // are both selected give "-1,3,8", and an unknown kind gives "-1" alone.
    QString result = QStringLiteral("-1");
    bool TSampleDate::* kind = nullptr;
    switch (typeSamples) {
    case _CheckedP:
        kind = &TSampleDate::P;
        break;
    case _CheckedW:
        kind = &TSampleDate::W;
        break;
    case _CheckedPr:
        kind = &TSampleDate::Pr;
        break;
    case _CheckedWr:
        kind = &TSampleDate::Wr;
        break;
    default:
        return result;
    }
    const TTableSampleDates* table = &FSampleDates;
    // The container's table is used only while the feeder's own table is empty, not in addition to
    // it.
    if (table->empty() && FMainSampleDates)
        table = FMainSampleDates;
    for (const TSampleDate& row : *table)
        if (row.*kind && Has(row.selected, typeSamples))
            result += QLatin1Char(',') + QString::number(row.Ident);
    return result;
}

bool TFiderClass::ChangeOptions()
{
    // The window edits a copy, so a cancelled edit leaves Options as they were.
    flOption chosen = Options;
    if (!EditExchangeOptions(chosen, FSampleDates, false))
        return false;
    Options = chosen;
    // Confirmed options clear the grey power and energy marks on every own row.
    for (TSampleDate& row : FSampleDates) {
        Exclude(row.selected, _IsGrayP);
        Exclude(row.selected, _IsGrayW);
    }
    return true;
}

bool EditExchangeOptions(flOption& options, TTableSampleDates& table, bool silent)
{
    // A silent call returns true and leaves the options and the table untouched.
    if (silent) // the window would start from these options and nobody changes them
        return true;
    flOption chosen = options;
    if (!ExchangeUi().editExchangeOptions(chosen, table))
        return false;
    options = chosen;
    return true;
}
