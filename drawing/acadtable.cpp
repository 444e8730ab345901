// SPDX-License-Identifier: Apache-2.0

#include "drawing/acadtable.h"

#include "drawing/dxferror.h"
#include "drawing/mtextview.h"
#include "drawing/objectindex.h"
#include "drawing/textcodec.h"
#include "drawing/textview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <unicode/unistr.h>

namespace drawing {

// Gives the message text for each refusal. "?" is returned only for a value outside the listed
// enumerators.
std::string_view describe(AcadCellRefusal refusal) {
    switch (refusal) {
    case AcadCellRefusal::None:
        return "editable";
    case AcadCellRefusal::CoveredByMerge:
        return "covered by a merge";
    case AcadCellRefusal::Block:
        return "holds a block";
    case AcadCellRefusal::Field:
        return "holds a field";
    case AcadCellRefusal::Formula:
        return "holds a formula";
    case AcadCellRefusal::DataLink:
        return "linked to outside data";
    case AcadCellRefusal::Locked:
        return "locked";
    case AcadCellRefusal::NotText:
        return "holds a value that is no text";
    case AcadCellRefusal::NoValue:
        return "holds no text to rewrite";
    case AcadCellRefusal::MultipleContents:
        return "holds several contents";
    case AcadCellRefusal::TooLong:
        return "new text too long";
    case AcadCellRefusal::UnreadableContent:
        return "the table content cannot be read";
    case AcadCellRefusal::Mismatch:
        return "entity and table content disagree on rows and columns";
    }
    return "?";
}

namespace {

// The handles a record points at (groups 340 to 369), in file order.
std::vector<std::int64_t> pointersOf(const EntityView& record) {
    // Handles that fail to parse, or that parse to 0, are skipped. The callback returns true so
    // the walk goes on through every pair.
    std::vector<std::int64_t> handles;
    record.forEachPair([&](const Pair& pair) {
        if (pair.code >= 340 && pair.code <= 369) {
            if (const std::int64_t handle = parseHandle(pair.value).value_or(0); handle != 0) {
                handles.push_back(handle);
            }
        }
        return true;
    });
    return handles;
}

// The table-content object the entity links to: newer files hang it on a record of extended
// data in the entity's extension dictionary; a direct pointer is followed too. A short
// breadth-first walk through dictionaries and such records, never through other objects.
std::optional<EntityView> findContent(const std::vector<std::int64_t>& start,
                                      const ObjectIndex& objects) {
    // The walk covers at most four levels. The seen set keeps a handle that is met twice,
    // including through a cycle, from being visited again. The first TABLECONTENT found in
    // breadth-first order wins.
    std::vector<std::int64_t> level = start;
    std::set<std::int64_t> seen;
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
        std::vector<std::int64_t> next;
        for (const std::int64_t handle : level) {
            if (handle == 0 || !seen.insert(handle).second) {
                continue;
            }
            const std::optional<EntityView> record = objects.find(handle);
            if (!record) {
                continue;
            }
            const std::string_view type = record->typeName();
            if (type == "TABLECONTENT") {
                return record;
            }
            // Only dictionaries and XRECORDs are followed further; every other object type is a
            // dead end.
            if (type == "DICTIONARY" || type == "XRECORD") {
                const std::vector<std::int64_t> more = pointersOf(*record);
                next.insert(next.end(), more.begin(), more.end());
            }
        }
        level = std::move(next);
    }
    return std::nullopt;
}

// Whether the field with this handle (or a field inside it) is a formula: the CAD's expression
// evaluator works it out.
bool isFormula(std::int64_t handle, const ObjectIndex& objects, int depth = 0) {
    // The depth check stops recursion after five nested levels (depth 0 to 4). A missing handle or
    // an object that is not a FIELD counts as not a formula.
    const std::optional<EntityView> field = objects.find(handle);
    if (!field || field->typeName() != "FIELD" || depth > 4) {
        return false;
    }
    bool formula = false;
    std::vector<std::int64_t> children;
    bool evaluatorSeen = false;
    field->forEachPair([&](const Pair& pair) {
        const std::string_view value = trimBlanks(pair.value);
        // Only the first group 1 names the field's evaluator; any later group 1 is ignored.
        if (pair.code == 1 && !evaluatorSeen) {
            evaluatorSeen = true;
            formula = formula || value == "AcExpr";
        } else if ((pair.code == 2 || pair.code == 3) &&
                   value.find("\\AcExpr") != std::string_view::npos) {
            formula = true;
        } else if (pair.code == 360) {
            children.push_back(parseHandle(pair.value).value_or(0));
        }
        return true;
    });
    return formula || std::any_of(children.begin(), children.end(), [&](std::int64_t child) {
               return isFormula(child, objects, depth + 1);
           });
}

// A table style's flow (group 70 of its own groups): 1 when rows run up from the insertion
// point.
bool styleFlowsUp(std::int64_t style, const ObjectIndex& objects) {
    // When the style is missing or is not a TABLESTYLE, the table is read as flowing down.
    const std::optional<EntityView> record = objects.find(style);
    if (!record || record->typeName() != "TABLESTYLE") {
        return false;
    }
    bool own = false;
    bool up = false;
    record->forEachPair([&](const Pair& pair) {
        // Group 100 marks the start of each subclass. Only a group 70 that follows the
        // AcDbTableStyle marker is the style's own. Returning false ends the walk at that first
        // match.
        if (pair.code == 100) {
            own = trimBlanks(pair.value) == "AcDbTableStyle";
        } else if (own && pair.code == 70) {
            up = parseInteger(pair.value).value_or(0) == 1;
            return false;
        }
        return true;
    });
    return up;
}

bool nearlyEqual(double a, double b) {
    // The tolerance is relative: 1e-9 times the larger magnitude, but never less than 1e-9. For
    // example, 1000 and 1000.0000005 differ by 5e-7, which is within 1e-6, so they count as equal.
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

bool sameLengths(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), nearlyEqual);
}

