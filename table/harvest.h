// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "cadlink/automation.h"
#include "table/tablemodel.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace table {

// The name of the temporary selection set that carries a pick.
inline constexpr std::u16string_view kTempSelectionName = u"ssTemp";
// The pick filter's value: texts and every type whose name ends in LINE.
inline constexpr std::u16string_view kPickFilterValue = u"TEXT,*LINE";

// The drawing's selection set "ssTemp", emptied, or a new one when there is none.
std::shared_ptr<cadlink::PickSet> GetTempSelection(cadlink::CadDoc& doc);

// The filter "entity type is TEXT or ends in LINE".
cadlink::PickFilter TablePickFilter();

// Reads the picked entities into fresh line and text lists.
//
// For each member in order, `beforeEntity(k)` runs first (status, progress, pending events);
// then a polyline adds its segments (closing back to the first vertex when closed) and logs
// "len=" with its vertex count, a line adds itself, a text (or a multi-line text, which a pick
// holds only when the CAD offers them as cells) adds its position (the alignment
// point for alignment code 1, otherwise the insertion point), code, value and id; other
// classes add nothing. Entities with a non-finite x or y add nothing; z is not looked at. A failing
// call throws and leaves `model` untouched; on success LineAry and TextAry are replaced.
void HarvestPick(cadlink::PickSet& pickSet, std::int32_t memberCount, TableModel& model,
                 const std::function<void(std::int32_t k)>& beforeEntity,
                 const std::function<void(std::u16string_view)>& log);

} // namespace table
