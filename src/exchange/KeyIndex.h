#pragma once
// The first row of each key in a table that grows at its end: lookups in constant time that still give
// the first row of a key, as a search from the top would.
//
// The table's owner reports the rows it appends. Whatever else may have changed the table (a row
// removed, rows handed out by position for change, the table replaced or swapped) makes the index stale,
// and the next lookup builds it anew from the table, once.

#include <cstddef>
#include <unordered_map>

template <class Key>
class KeyIndex {
public:
    // The index of the first row with `key` in a table of `size` rows whose row i has the key
    // `keyOf(i)`; -1 when no row has it.
    template <class KeyOf>
    int Find(const Key& key, size_t size, KeyOf&& keyOf) const
    {
        if (stale_ || indexed_ != size)
            Rebuild(size, keyOf);
        const auto found = first_.find(key);
        return found == first_.end() ? -1 : found->second;
    }

    // A row with `key` was appended to the table, which had `size` rows before.
    void Appended(const Key& key, size_t size)
    {
        if (stale_ || indexed_ != size)
            return; // the next lookup rebuilds it anyway
        first_.try_emplace(key, int(size));
        ++indexed_;
    }

    // The table may have changed otherwise than by appends.
    void Invalidate() const { stale_ = true; }

    // The table was emptied.
    void Clear()
    {
        first_.clear();
        indexed_ = 0;
        stale_ = false;
    }

private:
    template <class KeyOf>
    void Rebuild(size_t size, KeyOf& keyOf) const
    {
        first_.clear();
        first_.reserve(size);
        for (size_t i = 0; i < size; ++i)
            first_.try_emplace(keyOf(i), int(i));
        indexed_ = size;
        stale_ = false;
    }

    mutable std::unordered_map<Key, int> first_;
    mutable size_t indexed_ = 0;
    mutable bool stale_ = false;
};
