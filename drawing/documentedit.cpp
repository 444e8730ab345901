// SPDX-License-Identifier: Apache-2.0

// Edits of a Document: each rewrites the bytes of the one entity it names (or adds a
// copy), splicing new values into the entity's pairs so that every other byte stays as
// read.

#include "drawing/blockwalk.h"
#include "drawing/document.h"
#include "drawing/dxferror.h"
#include "drawing/handletable.h"
#include "drawing/mtextview.h"
#include "drawing/pairreader.h"
#include "drawing/pairsplice.h"
#include "drawing/textview.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace drawing {

namespace {

// Whether the application group that `ahead` stands in (just after its opening 102 pair)
// holds nothing but pointers (330, 360) up to its closing "102 }". Only such a group is left
// out of a copy: in a damaged one the pairs it seems to hold, a handle among them, are kept.
bool holdsOnlyPointers(PairReader ahead) {
    // The first 102 pair decides: only a closing "}" makes the group one of pointers. Another 102,
    // or running out of pairs, does not.
    Pair pair;
    while (ahead.next(pair)) {
        if (pair.code == 102) {
            return trimBlanks(pair.value) == "}";
        }
        if (pair.code != 330 && pair.code != 360) {
            return false;
        }
    }
    return false;
}

// An entity's "0 TYPE" pair.
Pair typePairOf(const EntityView& view) {
    // Reads only the first pair of the entity's bytes and does not check that a pair was read.
    PairReader reader(view.bytes(), view.fileName(), view.firstLine());
    Pair typePair;
    reader.next(typePair);
    return typePair;
}

bool hasLowerHex(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'f'; });
}

} // namespace

// to_chars in base 16 gives lower-case digits. The 17 bytes hold the 16 digits of any int64 plus a
// sign, and on failure the text is empty. Example: 687 gives "2af"; it stays "2af" when `like` is
// "1c", and becomes "2AF" when `like` is "1C", "10" or empty.
std::string Document::handleText(std::int64_t handle, std::string_view like) const {
    char buffer[17];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, handle, 16);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // Handles are written in upper case unless the file writes them in lower case.
    if (!hasLowerHex(like)) {
        std::transform(text.begin(), text.end(), text.begin(), [](char c) {
            // Subtracting 32 turns an ASCII 'a'..'f' into 'A'..'F'.
            return (c >= 'a' && c <= 'f') ? static_cast<char>(c - 32) : c;
        });
    }
    return text;
}

// Runs storeBytes between the editing and edited callbacks, so listeners hear of one change per
// call.
void Document::replaceBytes(EntityId id, std::string bytes) {
    editing();
    storeBytes(id, std::move(bytes));
    edited();
}

// The first replacement of an entity appends a slot to m_replacements, and later ones overwrite
// that slot. It fires no callbacks, so placeAfter can use it inside an edit that already runs
// editing() and edited().
void Document::storeBytes(EntityId id, std::string bytes) {
    EntityRecord& record = m_entities[id];
    if (record.replacement >= 0) {
        m_replacements[static_cast<std::size_t>(record.replacement)] = std::move(bytes);
    } else {
        record.replacement = static_cast<std::int32_t>(m_replacements.size());
        m_replacements.push_back(std::move(bytes));
    }
    m_modified = true;
    ++m_revision;
}

void Document::replaceEntityBytes(EntityId id, std::string bytes) {
    (void)live(id);
    // live(id) is called for its check on the id; its result is not needed.
    replaceBytes(id, std::move(bytes));
}

