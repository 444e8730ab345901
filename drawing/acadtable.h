// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/acadtableview.h"
#include "drawing/entityview.h"
#include "drawing/point3.h"
#include "drawing/tablecontentview.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace drawing {

class ObjectIndex;

// A cell of a table object by its row and column, from 0.
struct AcadCellIndex {
    int row = 0;
    int column = 0;
    friend bool operator==(const AcadCellIndex&, const AcadCellIndex&) = default;
    friend auto operator<=>(const AcadCellIndex&, const AcadCellIndex&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const AcadCellIndex& cell) {
    return out << "(r" << cell.row << ",c" << cell.column << ')';
}

enum class AcadCellKind { Text, Block, Other };

// Why a cell's text is not rewritten.
enum class AcadCellRefusal {
    None,
    // Inside another cell's merge: what shows there is that cell's text.
    CoveredByMerge,
    // Holds a block.
    Block,
    // Holds a field: the CAD works its text out and would overwrite an edit.
    Field,
    // Holds a formula (a field of the CAD's expression evaluator).
    Formula,
    // Linked to outside data (a spreadsheet): the CAD overwrites it on the next update.
    DataLink,
    // Its content is locked or read-only in the CAD.
    Locked,
    // Holds a value of another kind (a number, a date), which the CAD formats.
    NotText,
    // Holds no text to rewrite (an empty cell); filling one is not supported.
    NoValue,
    // Holds several contents.
    MultipleContents,
    // The new text does not fit the line the value shown takes.
    TooLong,
    // The table's two copies (entity and table-content object) do not have the same rows and
    // columns, so a cell of one cannot be told in the other.
    Mismatch,
    // The table-content object is malformed: the table reads from its entity alone.
    UnreadableContent,
};

// A short English name of a refusal, for logs and test output ("covered by a merge", ...).
std::string_view describe(AcadCellRefusal refusal);
inline std::ostream& operator<<(std::ostream& out, AcadCellRefusal refusal) {
    return out << describe(refusal);
}

struct AcadTableCell {
    AcadCellIndex index;
    AcadCellKind kind = AcadCellKind::Text;
    // The merge this cell opens (its top left cell): rows and columns it spans, 1 x 1 without.
    int rowSpan = 1;
    int columnSpan = 1;
    // For a cell inside another's merge: that cell.
    std::optional<AcadCellIndex> mergedInto;
    // The text as stored, formatting codes and all: the table-content object's where the
    // drawing has one (the CAD's own data), else the entity's. A value that is no string (a
    // number, a date) reads as the CAD shows it.
    std::u16string raw;
    // raw without formatting codes, lines joined by LF: what the cell shows.
    std::u16string plain;
    // What each copy holds, when it holds a value for this cell.
    std::optional<std::u16string> entityRaw;
    std::optional<std::u16string> contentRaw;
    // The field or formula object behind the text, 0 when none.
    std::int64_t fieldHandle = 0;
    AcadCellRefusal refusal = AcadCellRefusal::None;
    // Lines of the cell's first group in the entity and in the content object (0: none).
    std::size_t entityLine = 0;
    std::size_t contentLine = 0;
};

// A place where the entity and its table-content object do not say the same.
struct AcadTableDisagreement {
    std::string what;
    std::optional<AcadCellIndex> cell;
    std::size_t entityLine = 0;
    std::size_t contentLine = 0;
};

// A cell's rectangle in the table's own coordinates: x from the insertion point along the
// table's direction, y across it (up). A table hangs below its insertion point, row 0's top at
// y = 0 and y falling row by row, unless its style lets rows run up: then row 0's bottom is at
// y = 0.
struct AcadCellBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    friend bool operator==(const AcadCellBox&, const AcadCellBox&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const AcadCellBox& box) {
    return out << '[' << box.left << ',' << box.top << " .. " << box.right << ',' << box.bottom
               << ']';
}

// A text of a table's picture block and the cell it shows.
struct AcadPictureText {
    // Its position among the entities given.
    std::size_t entity = 0;
    AcadCellIndex cell;
};

// A new plain text for one cell.
struct AcadCellEdit {
    AcadCellIndex cell;
    std::u16string plain;
};

// What a set of edits makes of a table: the new bytes of the entity and of its table-content
// object, to be put in place of theirs (each is its record's bytes as read where nothing of it
// changed), and what was refused.
struct AcadTableRewrite {
    std::string entityBytes;
    // Empty when the table has no table-content object.
    std::string contentBytes;
    // Cells whose text changed, in the order of the edits.
    std::vector<AcadCellIndex> changed;
    // Of those, the cells whose old text held formatting that the new one does not keep.
    std::vector<AcadCellIndex> formattingDropped;
    struct Refused {
        AcadCellIndex cell;
        AcadCellRefusal reason = AcadCellRefusal::None;
        friend bool operator==(const Refused&, const Refused&) = default;
    };
    std::vector<Refused> refused;
};

inline std::ostream& operator<<(std::ostream& out, const AcadTableRewrite::Refused& refused) {
    return out << refused.cell << ' ' << refused.reason;
}

// A table object read from its own data, as a person sees it, and rewritten in every place the
// file keeps that data: the ACAD_TABLE entity and, in files of newer CADs, the table-content
// object its extension dictionary links to. The picture block ("*T...") the CAD draws from
// them is not read; cellAt and cellBox tell which of its texts shows which cell.
//
// A table holds views into the bytes it was read from: it is valid while they are.
class AcadTable {
public:
    // Reads the table of entity (an ACAD_TABLE), following its links into objects (the drawing's
    // OBJECTS section; nullptr when it has none) to its table-content object, table style and
    // fields. Throws DxfError naming the file and line when the entity is malformed (a number
    // that does not read, cells that are not rows x columns) and std::logic_error when entity is
    // no ACAD_TABLE. A malformed table-content object is told among the disagreements (naming
    // its line), and the table reads from the entity alone, every cell refused.
    static AcadTable read(const EntityView& entity, const ObjectIndex* objects);

