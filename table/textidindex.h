#pragma once

#include "table/tablemodel.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace table {

// FindTextByObjId in constant time for one run over the model: for every id, the indexes of
// TextAry that carry it, ascending. The run reports each change it makes to TextAry's ids.
class TextIdIndex {
public:
    explicit TextIdIndex(const TableModel& model);

    // The lowest index whose objID is id; -1 when none. Same answer as
    // TableModel::FindTextByObjId as long as every change was reported.
    [[nodiscard]] std::int32_t Find(std::int64_t id) const;
    // Record `index` changed its objID from `from` to `to`.
    void Changed(std::int32_t index, std::int64_t from, std::int64_t to);
    // A record with `id` was appended at `index` (the new last index).
    void Appended(std::int32_t index, std::int64_t id);
    // The last record, at `index` with `id`, was removed again.
    void RemovedLast(std::int32_t index, std::int64_t id);

private:
    void insert(std::int64_t id, std::int32_t index);
    void erase(std::int64_t id, std::int32_t index);

    std::unordered_map<std::int64_t, std::vector<std::int32_t>> m_indexes;
};

} // namespace table