void Document::replaceInSection(std::string_view name, std::string_view oldBytes,
                                std::string newBytes) {
    if (name == "HEADER" || name == "ENTITIES" || name == "BLOCKS") {
        throw std::invalid_argument("replaceInSection: the records of " + std::string(name) +
                                    " change through the other edits");
    }
    // The first section with that name is used; index == size means there is none.
    std::size_t index = m_sections.size();
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].name == name) {
            index = i;
            break;
        }
    }
    if (index == m_sections.size()) {
        throw std::invalid_argument("replaceInSection: no section " + std::string(name));
    }
    const SectionRange& range = m_sections[index];
    // Where oldBytes stand in the section's text as it reads now.
    const std::string_view current = section(name)->bytes;
    // Positions are compared, not contents: oldBytes must be a view into the very text
    // section(name) returns now.
    const auto at = reinterpret_cast<std::uintptr_t>(oldBytes.data());
    const auto first = reinterpret_cast<std::uintptr_t>(current.data());
    if (at < first || at + oldBytes.size() > first + current.size()) {
        throw std::invalid_argument("replaceInSection: the bytes do not lie in section " +
                                    std::string(name));
    }
    std::size_t offset = static_cast<std::size_t>(at - first);
    // The first edit of a section builds its text from the bytes read plus the repair patches that
    // lie wholly inside it. Each patch that ends at or before oldBytes moves the offset by its
    // change in length; a patch that turns 2 bytes into 4 moves it by 2. The cursor arithmetic
    // needs the patches in ascending order and not overlapping.
    if (m_sectionEdits.find(index) == m_sectionEdits.end()) {
        // The section's text with the handles a repair renumbered there (which may move what
        // follows them).
        std::string text;
        std::size_t cursor = range.begin;
        const std::size_t original = offset;
        for (const Patch& patch : m_patches) {
            if (patch.begin >= range.begin && patch.end <= range.end) {
                text.append(m_bytes.substr(cursor, patch.begin - cursor));
                text.append(patch.text);
                cursor = patch.end;
                if (patch.end <= range.begin + original) {
                    offset = offset + patch.text.size() - (patch.end - patch.begin);
                }
            }
        }
        text.append(m_bytes.substr(cursor, range.end - cursor));
        m_sectionEdits.emplace(index, std::move(text));
    }
    // Later edits of the same section change this stored text directly.
    std::string& text = m_sectionEdits.at(index);
    editing();
    // The replacement happens after editing(), so listeners see the old state before the change.
    text.replace(offset, oldBytes.size(), newBytes);
    m_modified = true;
    ++m_revision;
    edited();
}

void Document::setTextValue(EntityId id, std::u16string_view value) {
    const EntityView view = entity(id);
    if (view.typeName() != "TEXT") {
        throw std::logic_error("entity " + std::to_string(id) + " is a " +
                               std::string(view.typeName()) + ", not a TEXT");
    }
    const std::string encoded = m_codec.encode(value);
    const std::string_view bytes = view.bytes();
    const std::optional<Pair> valuePair = view.find(1);
    std::vector<Splice> splices;
    if (valuePair) {
        // Only the value's characters are replaced; the code line and the line ends stay as they
        // were.
        const std::size_t begin = offsetIn(bytes, valuePair->value.data());
        splices.push_back({begin, begin + valuePair->value.size(), encoded});
    } else {
        // A TEXT without group 1 (an empty text from a lax writer): add it after the
        // type pair, in the style of that pair's lines.
        const Pair typePair = typePairOf(view);
        const std::size_t at = offsetIn(bytes, typePair.end);
        splices.push_back({at, at, pairLineLike(typePair, 1, encoded)});
    }
    replaceBytes(id, applySplices(bytes, std::move(splices)));
}