    std::string_view blockName() const noexcept { return m_blockName; }
    Point3 insertionPoint() const noexcept { return m_insertionPoint; }
    Point3 direction() const noexcept { return m_direction; }
    int rowCount() const noexcept { return static_cast<int>(m_rowHeights.size()); }
    int columnCount() const noexcept { return static_cast<int>(m_columnWidths.size()); }
    const std::vector<double>& rowHeights() const noexcept { return m_rowHeights; }
    const std::vector<double>& columnWidths() const noexcept { return m_columnWidths; }
    // Whether the table's style lets rows run up from the insertion point.
    bool flowsUp() const noexcept { return m_flowsUp; }
    // Row by row. cell() throws std::out_of_range for a cell outside the table.
    const std::vector<AcadTableCell>& cells() const noexcept { return m_cells; }
    const AcadTableCell& cell(AcadCellIndex index) const;

    // The entity and, when the drawing has one, its table-content object.
    const EntityView& entity() const noexcept { return m_entity; }
    const std::optional<EntityView>& contentObject() const noexcept { return m_content; }
    // Where the two disagree (sizes, merges, texts), in row order; empty without a content
    // object.
    const std::vector<AcadTableDisagreement>& disagreements() const noexcept {
        return m_disagreements;
    }

    // The cell's box in the table's own coordinates; for the first cell of a merge the whole
    // merge's. Throws std::out_of_range for a cell outside the table.
    AcadCellBox cellBox(AcadCellIndex index) const;
    // The cell whose box holds point (in the table's own coordinates), the first cell of a merge
    // for any point inside it; nothing outside the table. A point on a line between two cells
    // belongs to the one right of or below the line, and the table's far edges to the last
    // column and row.
    std::optional<AcadCellIndex> cellAt(const Point3& point) const;
    // A point of the picture block (relative to the block's base point) in the table's own
    // coordinates: the block is drawn turned to the table's direction, so this turns it back.
    Point3 tableFromBlock(const Point3& point) const;
    // Which of the picture block's entities (its definition's, in file order, whose base point
    // is base) are texts (TEXT, MTEXT), and the cell each shows: the one holding the point the
    // text is placed by (an MTEXT's insertion point, a TEXT's position point). Texts outside
    // the table are left out. The CAD places them inside their cells' margins; a caller that
    // rewrites one checks that it shows the cell's old text first.
    std::vector<AcadPictureText> pictureTexts(const std::vector<EntityView>& entities,
                                              const Point3& base) const;

    // Rewrites the cells edits name with new plain texts, escaped as the cell's formatted text
    // (see mtextRewrite: leading font and height codes are kept), in the entity and in the
    // content object; only the value pairs of those cells change. An edit giving a cell the
    // text it shows already changes nothing and is not refused. Cells that cannot be rewritten (see
    // AcadCellRefusal) are refused and the other edits made; where one cell is named twice the
    // later edit counts. Throws std::out_of_range for a cell outside the table.
    AcadTableRewrite rewrite(const std::vector<AcadCellEdit>& edits) const;

private:
    explicit AcadTable(const EntityView& entity) : m_entity(entity) {}
    std::size_t indexOf(AcadCellIndex index) const;

    EntityView m_entity;
    std::optional<EntityView> m_content;
    std::string_view m_blockName;
    Point3 m_insertionPoint;
    Point3 m_direction{1.0, 0.0, 0.0};
    bool m_flowsUp = false;
    std::vector<double> m_rowHeights;
    std::vector<double> m_columnWidths;
    std::vector<AcadTableCell> m_cells;
    // Each cell's values in the two records, by the cell's position in m_cells.
    std::vector<AcadTableView::Cell> m_entityCells;
    std::vector<TableContentView::Cell> m_contentCells;
    std::vector<AcadTableDisagreement> m_disagreements;
};

} // namespace drawing