// Values are formatted with %g and separated by spaces; for example, {2.5, 10} gives "2.5 10".
std::string listOf(const std::vector<double>& values) {
    std::string text;
    for (const double value : values) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", value);
        text += text.empty() ? "" : " ";
        text += buffer;
    }
    return text;
}

// This UnicodeString constructor wraps the UTF-16 text read-only, without copying it, and
// toUTF8String appends the result to out.
std::string utf8(std::u16string_view text) {
    std::string out;
    icu::UnicodeString(false, text.data(), static_cast<std::int32_t>(text.size()))
        .toUTF8String(out);
    return out;
}

// The values of a cell in the entity that hold its text: the value block of newer files and
// the text groups of older ones (a file may hold both).
std::vector<const TableCellValue*> entityValues(const AcadTableView::Cell& cell) {
    // The value block comes before the text groups. read relies on this order, because it takes
    // the cell's entity text from the first value that yields one.
    std::vector<const TableCellValue*> values;
    if (cell.value) {
        values.push_back(&*cell.value);
    }
    if (cell.text) {
        values.push_back(&*cell.text);
    }
    return values;
}

// Only the first content of a cell is looked at. The result is null when the cell has no contents
// or the first content has no value.
const TableCellValue* contentValue(const TableContentView::Cell& cell) {
    return cell.contents.empty() || !cell.contents.front().value ? nullptr
                                                                 : &*cell.contents.front().value;
}

// Why a value cannot take a new text, or None.
AcadCellRefusal valueRefusal(const TableCellValue* value) {
    // An unknown data type counts as no value, and any other non-string type counts as NotText. A
    // string with no text pairs offers nothing to splice.
    if (value == nullptr) {
        return AcadCellRefusal::NoValue;
    }
    if (!value->isString()) {
        return value->dataType == TableCellValue::kUnknown ? AcadCellRefusal::NoValue
                                                           : AcadCellRefusal::NotText;
    }
    return value->textPairs.empty() ? AcadCellRefusal::NoValue : AcadCellRefusal::None;
}

} // namespace

