/*
 * Holds owned lists of samples, loads, nodes and lines, each reached by index through At, which
 * gives nullptr out of range. It also rewrites keys across those lists: UpdateLineNode renumbers
 * line ends, each end at most once, and UpdateSampleDates moves one sample key through the
 * samples, the node loads and the results.
 */
#include "exchange/LVFider.h"

namespace {

template <typename T>
T* At(const std::vector<std::unique_ptr<T>>& list, int index)
{
    return index >= 0 && index < int(list.size()) ? list[size_t(index)].get() : nullptr;
}

} // namespace

TLVSampleClass* TLVSamplesClass::AddItem()
{
    FList.push_back(std::make_unique<TLVSampleClass>());
    return FList.back().get();
}

TLVSampleClass* TLVSamplesClass::Item(int index) const { return At(FList, index); }
TLVPLoadClass* TLVPLoadsClass::Item(int index) const { return At(FList, index); }

TLVLine* TcommonFider::Line(int index) const { return At(FLines, index); }
TLVNode* TcommonFider::Node(int index) const { return At(FNodes, index); }

TLVNode* TcommonFider::FindNode(qint32 guid) const
{
    // The search runs from the end, so with a repeated key this gives the last node, whereas
    // GetNodeByGUID gives the first.
    for (auto it = FNodes.rbegin(); it != FNodes.rend(); ++it)
        if ((*it)->GUID == guid)
            return it->get();
    return nullptr;
}

TLVNode* TcommonFider::GetNodeByGUID(qint32 guid) const
{
    for (const auto& node : FNodes)
        if (node->GUID == guid)
            return node.get();
    return nullptr;
}

void TcommonFider::UpdateLineNode(qint32 oldIdent, qint32 newIdent)
{
    if (oldIdent == newIdent)
        return;
    for (const auto& line : FLines) {
        // The up flags keep an end from being rewritten twice. After 5→7 and then 7→9, an end that
        // was 5 stays 7, while an end that was 7 from the start becomes 9.
        if (line->node1 == oldIdent && !line->nod1_up) {
            line->node1 = newIdent;
            line->nod1_up = true;
        }
        if (line->node2 == oldIdent && !line->nod2_up) {
            line->node2 = newIdent;
            line->nod2_up = true;
        }
    }
}

void TLVFider::UpdateSampleDates(qint32 newId, qint32 oldId)
{
    if (newId == oldId)
        return;
    UpdateSampleGuid(newId, oldId);
    for (const auto& node : FNodes)
        for (int i = 0; i < node->PLoads.Count(); ++i) {
            TLVPLoadClass* load = node->PLoads.Item(i);
            if (load->SampleIdent == oldId)
                load->SampleIdent = newId;
        }
    Results.ReplaceSampleIdent(newId, oldId);
}

void TLVFider::UpdateSampleGuid(qint32 newId, qint32 oldId)
{
    for (int i = 0; i < Samples.Count(); ++i) {
        TLVSampleClass* sample = Samples.Item(i);
        if (sample->SampleIdent == oldId)
            sample->SampleIdent = newId;
    }
}

void TLVFider::Clear()
{
    Samples.Clear();
    Results.WClear();
    Results.PClear();
    FNodes.clear();
    FLines.clear();
}
