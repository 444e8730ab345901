// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/document.h"
#include "drawing/entityview.h"
#include "drawing/point3.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace drawing {

// The block definitions of a drawing's BLOCKS section, read once, for drawing INSERTs.
// Views stay valid while the document lives: edits never touch the BLOCKS section.
class BlockTable {
public:
    struct Block {
        // Group 2 as written.
        std::string_view name;
        // Group 10: the block's point that lands on an INSERT's insertion point.
        Point3 base;
        // The block's entities in file order, each with its VERTEX/ATTRIB/SEQEND records.
        std::vector<EntityView> entities;
    };

    // Throws DxfError when a number in the section cannot be read.
    explicit BlockTable(const Document& document);

    // The block of this name, ignoring ASCII case as a CAD does; nullptr when there is none.
    const Block* find(std::string_view name) const;
    const std::vector<Block>& blocks() const noexcept { return m_blocks; }

private:
    std::vector<Block> m_blocks;
    std::unordered_map<std::string, std::size_t> m_byName;
};

} // namespace drawing