// read builds the table in steps: it reads the entity's layout, then finds and reads the content
// object, then compares the two copies, then fills the cells, then applies merges, and finally
// decides each cell's refusal. Without an object index there is no content object, the table flows
// down, and a field is never classed as a formula.
AcadTable AcadTable::read(const EntityView& entity, const ObjectIndex* objects) {
    if (entity.typeName() != "ACAD_TABLE") {
        throw std::logic_error("entity at line " + std::to_string(entity.firstLine()) + " is a " +
                               std::string(entity.typeName()) + ", not an ACAD_TABLE");
    }
    AcadTable table(entity);
    const AcadTableView::Layout layout = AcadTableView(entity).read();
    table.m_blockName = layout.blockName;
    table.m_insertionPoint = layout.insertionPoint;
    table.m_direction = layout.direction;
    table.m_rowHeights = layout.rowHeights;
    table.m_columnWidths = layout.columnWidths;
    table.m_entityCells = layout.cells;
    table.m_flowsUp = objects != nullptr && styleFlowsUp(layout.tableStyle, *objects);

    std::optional<TableContentView::Layout> content;
    // Why the content object is not read, when it is not.
    std::optional<std::string> unreadable;
    if (objects != nullptr) {
        table.m_content = findContent(layout.pointers, *objects);
        if (table.m_content) {
            // The entity alone still tells the table; edits, which would leave the two copies
            // apart, are refused.
            try {
                // Only DxfError is caught and recorded; any other exception leaves read.
                content = TableContentView(*table.m_content).read();
            } catch (const DxfError& error) {
                unreadable = error.what();
            }
        }
    }
    const std::size_t contentLine = table.m_content ? table.m_content->firstLine() : 0;
    if (unreadable) {
        table.m_disagreements.push_back({"the table content cannot be read: " + *unreadable,
                                         std::nullopt, entity.firstLine(), contentLine});
    }
    bool shapesAgree = true;
    if (content) {
        auto disagree = [&](std::string what) {
            table.m_disagreements.push_back(
                {std::move(what), std::nullopt, entity.firstLine(), contentLine});
        };
        // When the shapes differ, the content's cells are not used, and every cell is later
        // refused as Mismatch.
        if (content->rows != layout.rows || content->columns != layout.columns) {
            shapesAgree = false;
            disagree("rows x columns: entity " + std::to_string(layout.rows) + " x " +
                     std::to_string(layout.columns) + ", content " + std::to_string(content->rows) +
                     " x " + std::to_string(content->columns));
        }
        // Differences in row heights or column widths are only recorded; they refuse no cell.
        if (!sameLengths(content->rowHeights, layout.rowHeights)) {
            disagree("row heights: entity " + listOf(layout.rowHeights) + ", content " +
                     listOf(content->rowHeights));
        }
        if (!sameLengths(content->columnWidths, layout.columnWidths)) {
            disagree("column widths: entity " + listOf(layout.columnWidths) + ", content " +
                     listOf(content->columnWidths));
        }
        if (shapesAgree) {
            table.m_contentCells = content->cells;
        }
    }

    const int rows = layout.rows;
    const int columns = layout.columns;
    const TextCodec& codec = entity.codec();
    table.m_cells.resize(layout.cells.size());
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Cells are stored row by row, the same order indexOf computes. With 3 columns, cell
            // (1,2) lands at index 5.
            const std::size_t i =
                static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                static_cast<std::size_t>(column);
            const AcadTableView::Cell& source = layout.cells[i];
            AcadTableCell& cell = table.m_cells[i];
            cell.index = {row, column};
            cell.kind = source.type == AcadTableView::kTextCell    ? AcadCellKind::Text
                        : source.type == AcadTableView::kBlockCell ? AcadCellKind::Block
                                                                   : AcadCellKind::Other;
            cell.entityLine = source.line;
            cell.fieldHandle = source.fieldHandle;
            for (const TableCellValue* value : entityValues(source)) {
                // The value block's text is preferred. The text groups are used only when the
                // value block yields no text.
                if (!cell.entityRaw) {
                    cell.entityRaw = value->cellText(codec);
                }
            }
        }
    }

    // Merges: the content object's ranges where there is one, else the entity's spans.
    using Merge = TableContentView::Merge;
    std::vector<Merge> entityMerges;
    for (const AcadTableCell& cell : table.m_cells) {
        const AcadTableView::Cell& source = layout.cells[table.indexOf(cell.index)];
        // Only an uncovered cell whose span exceeds 1 becomes a merge, and the range is clipped to
        // the table. For example, a rowSpan of 5 at row 1 of a 3-row table ends at row 2.
        if (!source.merged && (source.rowSpan > 1 || source.columnSpan > 1)) {
            entityMerges.push_back({cell.index.row, cell.index.column,
                                    std::min(rows, cell.index.row + source.rowSpan) - 1,
                                    std::min(columns, cell.index.column + source.columnSpan) - 1});
        }
    }
    std::vector<Merge> merges = entityMerges;
    if (content && shapesAgree) {
        // The lists are compared on sorted copies, so a difference in order alone is not a
        // disagreement.
        auto sorted = [](std::vector<Merge> list) {
            std::sort(list.begin(), list.end(), [](const Merge& a, const Merge& b) {
                return std::tie(a.topRow, a.leftColumn) < std::tie(b.topRow, b.leftColumn);
            });
            return list;
        };
        if (sorted(content->merges) != sorted(entityMerges)) {
            table.m_disagreements.push_back(
                {"merged cells differ", std::nullopt, entity.firstLine(), contentLine});
        }
        // When the shapes agree, the content object's ranges decide the merges.
        merges = content->merges;
    }
    for (const Merge& merge : merges) {
        // Ranges that reach outside the table, or whose edges are reversed, are skipped so that
        // indexOf cannot throw on them.
        if (merge.topRow < 0 || merge.leftColumn < 0 || merge.bottomRow >= rows ||
            merge.rightColumn >= columns || merge.bottomRow < merge.topRow ||
            merge.rightColumn < merge.leftColumn) {
            continue;
        }
        const AcadCellIndex anchor{merge.topRow, merge.leftColumn};
        AcadTableCell& first = table.m_cells[table.indexOf(anchor)];
        // The anchor takes the span, and every other cell in the range records the anchor it is
        // covered by.
        first.rowSpan = merge.bottomRow - merge.topRow + 1;
        first.columnSpan = merge.rightColumn - merge.leftColumn + 1;
        for (int row = merge.topRow; row <= merge.bottomRow; ++row) {
            for (int column = merge.leftColumn; column <= merge.rightColumn; ++column) {
                if (AcadCellIndex{row, column} != anchor) {
                    table.m_cells[table.indexOf({row, column})].mergedInto = anchor;
                }
            }
        }
    }

    for (std::size_t i = 0; i < table.m_cells.size(); ++i) {
        AcadTableCell& cell = table.m_cells[i];
        const AcadTableView::Cell& source = layout.cells[i];
        // The content cells are empty when there is no readable content object or when the shapes
        // differ, and then stored is null.
        const TableContentView::Cell* stored =
            table.m_contentCells.empty() ? nullptr : &table.m_contentCells[i];
        if (stored != nullptr) {
            cell.contentLine = stored->line;
            if (const TableCellValue* value = contentValue(*stored)) {
                cell.contentRaw = value->cellText(codec);
            }
            for (const TableContentView::Content& part : stored->contents) {
                // The entity's own field handle wins; otherwise the first field content's handle
                // is kept.
                if (part.type == TableContentView::kFieldContent && cell.fieldHandle == 0) {
                    cell.fieldHandle = part.handle;
                }
                // A block content makes the cell a block, whatever kind the entity gave it.
                if (part.type == TableContentView::kBlockContent) {
                    cell.kind = AcadCellKind::Block;
                }
            }
            // A missing text is compared as empty. An entity cell with no text and a content cell
            // with "" therefore do not disagree.
            if ((cell.entityRaw || cell.contentRaw) &&
                cell.entityRaw.value_or(u"") != cell.contentRaw.value_or(u"")) {
                table.m_disagreements.push_back(
                    {"text of cell: entity \"" + utf8(cell.entityRaw.value_or(u"")) +
                         "\", content \"" + utf8(cell.contentRaw.value_or(u"")) + "\"",
                     cell.index, cell.entityLine, cell.contentLine});
            }
        }
        // The content's text is preferred, then the entity's, then an empty string.
        cell.raw = cell.contentRaw ? *cell.contentRaw : cell.entityRaw.value_or(u"");
        cell.plain = mtextPlainText(cell.raw);

        // Why the cell's text cannot be rewritten, most telling reason first.
        AcadCellRefusal& refusal = cell.refusal;
        const bool field = cell.fieldHandle != 0 ||
                           (stored != nullptr &&
                            std::any_of(stored->contents.begin(), stored->contents.end(),
                                        [](const TableContentView::Content& part) {
                                            return part.type == TableContentView::kFieldContent;
                                        }));
        // The checks run in order and the first match wins. An unreadable content object or a
        // shape mismatch refuses every cell, whatever the cell holds.
        if (unreadable) {
            refusal = AcadCellRefusal::UnreadableContent;
        } else if (!shapesAgree) {
            refusal = AcadCellRefusal::Mismatch;
        } else if (cell.mergedInto || source.merged) {
            refusal = AcadCellRefusal::CoveredByMerge;
        } else if (stored != nullptr && ((stored->stateFlags & TableContentView::kLinked) != 0 ||
                                         stored->hasLinkedData)) {
            refusal = AcadCellRefusal::DataLink;
        } else if (stored != nullptr &&
                   (stored->stateFlags &
                    (TableContentView::kContentLocked | TableContentView::kContentReadOnly)) != 0) {
            refusal = AcadCellRefusal::Locked;
        } else if (stored != nullptr && stored->contents.size() > 1) {
            refusal = AcadCellRefusal::MultipleContents;
        } else if (cell.kind != AcadCellKind::Text) {
            refusal = AcadCellRefusal::Block;
        } else if (field) {
            // Without an object index, a field cell is always refused as Field, never as Formula.
            refusal = objects != nullptr && isFormula(cell.fieldHandle, *objects)
                          ? AcadCellRefusal::Formula
                          : AcadCellRefusal::Field;
        } else {
            // Every entity copy of the value must be a string with text pairs, and the first
            // refusal found is kept. The content object's value is checked only when a content
            // object was found.
            const std::vector<const TableCellValue*> values = entityValues(source);
            refusal = values.empty() ? AcadCellRefusal::NoValue : AcadCellRefusal::None;
            for (const TableCellValue* value : values) {
                if (refusal == AcadCellRefusal::None) {
                    refusal = valueRefusal(value);
                }
            }
            if (refusal == AcadCellRefusal::None && table.m_content) {
                refusal = valueRefusal(stored != nullptr ? contentValue(*stored) : nullptr);
            }
        }
    }
    return table;
}