// Removes every group 3 and the first group 1 of an MTEXT. The new value, cut into chunks, goes
// where the earliest removed pair stood, and all other bytes stay as read.
void Document::setMTextValue(EntityId id, std::u16string_view raw) {
    const EntityView view = entity(id);
    if (view.typeName() != "MTEXT") {
        throw std::logic_error("entity " + std::to_string(id) + " is a " +
                               std::string(view.typeName()) + ", not an MTEXT");
    }
    std::vector<Pair> old;
    std::optional<Pair> value;
    view.forEachPair([&](const Pair& pair) {
        if (pair.code == 3) {
            old.push_back(pair);
        } else if (pair.code == 1 && !value) {
            value = pair;
        }
        return true;
    });
    const Pair typePair = typePairOf(view);
    // The new pairs take the style of the old value pair (or of the type pair without one).
    const Pair& like = value ? *value : typePair;
    auto pairText = [&](int code, std::u16string_view chunk) {
        return pairLineLike(like, code, m_codec.encode(chunk));
    };
    // DXF holds at most 250 characters in each group 3 before the last part in group 1; a
    // chunk never ends inside a surrogate pair, and each is encoded alone so that no escape
    // the encoding writes is cut in two.
    constexpr std::size_t kChunk = 250;
    std::string text;
    std::size_t at = 0;
    // Example: 600 units give 3 (0–250), 3 (250–500) and 1 (the last 100). If unit 249 is a high
    // surrogate, the first chunk is 249 units long and the pair moves whole into the next chunk.
    while (raw.size() - at > kChunk) {
        std::size_t length = kChunk;
        if (raw[at + length - 1] >= 0xD800 && raw[at + length - 1] <= 0xDBFF) {
            --length;
        }
        text += pairText(3, raw.substr(at, length));
        at += length;
    }
    // The last part is always group 1, even when `raw` is empty and it holds nothing.
    text += pairText(1, raw.substr(at));

    const std::string_view bytes = view.bytes();
    std::vector<Splice> splices;
    for (const Pair& pair : old) {
        // Each old pair is removed whole, from its code line to the end of its value line.
        splices.push_back({offsetIn(bytes, pair.begin), offsetIn(bytes, pair.end), {}});
    }
    if (value) {
        splices.push_back({offsetIn(bytes, value->begin), offsetIn(bytes, value->end), {}});
    }
    // The new pairs stand where the content began: in place of the first of its groups 3
    // and 1, else right after the type pair. Before any later group 1 a damaged entity may
    // hold, so that the new value pair is the first one, the one read.
    if (splices.empty()) {
        const std::size_t position = offsetIn(bytes, typePair.end);
        splices.push_back({position, position, std::move(text)});
    } else {
        // The earliest removal carries the new pairs, so the content is both removed and rewritten
        // at that place. The other removals stay plain deletions.
        std::min_element(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) {
            return a.begin < b.begin;
        })->text = std::move(text);
    }
    replaceBytes(id, applySplices(bytes, std::move(splices)));
}

void Document::setInsertionPoint(EntityId id, const Point3& point) {
    movePoint(id, point, false);
}

void Document::setAlignmentPoint(EntityId id, const Point3& point) {
    movePoint(id, point, true);
}

