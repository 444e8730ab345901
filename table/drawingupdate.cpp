// SPDX-License-Identifier: Apache-2.0

#include "table/drawingupdate.h"

#include <algorithm>
#include <string>

namespace table {

namespace {

// Builds, for example, "Row= 3, Col= 2 : message". The prefix holds only ASCII digits and letters,
// so widening it byte by byte into UTF-16 is exact.
std::u16string cellLine(int row, int col, std::u16string_view message) {
    const std::string prefix = "Row= " + std::to_string(row) + ", Col= " + std::to_string(col);
    std::u16string line(prefix.begin(), prefix.end());
    line += u" : ";
    line += message;
    return line;
}

constexpr std::u16string_view kInvalidId = u"無効な ObjectID です.";
constexpr std::u16string_view kNoReference = u"参照可能な ObjectID が見つかりません.";
constexpr std::u16string_view kFormattingDropped = u"MTEXT の文字書式を外しました.";

// The offsets of text `index` inside its cell, when its position lies strictly inside the
// table.
std::optional<ReferenceText> referenceAt(const TableModel& model, std::int32_t index,
                                         std::int64_t id) {
    // Lookups return -1 for an unknown id; any negative index means there is no reference.
    if (index < 0) {
        return std::nullopt;
    }
    const Point3& base = model.TextAry[static_cast<std::size_t>(index)].base;
    // A negative column or row from these lookups means the point is outside the table. Otherwise
    // the offsets are taken from that column's and row's boundary: base.x = 105 with TateAry[c] =
    // 100 gives dx = 5.
    const std::int32_t c = model.FindColByX(base.x);
    const std::int32_t k = model.FindRowByY(base.y);
    if (c < 0 || k < 0) {
        return std::nullopt;
    }
    return ReferenceText{id, base.x - model.TateAry[static_cast<std::size_t>(c)],
                         base.y - model.YokoAry[static_cast<std::size_t>(k)]};
}

} // namespace

std::optional<ReferenceText> FindReferenceText(const grid::StringGrid& grid, int col,
                                               const TableModel& model) {
    // The scan starts at row 2 and stops at the first bound row that yields a reference, so it
    // returns the topmost one. An id of 0 marks an unbound cell.
    for (int r = 2; r < grid.RowCount(); ++r) {
        const std::int64_t id = grid.Objects(col, r);
        if (id == 0) {
            continue;
        }
        if (auto ref = referenceAt(model, model.FindTextByObjId(id), id)) {
            return ref;
        }
    }
    return std::nullopt;
}

// One pass over the grid. Because r increases, each column's list is built in ascending order,
// which Bound and Unbound rely on for their binary search.
ReferenceFinder::ReferenceFinder(const grid::StringGrid& grid, const TableModel& model,
                                 const TextIdIndex& index)
    : m_grid(grid), m_model(model), m_index(index),
      m_boundRows(static_cast<std::size_t>(grid.ColCount())) {
    for (int c = 0; c < grid.ColCount(); ++c) {
        auto& rows = m_boundRows[static_cast<std::size_t>(c)];
        for (int r = 2; r < grid.RowCount(); ++r) {
            if (grid.Objects(c, r) != 0) {
                rows.push_back(r); // ascending
            }
        }
    }
}

// It walks the same rows in the same top-down order as FindReferenceText. The difference is that
// it resolves each id through the TextIdIndex instead of the model's FindTextByObjId.
std::optional<ReferenceText> ReferenceFinder::Find(int col) const {
    if (col < 0 || col >= static_cast<int>(m_boundRows.size())) {
        return std::nullopt;
    }
    for (const int r : m_boundRows[static_cast<std::size_t>(col)]) {
        const std::int64_t id = m_grid.Objects(col, r);
        if (auto ref = referenceAt(m_model, m_index.Find(id), id)) {
            return ref;
        }
    }
    return std::nullopt;
}

// The list stays sorted and free of duplicates. Rows below 2 are ignored, as in the constructor.
// For example, {2, 5, 9} with Bound(c, 7) becomes {2, 5, 7, 9}, and a second Bound(c, 7) changes
// nothing.
void ReferenceFinder::Bound(int col, int row) {
    if (row >= 2 && col >= 0 && col < static_cast<int>(m_boundRows.size())) {
        auto& rows = m_boundRows[static_cast<std::size_t>(col)];
        const auto at = std::lower_bound(rows.begin(), rows.end(), row);
        if (at == rows.end() || *at != row) {
            rows.insert(at, row);
        }
    }
}

// Unbinding a row that is not listed, including any row below 2, leaves the list unchanged.
void ReferenceFinder::Unbound(int col, int row) {
    if (col >= 0 && col < static_cast<int>(m_boundRows.size())) {
        auto& rows = m_boundRows[static_cast<std::size_t>(col)];
        const auto at = std::lower_bound(rows.begin(), rows.end(), row);
        if (at != rows.end() && *at == row) {
            rows.erase(at);
        }
    }
}

namespace {

// Holds the state of one UpdateDrawing run. m_index is declared before m_finder, so it is built
// first, and the finder keeps a reference to it.
class UpdateWalk {
public:
    UpdateWalk(cadlink::CadDoc& doc, grid::StringGrid& grid, TableModel& model,
               const std::function<void(std::u16string_view)>& log)
        : m_doc(doc), m_grid(grid), m_model(model), m_log(log), m_index(model),
          m_finder(grid, model, m_index) {}