// The index is row-major. A row or column outside the table throws out_of_range with a message
// giving the table's size.
std::size_t AcadTable::indexOf(AcadCellIndex index) const {
    if (index.row < 0 || index.column < 0 || index.row >= rowCount() ||
        index.column >= columnCount()) {
        std::ostringstream text;
        text << "cell " << index << " is outside the table of " << rowCount() << " rows and "
             << columnCount() << " columns";
        throw std::out_of_range(text.str());
    }
    return static_cast<std::size_t>(index.row) * static_cast<std::size_t>(columnCount()) +
           static_cast<std::size_t>(index.column);
}

const AcadTableCell& AcadTable::cell(AcadCellIndex index) const {
    return m_cells[indexOf(index)];
}

// The box is in the table's own coordinates. x runs right from the insertion point, and y runs
// down (negative) unless the table flows up. The second and fourth values are the upper and lower
// y. For example, with widths {10,20}, heights {5,5} and cell (1,1) flowing down, the box is
// {10,-5,30,-10}.
AcadCellBox AcadTable::cellBox(AcadCellIndex index) const {
    const AcadTableCell& cell = m_cells[indexOf(index)];
    double left = 0.0;
    for (int column = 0; column < index.column; ++column) {
        left += m_columnWidths[static_cast<std::size_t>(column)];
    }
    double right = left;
    for (int column = index.column; column < index.column + cell.columnSpan; ++column) {
        right += m_columnWidths[static_cast<std::size_t>(column)];
    }
    // Distances from the insertion point's edge of the table to the cell's near and far edges.
    double near = 0.0;
    for (int row = 0; row < index.row; ++row) {
        near += m_rowHeights[static_cast<std::size_t>(row)];
    }
    double far = near;
    for (int row = index.row; row < index.row + cell.rowSpan; ++row) {
        far += m_rowHeights[static_cast<std::size_t>(row)];
    }
    if (m_flowsUp) {
        return {left, far, right, near};
    }
    return {left, -near, right, -far};
}