// Computes the move from the point being set to the target. It then shifts every stored coordinate
// of group 10, and for a TEXT with group 11 also of 11, by that same amount, so both points keep
// their distance. Example: alignment at (5,2,0) moved to (8,2,0) gives a delta of (3,0,0); an
// insertion point x of 1 becomes 4.
void Document::movePoint(EntityId id, const Point3& point, bool byAlignment) {
    const TextView text(entity(id));
    const bool mtext = text.typeName() == "MTEXT";
    if (text.typeName() != "TEXT" && !mtext) {
        throw std::logic_error("entity " + std::to_string(id) + " is a " +
                               std::string(text.typeName()) + ", not a TEXT");
    }
    const std::string_view bytes = text.bytes();
    // The first pair of each coordinate group: 10/20/30 and 11/21/31.
    std::optional<Pair> groups[2][3];
    text.forEachPair([&](const Pair& pair) {
        for (int which = 0; which < 2; ++which) {
            for (int axis = 0; axis < 3; ++axis) {
                // 10 + which + axis*10 gives 10, 20, 30 for which = 0 and 11, 21, 31 for which =
                // 1.
                if (pair.code == 10 + which + axis * 10 && !groups[which][axis]) {
                    groups[which][axis] = pair;
                }
            }
        }
        return true;
    });
    if (!groups[0][0]) {
        // A text without group 10 has nothing to move; this is reported through fail.
        text.fail(text.firstLine(), "the text has no insertion point (group 10)");
    }
    // An MTEXT's group 11 is a direction, not a point, so it is never moved.
    const bool hasAlign = !mtext && groups[1][0].has_value();
    // An MTEXT always moves by its insertion point, whichever of the two setters was called.
    const Point3 from = mtext         ? MTextView(text).insertionPoint()
                        : byAlignment ? text.alignmentPoint()
                                      : text.insertionPoint();
    const double delta[3] = {point.x - from.x, point.y - from.y, point.z - from.z};

    std::vector<Splice> splices;
    for (int which = 0; which < (hasAlign ? 2 : 1); ++which) {
        for (int axis = 0; axis < 3; ++axis) {
            const std::optional<Pair>& pair = groups[which][axis];
            if (pair) {
                const double moved = text.real(*pair) + delta[axis];
                const auto [begin, end] = trimmedValueRange(bytes, *pair);
                // Only the trimmed value is replaced, so the blanks around it stay.
                splices.push_back({begin, end, formatReal(moved)});
            } else if (axis == 2 && delta[2] != 0.0 && groups[which][1]) {
                // No z stored (0): add one after the y pair, in that pair's style.
                const Pair& y = *groups[which][1];
                // A missing z counts as 0, so the new z equals the delta. It is written only when
                // the delta is nonzero and there is a y pair to follow; a missing x or y is not
                // added.
                const std::size_t at = offsetIn(bytes, y.end);
                splices.push_back({at, at, pairLineLike(y, 30 + which, formatReal(delta[2]))});
            }
        }
    }
    replaceBytes(id, applySplices(bytes, std::move(splices)));
}

void Document::erase(EntityId id) {
    EntityRecord& record = live(id);
    editing();
    // Only a flag is set; the entity's bytes stay stored.
    record.erased = true;
    m_modified = true;
    ++m_revision;
    edited();
}

void Document::editing() const {
    if (m_onEditing) {
        m_onEditing();
    }
}

void Document::edited() const {
    if (m_onEdited) {
        m_onEdited();
    }
}

// Each new handle is at least the seed and one above the largest handle so far. Example: seed 0x40
// and largest 0x55 give 0x56; the seed then becomes 0x57, and its text is rewritten in the case
// style of the value read. Without a $HANDSEED value, only m_maxHandle moves.
std::int64_t Document::takeFreshHandle() {
    // Not below the seed, and above every handle in the file: writers do not always keep
    // $HANDSEED right, and a reused handle makes CAD programs reject the file.
    if (m_maxHandle == INT64_MAX || m_handleSeed == INT64_MAX) {
        throw DxfError(m_name, 0, "no free handle left for a new entity");
    }
    const std::int64_t handle = std::max(m_handleSeed, m_maxHandle + 1);
    m_maxHandle = handle;
    if (!m_handleSeedValue.empty()) {
        m_handleSeed = handle + 1;
        m_handleSeedMoved = true;
        m_handleSeedText = handleText(m_handleSeed, m_handleSeedValue);
    }
    return handle;
}

