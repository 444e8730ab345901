// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/document.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace drawing {

// The LAYER entries of a drawing's TABLES section: their colours and whether they show.
class LayerTable {
public:
    struct Layer {
        std::string_view name;
        // Group 62 without its sign: 1..255 of the CAD's palette (7 when absent).
        int color = 7;
        // Group 420 as 0xRRGGBB.
        std::optional<std::uint32_t> trueColor;
        // A negative group 62 turns a layer off; flag 1 of group 70 freezes it.
        bool off = false;
        bool frozen = false;
    };

    // Throws DxfError when a number in the section cannot be read.
    explicit LayerTable(const Document& document);

    // The layer of this name, ignoring ASCII case as a CAD does; nullptr when there is none.
    const Layer* find(std::string_view name) const;
    const std::vector<Layer>& layers() const noexcept { return m_layers; }

private:
    std::vector<Layer> m_layers;
    std::unordered_map<std::string, std::size_t> m_byName;
};

// name in ASCII upper case, the key under which tables look names up.
std::string tableKey(std::string_view name);

} // namespace drawing