std::optional<AcadCellIndex> AcadTable::cellAt(const Point3& point) const {
    // Which of consecutive lengths, laid from 0, holds distance: the one starting at or before
    // it, the last one also at its far end.
    auto find = [](const std::vector<double>& lengths, double distance) -> std::optional<int> {
        // With widths {10,20}: x=10 gives column 1, because a boundary belongs to the later
        // length. x=30 still gives column 1, because the last length includes its far edge. x=30.1
        // or x=-1 gives none.
        if (lengths.empty() || distance < 0.0) {
            return std::nullopt;
        }
        double start = 0.0;
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            const double end = start + lengths[i];
            if (distance < end || (i + 1 == lengths.size() && distance <= end)) {
                return static_cast<int>(i);
            }
            start = end;
        }
        return std::nullopt;
    };
    const std::optional<int> column = find(m_columnWidths, point.x);
    // y is negated when rows run down, so row distances are always laid out from 0 upward.
    const std::optional<int> row = find(m_rowHeights, m_flowsUp ? point.y : -point.y);
    if (!row || !column) {
        return std::nullopt;
    }
    const AcadTableCell& cell = m_cells[indexOf({*row, *column})];
    // A cell covered by a merge is reported as its merge's anchor.
    return cell.mergedInto.value_or(cell.index);
}