// Copies an entity and its follower records pair by pair. The first handle of each record is
// renumbered, pointer-only reactor and extension-dictionary groups are dropped, and followers'
// owner pointers are turned from the source to the copy. The copy is placed right after the
// source, and every new handle is entered in the handle table.
EntityId Document::duplicate(EntityId id) {
    const EntityView view = entity(id);
    editing();
    const std::string_view bytes = view.bytes();
    const std::int64_t sourceHandle = view.handle();

    std::string copy;
    copy.reserve(bytes.size());
    PairReader reader(bytes, m_name, view.firstLine());
    Pair pair;
    bool mainRecord = true;
    bool first = true;
    bool handleSeen = false;
    bool skipping = false;
    std::int64_t copyHandle = 0;
    std::vector<std::int64_t> newHandles;
    while (reader.next(pair)) {
        const std::string_view value = trimBlanks(pair.value);
        if (pair.code == 0) {
            // Only the first record read is the main one; every later 0 pair starts a follower.
            mainRecord = first;
            first = false;
            handleSeen = false;
            skipping = false;
        }
        if (skipping) {
            // The closing "102 }" is dropped together with the group.
            if (pair.code == 102 && value == "}") {
                skipping = false;
            }
            continue;
        }
        // holdsOnlyPointers reads ahead from this point; a group that holds anything besides
        // pointers is copied as it is.
        if (pair.code == 102 && (value == "{ACAD_REACTORS" || value == "{ACAD_XDICTIONARY") &&
            holdsOnlyPointers(reader)) {
            // These point at objects that belong to the source, not to the copy.
            skipping = true;
            continue;
        }
        const std::string_view pairBytes(pair.begin,
                                         static_cast<std::size_t>(pair.end - pair.begin));
        if (pair.code == 5 && !handleSeen) {
            handleSeen = true;
            const std::optional<std::int64_t> old = parseHandle(pair.value);
            // A handle of 0, or one that does not parse, is copied unchanged and gets no fresh
            // handle.
            if (old && *old != 0) {
                const std::int64_t fresh = takeFreshHandle();
                newHandles.push_back(fresh);
                if (mainRecord) {
                    copyHandle = fresh;
                }
                const auto [begin, end] = trimmedValueRange(pairBytes, pair);
                copy.append(pairBytes.substr(0, begin));
                // The fresh handle is written in the case style of the old value.
                copy.append(handleText(fresh, value));
                copy.append(pairBytes.substr(end));
                continue;
            }
        }
        // Only when the main record got a fresh handle; otherwise a follower's 330 keeps pointing
        // at the source.
        if (pair.code == 330 && !mainRecord && copyHandle != 0 &&
            parseHandle(pair.value).value_or(0) == sourceHandle) {
            // VERTEX/ATTRIB/SEQEND records are owned by the copy, not by the source.
            const auto [begin, end] = trimmedValueRange(pairBytes, pair);
            copy.append(pairBytes.substr(0, begin));
            copy.append(handleText(copyHandle, value));
            copy.append(pairBytes.substr(end));
            continue;
        }
        copy.append(pairBytes);
    }

    const EntityId copyId = placeAfter(id, std::move(copy), copyHandle);
    for (std::size_t i = 0; i < newHandles.size(); ++i) {
        // newHandles[0] is the copy's own handle only when the main record had one. If only
        // followers had handles, copyHandle is 0 and every new handle is entered as no entity's.
        m_handles->insert(newHandles[i], i == 0 && copyHandle != 0 ? copyId : kNotAnEntity,
                          lineOf(id));
    }
    edited();
    return copyId;
}

// Adds a copy record after the read entity that `id` is or was copied from, so copies of copies
// hang off that same read entity. A copy of a read entity goes first in its list; a copy of a copy
// goes right after that copy. Example: 7 has [20, 21]; copying 20 gives [20, 22, 21], and copying
// 7 then gives [23, 20, 22, 21].
EntityId Document::placeAfter(EntityId id, std::string bytes, std::int64_t handle) {
    // Taken by value, because the push_back below may reallocate m_entities.
    const EntityRecord source = m_entities[id];
    const EntityId anchor = source.copy ? m_copyAnchors[id - m_readEntityCount] : id;
    EntityRecord record;
    record.handle = handle;
    record.paperSpace = source.paperSpace;
    record.inBlock = source.inBlock;
    record.type = source.type;
    record.copy = true;
    const auto copyId = static_cast<EntityId>(m_entities.size());
    m_entities.push_back(record);
    // m_copyAnchors is indexed by id - m_readEntityCount, so it has to grow in step with the
    // copies pushed onto m_entities.
    m_copyAnchors.push_back(anchor);
    // The copy's span and line are the source's; its own bytes live in m_replacements.
    setSpan(copyId, source.begin, endOf(id));
    setLine(copyId, lineOf(id));
    storeBytes(copyId, std::move(bytes));

    std::vector<EntityId>& after = m_copiesAfter[anchor];
    auto position = after.begin();
    if (source.copy) {
        position = std::find(after.begin(), after.end(), id) + 1;
    }
    after.insert(position, copyId);
    m_entities[anchor].hasCopies = true;
    return copyId;
}