    void boundCell(int col, int row, std::int64_t id, const std::u16string& value);
    void newText(int col, int row, const std::u16string& value);

    UpdateResult result;

private:
    cadlink::CadDoc& m_doc;
    grid::StringGrid& m_grid;
    TableModel& m_model;
    // A reference to the caller's callback, so the walk must not outlive the UpdateDrawing call
    // that creates it.
    const std::function<void(std::u16string_view)>& m_log;
    TextIdIndex m_index;
    ReferenceFinder m_finder;
};

// An id that the model does not know is skipped without counting a failure, and an unchanged
// string is skipped too.
void UpdateWalk::boundCell(int col, int row, std::int64_t id, const std::u16string& value) {
    const std::int32_t idx = m_index.Find(id);
    if (idx < 0) {
        return;
    }
    TVnxText& record = m_model.TextAry[static_cast<std::size_t>(idx)];
    if (record.sText == value) {
        return;
    }
    try {
        const auto text = cadlink::AsText(m_doc.ObjectById(id));
        if (!value.empty()) {
            const auto formatted = std::dynamic_pointer_cast<cadlink::CadFormattedText>(text);
            // Whether the formatting is dropped is checked before the new value is written. It is
            // logged only after the commit has succeeded.
            const bool drops = formatted && formatted->DropsFormatting(value);
            text->SetTextValue(value);
            text->Commit();
            // Only once the drawing holds the new value: a failed commit must not make the
            // next update believe the text is already up to date.
            record.sText = value;
            ++result.edited;
            if (drops) {
                m_log(cellLine(row, col, kFormattingDropped));
            }
        } else {
            // Erasing also clears the record and sets its id to 0 in the index, unbinds the grid
            // cell, and tells the finder. Later cells of this column then no longer take this text
            // as their reference.
            text->Erase();
            record.sText.clear();
            record.objID = 0;
            m_index.Changed(idx, id, 0);
            m_grid.SetObjects(col, row, 0);
            m_finder.Unbound(col, row);
            result.erased = true;
            ++result.deleted;
        }
    } catch (const cadlink::CadRefusal& refusal) {
        ++result.failed;
        m_log(cellLine(row, col, refusal.reason()));
    } catch (const std::exception&) {
        ++result.failed;
        m_log(cellLine(row, col, kInvalidId));
    }
}

void UpdateWalk::newText(int col, int row, const std::u16string& value) {
    // A column with no usable reference, or a cell beyond the boundary arrays, fails without
    // touching the drawing.
    const auto ref = m_finder.Find(col);
    if (!ref || static_cast<std::size_t>(col) >= m_model.TateAry.size() ||
        static_cast<std::size_t>(row) >= m_model.YokoAry.size()) {
        ++result.failed;
        m_log(cellLine(row, col, kNoReference));
        return;
    }
    std::shared_ptr<cadlink::CadText> copy;
    bool appended = false;
    try {
        const auto source = cadlink::AsText(m_doc.ObjectById(ref->id));
        copy = cadlink::AsText(source->Duplicate());
        copy->SetTextValue(value);
        // The cell's left and top boundaries are TateAry[col - 1] and YokoAry[row - 1]. For
        // example, col 3 with TateAry[2] = 200 and dx = 5 gives x = 205.
        const Point3 point{m_model.TateAry[static_cast<std::size_t>(col - 1)] + ref->dx,
                           m_model.YokoAry[static_cast<std::size_t>(row - 1)] + ref->dy, 0.0};
        const std::int32_t code = copy->AlignCode();
        // Align code 1 places the copy by its align point; every other code places it by its
        // insert point.
        if (code == 1) {
            copy->SetAlignPoint(point);
        } else {
            copy->SetInsertPoint(point);
        }
        // The record's position is the point just set, so that a later update measures
        // offsets from where the text now stands. A copy is of its reference's kind.
        const std::int32_t refIndex = m_index.Find(ref->id);
        // If the reference's record cannot be found, the copy is recorded as single-line.
        const bool multiLine =
            refIndex >= 0 && m_model.TextAry[static_cast<std::size_t>(refIndex)].multiLine;
        TVnxText record{point, code, copy->TextValue(), copy->ObjectId(), multiLine};
        const std::int64_t newId = record.objID;
        // The record and the index entry are added before Commit, so the catch block can take them
        // back out if the commit throws.
        m_model.TextAry.push_back(std::move(record));
        appended = true;
        m_index.Appended(static_cast<std::int32_t>(m_model.TextAry.size() - 1), newId);
        copy->Commit();
        // The grid cell and the finder are bound only after the commit has succeeded. The new text
        // can then serve as the reference for rows below it.
        m_grid.SetObjects(col, row, newId);
        m_finder.Bound(col, row);
        ++result.added;
    } catch (const std::exception&) {
        // The index entry is removed first, while back() still holds the appended record and its
        // id, and then the record is popped.
        if (appended) {
            const auto last = static_cast<std::int32_t>(m_model.TextAry.size() - 1);
            m_index.RemovedLast(last, m_model.TextAry.back().objID);
            m_model.TextAry.pop_back();
        }
        if (copy) {
            // Nothing half-made stays in the drawing.
            try {
                // Errors from this erase are swallowed, so the failure is still counted and logged
                // exactly once.
                copy->Erase();
            } catch (const std::exception&) {
            }
        }
        ++result.failed;
        // Every failure of a new text logs the no-reference line, whatever the actual cause was.
        m_log(cellLine(row, col, kNoReference));
    }
}

} // namespace

UpdateResult UpdateDrawing(cadlink::CadDoc& doc, grid::StringGrid& grid, TableModel& model,
                           const std::function<void()>& beforeCell,
                           const std::function<void(std::u16string_view)>& log) {
    UpdateWalk walk(doc, grid, model, log);
    const int rows = grid.RowCount();
    const int cols = grid.ColCount();
    // Row 0 and column 0 are never written. beforeCell runs for every position, including
    // positions skipped as invalid.
    for (int row = 1; row < rows; ++row) {
        for (int col = 1; col < cols; ++col) {
            beforeCell();
            if (!grid.IsValid(col, row)) {
                continue; // the grid cannot change size during a run; stay safe if it did
            }
            const std::int64_t id = grid.Objects(col, row);
            const std::u16string value = grid.Cells(col, row);
            if (id != 0) {
                walk.boundCell(col, row, id, value);
            } else if (!value.empty()) {
                walk.newText(col, row, value);
            }
        }
    }
    return walk.result;
}

// This makes the same decisions as UpdateDrawing and stops at the first difference. A bound id
// that the model does not know counts as no edit, just as boundCell skips it.
bool HasPendingEdits(const grid::StringGrid& grid, const TableModel& model) {
    const TextIdIndex index(model);
    for (int row = 1; row < grid.RowCount(); ++row) {
        for (int col = 1; col < grid.ColCount(); ++col) {
            const std::int64_t id = grid.Objects(col, row);
            const std::u16string& value = grid.Cells(col, row);
            if (id == 0) {
                if (!value.empty()) {
                    return true;
                }
                continue;
            }
            const std::int32_t idx = index.Find(id);
            if (idx >= 0 && model.TextAry[static_cast<std::size_t>(idx)].sText != value) {
                return true;
            }
        }
    }
    return false;
}

} // namespace table