// Rotates by minus the direction's angle by projecting onto the unit direction and its
// perpendicular; z is kept. For example, direction (0,1) maps the block point (0,5) to (5,0).
Point3 AcadTable::tableFromBlock(const Point3& point) const {
    const double length = std::hypot(m_direction.x, m_direction.y);
    const double c = m_direction.x / length;
    const double s = m_direction.y / length;
    return {point.x * c + point.y * s, -point.x * s + point.y * c, point.z};
}

std::vector<AcadPictureText> AcadTable::pictureTexts(const std::vector<EntityView>& entities,
                                                     const Point3& base) const {
    std::vector<AcadPictureText> texts;
    // Each result keeps the entity's index i. A TEXT is placed by its position point and an MTEXT
    // by its insertion point. The point is taken relative to base, then rotated into the table.
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const std::string_view type = entities[i].typeName();
        if (type != "TEXT" && type != "MTEXT") {
            continue;
        }
        const Point3 at = type == "MTEXT" ? MTextView(entities[i]).insertionPoint()
                                          : TextView(entities[i]).positionPoint();
        if (const std::optional<AcadCellIndex> cell =
                cellAt(tableFromBlock({at.x - base.x, at.y - base.y, at.z - base.z}))) {
            texts.push_back({i, *cell});
        }
    }
    return texts;
}