// Adds one record, given as bytes, after entity `id`. Its first group 5 gets a fresh handle. If it
// has none and the anchor has a handle, a group 5 is added after the type pair. A record that gets
// a handle is entered in the handle table under its new id.
EntityId Document::insertAfter(EntityId id, std::string_view bytes) {
    const EntityView anchor = entity(id);
    PairReader reader(bytes, m_name, lineOf(id));
    Pair pair;
    // The bytes must start with a 0 pair and hold no second one; both checks throw before any
    // callback fires.
    if (!reader.next(pair) || pair.code != 0) {
        throw std::invalid_argument("insertAfter: the bytes do not start with a 0 TYPE pair");
    }
    const Pair typePair = pair;
    const std::string type(trimBlanks(typePair.value));
    std::optional<Pair> handlePair;
    while (reader.next(pair)) {
        if (pair.code == 0) {
            throw std::invalid_argument("insertAfter: the bytes hold more than one record");
        }
        if (pair.code == 5 && !handlePair) {
            handlePair = pair;
        }
    }
    editing();
    std::string text;
    std::int64_t handle = 0;
    if (handlePair) {
        handle = takeFreshHandle();
        const auto [begin, end] = trimmedValueRange(bytes, *handlePair);
        text.append(bytes.substr(0, begin));
        text.append(handleText(handle, trimBlanks(handlePair->value)));
        text.append(bytes.substr(end));
    } else {
        text.assign(bytes);
        // When neither the bytes nor the anchor have a handle, the new record stays without one
        // and is not entered in the handle table.
        if (anchor.handle() != 0) {
            handle = takeFreshHandle();
            const std::size_t at = offsetIn(bytes, typePair.end);
            // An empty `like` has no lower-case letters, so the added handle is written in upper
            // case.
            text.insert(at, pairLineLike(typePair, 5, handleText(handle, "")));
        }
    }
    const EntityId newId = placeAfter(id, std::move(text), handle);
    // A type the drawing noted already is known by its index; another one is read from the
    // entity's own bytes when asked (a noted name views the bytes read, which outlive it).
    const auto noted = std::find(m_typeNames.begin(), m_typeNames.end(), type);
    m_entities[newId].type = noted != m_typeNames.end()
                                 ? static_cast<std::uint16_t>(noted - m_typeNames.begin())
                                 : kTypeNotNoted;
    if (handle != 0) {
        m_handles->insert(handle, newId, lineOf(id));
    }
    edited();
    return newId;
}

