// SPDX-License-Identifier: Apache-2.0

#include "table/harvest.h"

#include <cmath>
#include <string>

namespace table {

namespace {

// z is never used (the boundaries and the cell look-ups read x and y alone), so a drawing
// whose z is not finite still gives its lines and texts.
bool finite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

std::u16string decimal(std::int64_t value) {
    const std::string s = std::to_string(value);
    return {s.begin(), s.end()};
}

void harvestPolyline(cadlink::CadPoly& poly, std::vector<TVnxLine>& lines,
                     const std::function<void(std::u16string_view)>& log) {
    std::vector<double> v = poly.Vertices();
    if (poly.IsClosed() && v.size() >= 2) {
        v.push_back(v[0]);
        v.push_back(v[1]);
    }
    const std::size_t m = v.size() / 2;
    log(u"len=" + decimal(static_cast<std::int64_t>(m)));
    for (std::size_t p = 0; p + 1 < m; ++p) {
        const TVnxLine line{{v[2 * p], v[2 * p + 1], 0}, {v[2 * p + 2], v[2 * p + 3], 0}};
        if (finite(line.st) && finite(line.ed)) {
            lines.push_back(line);
        }
    }
}

} // namespace

std::shared_ptr<cadlink::PickSet> GetTempSelection(cadlink::CadDoc& doc) {
    const auto sets = doc.PickSets();
    const std::int32_t n = sets->PickSetCount();
    for (std::int32_t i = 0; i < n; ++i) {
        auto set = sets->PickSetAt(i);
        if (set->PickSetName() == kTempSelectionName) {
            set->ClearMembers();
            return set;
        }
    }
    return sets->AddPickSet(std::u16string(kTempSelectionName));
}

cadlink::PickFilter TablePickFilter() {
    return {{0}, {std::u16string(kPickFilterValue)}};
}

void HarvestPick(cadlink::PickSet& pickSet, std::int32_t memberCount, TableModel& model,
                 const std::function<void(std::int32_t k)>& beforeEntity,
                 const std::function<void(std::u16string_view)>& log) {
    // Harvest into fresh lists so that a failure part-way leaves the previous harvest, and so
    // the grid and the model stay in step.
    std::vector<TVnxLine> lines;
    std::vector<TVnxText> texts;
    // Every member adds at most one text, and one line unless it is a polyline: room for as
    // many as there are members spares growing the lists (and copying them) as they fill.
    const auto members = static_cast<std::size_t>(memberCount > 0 ? memberCount : 0);
    lines.reserve(members);
    texts.reserve(members);
    for (std::int32_t k = 0; k < memberCount; ++k) {
        beforeEntity(k);
        const auto entity = pickSet.MemberAt(k);
        const std::u16string className = entity->ClassName();
        if (className == u"AcDbPolyline") {
            harvestPolyline(*cadlink::AsPoly(entity), lines, log);
        } else if (className == u"AcDbLine") {
            const auto line = cadlink::AsLine(entity);
            const TVnxLine segment{line->StartPoint(), line->EndPoint()};
            if (finite(segment.st) && finite(segment.ed)) {
                lines.push_back(segment);
            }
        } else if (className == u"AcDbText" || className == u"AcDbMText") {
            // Multi-line texts reach here only when the CAD was asked to pick them too.
            const auto text = cadlink::AsText(entity);
            TVnxText record;
            record.code = text->AlignCode();
            record.objID = text->ObjectId();
            record.sText = text->TextValue();
            record.base = record.code == 1 ? text->AlignPoint() : text->InsertPoint();
            record.multiLine = className == u"AcDbMText";
            if (finite(record.base)) {
                texts.push_back(std::move(record));
            }
        }
    }
    model.LineAry = std::move(lines);
    model.TextAry = std::move(texts);
}

} // namespace table