AcadTableRewrite AcadTable::rewrite(const std::vector<AcadCellEdit>& edits) const {
    const TextCodec& codec = m_entity.codec();
    // The later edit of a cell counts; the order of first mention is kept.
    std::vector<AcadCellIndex> order;
    std::map<AcadCellIndex, const AcadCellEdit*> last;
    for (const AcadCellEdit& edit : edits) {
        // This call is made only for its check: an edit outside the table throws out_of_range
        // before anything is rewritten.
        indexOf(edit.cell);
        if (last.insert_or_assign(edit.cell, &edit).second) {
            order.push_back(edit.cell);
        }
    }
    // How this record spreads long strings, as its first long one shows.
    auto recordChunking = [](auto values) {
        for (const TableCellValue* value : values) {
            if (const std::optional<TextChunking> chunking = chunkingOf(*value)) {
                return *chunking;
            }
        }
        return TextChunking{};
    };
    std::vector<const TableCellValue*> all;
    for (const AcadTableView::Cell& cell : m_entityCells) {
        for (const TableCellValue* value : entityValues(cell)) {
            all.push_back(value);
        }
    }
    const TextChunking entityChunking = recordChunking(all);
    all.clear();
    for (const TableContentView::Cell& cell : m_contentCells) {
        if (const TableCellValue* value = contentValue(cell)) {
            all.push_back(value);
        }
    }
    const TextChunking contentChunking = recordChunking(all);

    AcadTableRewrite result;
    std::vector<Splice> entitySplices;
    std::vector<Splice> contentSplices;
    for (const AcadCellIndex& index : order) {
        const std::size_t i = indexOf(index);
        const AcadTableCell& cell = m_cells[i];
        const AcadCellEdit& edit = *last.at(index);
        // Plain texts are compared. An unchanged cell is neither rewritten nor reported as
        // refused.
        if (edit.plain == cell.plain) {
            continue; // nothing to change, also in a cell that could not be changed
        }
        if (cell.refusal != AcadCellRefusal::None) {
            result.refused.push_back({index, cell.refusal});
            continue;
        }
        const MTextRewrite text = mtextRewrite(cell.raw, edit.plain);
        const std::vector<const TableCellValue*> inEntity = entityValues(m_entityCells[i]);
        const TableCellValue* inContent =
            m_contentCells.empty() ? nullptr : contentValue(m_contentCells[i]);
        bool shown = inContent != nullptr && inContent->shownPair;
        for (const TableCellValue* value : inEntity) {
            shown = shown || value->shownPair;
        }
        // If any copy of the cell's value sits on a shown pair, an encoded text over
        // kMaxValueLineBytes refuses the whole cell, and no copy of it is spliced.
        if (shown && codec.encode(text.raw).size() > kMaxValueLineBytes) {
            result.refused.push_back({index, AcadCellRefusal::TooLong});
            continue;
        }
        // Each copy is spliced with its own chunking, or with its record's default when it shows
        // none.
        for (const TableCellValue* value : inEntity) {
            std::vector<Splice> splices =
                rewriteTableCellValue(m_entity.bytes(), *value, text.raw, codec,
                                      chunkingOf(*value).value_or(entityChunking));
            std::move(splices.begin(), splices.end(), std::back_inserter(entitySplices));
        }
        if (inContent != nullptr) {
            std::vector<Splice> splices =
                rewriteTableCellValue(m_content->bytes(), *inContent, text.raw, codec,
                                      chunkingOf(*inContent).value_or(contentChunking));
            std::move(splices.begin(), splices.end(), std::back_inserter(contentSplices));
        }
        result.changed.push_back(index);
        if (text.droppedFormatting) {
            result.formattingDropped.push_back(index);
        }
    }
    // All splices are applied together to the unchanged original bytes. contentBytes is set only
    // when a content object exists.
    result.entityBytes = applySplices(m_entity.bytes(), std::move(entitySplices));
    if (m_content) {
        result.contentBytes = applySplices(m_content->bytes(), std::move(contentSplices));
    }
    return result;
}

} // namespace drawing