// Rewrites group 1 of the `attribute`-th ATTRIB follower of entity `id`. Positions are taken
// within the owning entity's bytes, and the whole entity is rewritten.
void Document::setAttributeValue(EntityId id, std::size_t attribute, std::u16string_view value) {
    const EntityView view = entity(id);
    std::optional<EntityView> found;
    std::size_t index = 0;
    view.forEachFollower([&](const EntityView& record) {
        // index++ runs only for ATTRIB records, so the count skips other followers, such as a
        // closing record.
        if (record.typeName() == "ATTRIB" && index++ == attribute) {
            found = record;
        }
    });
    if (!found) {
        throw std::out_of_range("entity " + std::to_string(id) + " has no attribute " +
                                std::to_string(attribute));
    }
    const std::string encoded = m_codec.encode(value);
    const std::string_view bytes = view.bytes();
    std::vector<Splice> splices;
    if (const std::optional<Pair> valuePair = found->find(1)) {
        const std::size_t begin = offsetIn(bytes, valuePair->value.data());
        splices.push_back({begin, begin + valuePair->value.size(), encoded});
    } else {
        const Pair typePair = typePairOf(*found);
        const std::size_t at = offsetIn(bytes, typePair.end);
        splices.push_back({at, at, pairLineLike(typePair, 1, encoded)});
    }
    replaceBytes(id, applySplices(bytes, std::move(splices)));
}

namespace {

// Length of a 2D vector, used below to read the scale of each axis from the transform.
double length(display::Point p) {
    return std::hypot(p.x, p.y);
}

} // namespace

