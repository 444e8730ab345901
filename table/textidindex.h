// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "table/tablemodel.h"

#include <cstdint>
#include <map>
#include <vector>

namespace table {

// FindTextByObjId in logarithmic time for one run over the model: for every id, the indexes
// of TextAry that carry it, ascending. The run reports each change it makes to TextAry's ids.
//
// A drawing's texts number in the hundreds of thousands while a run changes a few thousand:
// the ids as built sit in one sorted array (16 bytes a text), a record that loses its id is
// struck out there, and the ids given later are kept beside it.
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
    struct Entry {
        std::int64_t id;
        std::int32_t index;
        bool struckOut; // the record no longer carries id
    };

    void insert(std::int64_t id, std::int32_t index);
    void erase(std::int64_t id, std::int32_t index);

    // The ids as built, by id and then index; an index struck out is not given back.
    std::vector<Entry> m_built;
    // The ids given since, each with its ascending indexes.
    std::map<std::int64_t, std::vector<std::int32_t>> m_later;
};

} // namespace table
