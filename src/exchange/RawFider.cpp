/*
 * Gives the raw feeder classes their list access over vectors of owned pointers. Each Add appends
 * a default-constructed item and returns a pointer to it, which stays valid while the list holds
 * that item; index lookups return null outside the list, and key lookups scan it linearly.
 */
#include "exchange/RawFider.h"

namespace {

template <typename T>
T* At(const std::vector<std::unique_ptr<T>>& list, int index)
{
    // A negative or too large index yields null rather than an error, so callers must check the
    // result.
    return index >= 0 && index < int(list.size()) ? list[size_t(index)].get() : nullptr;
}

template <typename T>
T* Append(std::vector<std::unique_ptr<T>>& list)
{
    list.push_back(std::make_unique<T>());
    return list.back().get();
}

} // namespace

TDoubleLine* TACLineLoadInfo::AddDLine() { return Append(FDLines); }
TDoubleLine* TACLineLoadInfo::DLine(int index) const { return At(FDLines, index); }

TExLine* TExLines::AddExLine() { return Append(FList); }
TExLine* TExLines::ExLine(int index) const { return At(FList, index); }

TACNodeLoadInfo* TFider::AddNode() { return Append(FNodesList); }
TACLineLoadInfo* TFider::AddLine() { return Append(FLinesList); }
TSample* TFider::AddSample() { return Append(FSamplesList); }
TACNodeLoadInfo* TFider::Node(int index) const { return At(FNodesList, index); }
TACLineLoadInfo* TFider::Line(int index) const { return At(FLinesList, index); }

TACNodeLoadInfo* TFider::FindNode(qint32 guid) const
{
    // Scanning from the back makes the last node added with that key win; GetNodeByGUID below
    // scans forward and returns the first.
    for (auto it = FNodesList.rbegin(); it != FNodesList.rend(); ++it)
        if ((*it)->si.GUID == guid)
            return it->get();
    return nullptr;
}

TACNodeLoadInfo* TFider::GetNodeByGUID(qint32 guid) const
{
    for (const auto& node : FNodesList)
        if (node->si.GUID == guid)
            return node.get();
    return nullptr;
}

TACLineLoadInfo* TFider::FindLine(qint32 guid) const
{
    for (const auto& line : FLinesList)
        if (line->si.GUID == guid)
            return line.get();
    return nullptr;
}