// Builds a free-standing TEXT or MTEXT from a text or attribute, mapped by toSpace, and adds it
// after `after` through insertAfter. The scales come from the images of the unit vectors. Example:
// with x scaled by 2 and y by 3, a height of 2.5 becomes 7.5. A TEXT's width factor of 1 becomes
// 2/3, while an MTEXT's width is doubled.
EntityId Document::insertPlacedText(EntityId after, const EntityView& text,
                                    const display::Transform& toSpace) {
    const EntityView anchor = entity(after);
    const std::string_view type = text.typeName();
    const bool attribute = type == "ATTRIB" || type == "ATTDEF";
    const bool mtext = type == "MTEXT";
    if (!attribute && !mtext && type != "TEXT") {
        throw std::logic_error("insertPlacedText: a " + std::string(type) + " is no text");
    }
    // The new text takes the anchor's owner, not the source's.
    const std::optional<Pair> owner = anchor.find(330);
    const display::Point origin = toSpace.map({0, 0});
    const double scaleX = length(toSpace.map({1, 0}) - origin);
    const double scaleY = length(toSpace.map({0, 1}) - origin);
    const bool mirrored = toSpace.determinant() < 0;
    const std::string_view bytes = text.bytes();

    std::string out;
    PairReader reader(bytes, text.fileName(), text.firstLine());
    Pair pair;
    reader.next(pair); // the type pair
    const Pair typePair = pair;
    // The type line is rewritten, so an attribute becomes a TEXT with the same code and line-end
    // layout.
    out += codeLineLike(typePair, 0);
    out += attribute ? "TEXT" : std::string(type);
    out += lineEndOf(typePair);
    // An x waits for its y so the point can be mapped as a whole; if the next pair is not its y
    // (code + 10), the x is written unchanged.
    std::optional<Pair> pendingX; // a point's x waits for its y
    std::string vertical;         // an attribute's 74, written as a text's 73
    bool skipping = false;
    auto put = [&](const Pair& like, int code, std::string_view value) {
        out += pairLineLike(like, code, value);
    };
    auto putPoint = [&](const Pair& xPair, const Pair& yPair, bool direction) {
        const double x = text.real(xPair);
        const double y = text.real(yPair);
        display::Point p = toSpace.map({x, y});
        if (direction) {
            p = p - origin;
        }
        put(xPair, xPair.code, formatReal(p.x));
        put(yPair, yPair.code, formatReal(p.y));
    };
    while (reader.next(pair)) {
        const std::string_view value = trimBlanks(pair.value);
        if (pair.code == 0) {
            // The first following record ends the copy.
            break; // a follower of the source (an attribute has none of its own)
        }
        if (skipping) {
            // The closing "}" is dropped as well.
            skipping = !(pair.code == 102 && value == "}");
            continue;
        }
        if (pair.code == 102 && value.starts_with("{")) {
            skipping = true; // reactors and extension dictionaries belong to the source
            continue;
        }
        if (pendingX && pair.code != pendingX->code + 10) {
            put(*pendingX, pendingX->code, formatReal(text.real(*pendingX)));
            pendingX.reset();
        }
        switch (pair.code) {
        case 5:
            // insertAfter finds this group 5 and puts a fresh handle in its place.
            put(pair, 5, "0"); // a fresh one below
            continue;
        case 330:
            if (owner) {
                put(pair, 330, trimBlanks(owner->value));
            }
            continue;
        case 67:
            continue; // the space is the anchor's, written below
        case 10:
        case 11:
            pendingX = pair;
            continue;
        case 20:
        case 21:
            if (pendingX) {
                // An MTEXT's 11/21 is a direction, so only the linear part of the map applies; a
                // TEXT's 11/21 is its alignment point and is mapped in full.
                putPoint(*pendingX, pair, mtext && pair.code == 21);
                pendingX.reset();
                continue;
            }
            break;
        case 40:
            put(pair, 40, formatReal(text.real(pair) * scaleY));
            continue;
        case 41:
            // A TEXT's width factor is relative to its height, so it scales by scaleX/scaleY; an
            // MTEXT's group 41 is a width and scales by scaleX.
            put(pair, 41, formatReal(text.real(pair) * (mtext ? scaleX : scaleX / scaleY)));
            continue;
        case 50:
            if (mtext) {
                // mappedAngle works in degrees, as a TEXT's group 50 is passed to it directly; the
                // MTEXT value is converted to degrees and back to radians.
                put(pair, 50,
                    formatReal(mappedAngle(toSpace, text.real(pair) * 180.0 / std::numbers::pi) *
                               std::numbers::pi / 180.0));
            } else {
                put(pair, 50, formatReal(mappedAngle(toSpace, text.real(pair))));
            }
            continue;
        case 71:
            if (!mtext && mirrored) {
                // XOR with 2 flips the flag that DXF uses in a TEXT's group 71 for text written
                // backward, since a mirror reverses the text.
                put(pair, 71, std::to_string(text.integer(pair) ^ 2));
                continue;
            }
            break;
        case 100:
            // The attribute's subclass marker is renamed, so the result reads as a TEXT.
            if (attribute && value == "AcDbAttribute") {
                put(pair, 100, "AcDbText");
                continue;
            }
            if (attribute && value == "AcDbXrecord") {
                continue;
            }
            break;
        case 2:
        case 3:
        case 70:
        case 73:
        case 280:
            if (attribute) {
                continue; // tag, prompt, flags, field length, lock: an attribute's own
            }
            break;
        case 74:
            if (attribute) {
                // Kept and written at the end as 73, a TEXT's vertical alignment group.
                vertical = std::string(value);
                continue;
            }
            break;
        default:
            break;
        }
        // Every other pair is copied byte for byte.
        out.append(pair.begin, static_cast<std::size_t>(pair.end - pair.begin));
    }
    // An x at the very end has no y to wait for.
    if (pendingX) {
        put(*pendingX, pendingX->code, formatReal(text.real(*pendingX)));
    }
    if (!vertical.empty()) {
        put(typePair, 73, vertical);
    }
    // Only the anchor's space counts; the source's group 67 was dropped above.
    if (anchor.integerOr(67, 0) == 1) {
        put(typePair, 67, "1");
    }
    // A text without a rotation of its own turns with the reference.
    if (!text.find(50)) {
        // A zero angle mapped through toSpace gives the turn of the reference; for MTEXT it is
        // converted to radians, and it is written only when it is nonzero.
        const double angle = mtext ? mappedAngle(toSpace, 0.0) * std::numbers::pi / 180.0
                                   : mappedAngle(toSpace, 0.0);
        if (angle != 0.0) {
            put(typePair, 50, formatReal(angle));
        }
    }
    return insertAfter(after, out);
}

} // namespace drawing
