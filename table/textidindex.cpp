#include "table/textidindex.h"

#include <algorithm>

namespace table {

TextIdIndex::TextIdIndex(const TableModel& model) {
    m_indexes.reserve(model.TextAry.size());
    for (std::size_t i = 0; i < model.TextAry.size(); ++i) {
        // Built in index order, so every list is ascending.
        m_indexes[model.TextAry[i].objID].push_back(static_cast<std::int32_t>(i));
    }
}

std::int32_t TextIdIndex::Find(std::int64_t id) const {
    const auto it = m_indexes.find(id);
    return it == m_indexes.end() || it->second.empty() ? -1 : it->second.front();
}

void TextIdIndex::insert(std::int64_t id, std::int32_t index) {
    auto& list = m_indexes[id];
    list.insert(std::lower_bound(list.begin(), list.end(), index), index);
}

void TextIdIndex::erase(std::int64_t id, std::int32_t index) {
    const auto it = m_indexes.find(id);
    if (it == m_indexes.end()) {
        return;
    }
    auto& list = it->second;
    const auto pos = std::lower_bound(list.begin(), list.end(), index);
    if (pos != list.end() && *pos == index) {
        list.erase(pos);
    }
}

void TextIdIndex::Changed(std::int32_t index, std::int64_t from, std::int64_t to) {
    erase(from, index);
    insert(to, index);
}

void TextIdIndex::Appended(std::int32_t index, std::int64_t id) {
    m_indexes[id].push_back(index);
}

void TextIdIndex::RemovedLast(std::int32_t index, std::int64_t id) {
    erase(id, index);
}

} // namespace table
