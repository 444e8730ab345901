// SPDX-License-Identifier: Apache-2.0

#include "table/textidindex.h"

#include <algorithm>

namespace table {

namespace {

// Compares entries with entries or with a bare id, so equal_range can search m_built with an int64
// key; the key overloads read the id from either side.
struct ById {
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return key(a) < key(b);
    }
    static std::int64_t key(std::int64_t id) { return id; }
    template <class E>
    static std::int64_t key(const E& entry) {
        return entry.id;
    }
};

// Searches one id's range of m_built by index, which is ascending there because the constructor's
// sort is stable.
struct ByIndex {
    template <class E>
    bool operator()(const E& entry, std::int32_t index) const {
        return entry.index < index;
    }
};

} // namespace

TextIdIndex::TextIdIndex(const TableModel& model) {
    m_built.reserve(model.TextAry.size());
    for (std::size_t i = 0; i < model.TextAry.size(); ++i) {
        m_built.push_back(Entry{model.TextAry[i].objID, static_cast<std::int32_t>(i), false});
    }
    // Stable: the indexes of one id stay ascending.
    std::stable_sort(m_built.begin(), m_built.end(), ById{});
}

// Within the id's range, the first entry not struck out holds its lowest built index; the front of
// its later list is then taken when smaller. Example: built indexes 3 (struck out) and 7, later
// list {5}: the range gives 7, the later list 5, so 5 is returned.
std::int32_t TextIdIndex::Find(std::int64_t id) const {
    std::int32_t found = -1;
    const auto range = std::equal_range(m_built.begin(), m_built.end(), id, ById{});
    for (auto it = range.first; it != range.second; ++it) {
        if (!it->struckOut) {
            found = it->index;
            break;
        }
    }
    const auto later = m_later.find(id);
    if (later != m_later.end() && !later->second.empty() &&
        (found < 0 || later->second.front() < found)) {
        found = later->second.front();
    }
    return found;
}

// Inserting at lower_bound keeps each later list ascending, so front() in Find is its lowest
// index.
void TextIdIndex::insert(std::int64_t id, std::int32_t index) {
    auto& list = m_later[id];
    list.insert(std::lower_bound(list.begin(), list.end(), index), index);
}

// An index still live in m_built is only struck out; only when it is absent there or already
// struck out is it taken from the later list, where an index given by Changed or Appended sits.
void TextIdIndex::erase(std::int64_t id, std::int32_t index) {
    const auto range = std::equal_range(m_built.begin(), m_built.end(), id, ById{});
    const auto built = std::lower_bound(range.first, range.second, index, ByIndex{});
    if (built != range.second && built->index == index && !built->struckOut) {
        built->struckOut = true;
        return;
    }
    const auto later = m_later.find(id);
    if (later == m_later.end()) {
        return;
    }
    auto& list = later->second;
    const auto pos = std::lower_bound(list.begin(), list.end(), index);
    if (pos != list.end() && *pos == index) {
        list.erase(pos);
    }
}

// Erasing before inserting means a change whose from equals to leaves the index present, under its
// later list.
void TextIdIndex::Changed(std::int32_t index, std::int64_t from, std::int64_t to) {
    erase(from, index);
    insert(to, index);
}

void TextIdIndex::Appended(std::int32_t index, std::int64_t id) {
    insert(id, index);
}

void TextIdIndex::RemovedLast(std::int32_t index, std::int64_t id) {
    erase(id, index);
}

} // namespace table
