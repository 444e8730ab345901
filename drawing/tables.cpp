// SPDX-License-Identifier: Apache-2.0

#include "drawing/blocktable.h"
#include "drawing/dxferror.h"
#include "drawing/layertable.h"
#include "drawing/pairreader.h"
#include "drawing/recordrules.h"

namespace drawing {

namespace {

// Throws DxfError naming the file and the line after pair.line when the value does not read as an
// integer.
std::int64_t integerOf(const Pair& pair, const std::string& file) {
    const std::optional<std::int64_t> value = parseInteger(pair.value);
    if (!value) {
        throw DxfError(file, pair.line + 1,
                       "group " + std::to_string(pair.code) + " needs an integer");
    }
    return *value;
}

} // namespace

// Only ASCII letters are upper-cased, so names match case-insensitively in ASCII and other bytes
// must match exactly. For example, "Walls" and "WALLS" both give "WALLS".
std::string tableKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return key;
}

BlockTable::BlockTable(const Document& document) {
    const std::vector<Document::Block>& blocks = document.blocks();
    m_blocks.reserve(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        Block block{blocks[i].name, blocks[i].base, {}};
        // A block's entities are taken in the order forEachEntityIn gives them, copied out of the
        // document.
        document.forEachEntityIn({Document::Space::Kind::Block, i}, [&](EntityId id) {
            block.entities.push_back(document.entity(id));
        });
        m_blocks.push_back(std::move(block));
        // The index refers to m_blocks, which is filled in the same order and not changed
        // afterwards.
        m_byName.emplace(tableKey(blocks[i].name), i);
    }
}

const BlockTable::Block* BlockTable::find(std::string_view name) const {
    const auto it = m_byName.find(tableKey(name));
    return it == m_byName.end() ? nullptr : &m_blocks[it->second];
}

LayerTable::LayerTable(const Document& document) {
    const std::optional<Document::SectionText> section = document.section("TABLES");
    if (!section) {
        return;
    }
    const std::string& file = document.name();
    PairReader reader(section->bytes, file, section->firstLine);
    Pair pair;
    bool inLayer = false;
    // A layer is indexed only when its record ends, because its name (group 2) arrives after the
    // "0 LAYER" pair.
    auto close = [&] {
        if (inLayer) {
            m_byName.emplace(tableKey(m_layers.back().name), m_layers.size() - 1);
        }
        inLayer = false;
    };
    while (reader.next(pair)) {
        // Every group 0 closes the current record; only LAYER records are kept, and pairs of other
        // records are skipped.
        if (pair.code == 0) {
            close();
            if (trimBlanks(pair.value) == "LAYER") {
                m_layers.push_back(Layer{});
                inLayer = true;
            }
            continue;
        }
        if (!inLayer) {
            continue;
        }
        Layer& layer = m_layers.back();
        switch (pair.code) {
        case 2:
            layer.name = trimBlanks(pair.value);
            break;
        case 62: {
            const std::int64_t color = integerOf(pair, file);
            // A negative color marks the layer off and is stored by magnitude, so -7 gives off and
            // color 7.
            layer.off = color < 0;
            layer.color = static_cast<int>(color < 0 ? -color : color);
            break;
        }
        case 70:
            // Only bit 1 of the flags is read, as frozen.
            layer.frozen = (integerOf(pair, file) & 1) != 0;
            break;
        case 420:
            // Only the low 24 bits of the true color are kept.
            layer.trueColor = static_cast<std::uint32_t>(integerOf(pair, file)) & 0xFFFFFFu;
            break;
        default:
            break;
        }
    }
    // Indexes the last layer when the section ends without a further group 0.
    close();
}

const LayerTable::Layer* LayerTable::find(std::string_view name) const {
    const auto it = m_byName.find(tableKey(name));
    return it == m_byName.end() ? nullptr : &m_layers[it->second];
}

} // namespace drawing
