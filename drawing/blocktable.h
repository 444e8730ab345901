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

// The block definitions of a drawing's BLOCKS section with views of their entities, for
// drawing INSERTs. The views stay valid until their entities are next edited.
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

    explicit BlockTable(const Document& document);

    // The block of this name, ignoring ASCII case as a CAD does; nullptr when there is none.
    const Block* find(std::string_view name) const;
    const std::vector<Block>& blocks() const noexcept { return m_blocks; }

private:
    std::vector<Block> m_blocks;
    std::unordered_map<std::string, std::size_t> m_byName;
};

} // namespace drawing
