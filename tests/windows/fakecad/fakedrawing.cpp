// SPDX-License-Identifier: Apache-2.0

#include "fakedrawing.h"

#include "drawing/aligncode.h"

#include <fstream>
#include <stdexcept>
#include <windows.h>

namespace fakecad {

namespace {

// The UTF-8 is converted in two passes: the first call only measures the UTF-16 length, and the
// second fills a string of exactly that size. Empty input returns before either call.
std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// Only spaces, and a '\r' at the end, are stripped, so lines ending in CRLF compare equal to
// "ENDSEC" and the like. Tabs and other whitespace are kept.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) {
        s.pop_back();
    }
    std::size_t start = 0;
    while (start < s.size() && s[start] == ' ') {
        ++start;
    }
    return s.substr(start);
}

// One entity as read: its type name and its group code/value pairs, in file order.
struct Raw {
    std::string type;
    std::vector<std::pair<int, std::string>> pairs;
};

// Turns the collected pairs into an Entity by group code. Coordinates go both to the text fields
// and to the line fields, because the same codes mean different things for each type.
void add(Drawing& d, const Raw& raw) {
    Entity e;
    e.type = wide(raw.type);
    std::int64_t id = 0;
    int horizontal = 0;
    int vertical = 0;
    double vx = 0;
    for (const auto& [code, value] : raw.pairs) {
        // Every value is parsed as a number, whether or not its code needs one. Non-numeric text
        // gives 0.
        const double number = std::strtod(value.c_str(), nullptr);
        switch (code) {
        case 5:
            // Handles are hexadecimal, so "1A" becomes 26. Text that is not hex makes stoll throw
            // out of readDrawing.
            id = std::stoll(value, nullptr, 16);
            break;
        case 1:
            e.value = wide(value);
            break;
        case 10:
            e.insert.x = e.start.x = number;
            // The x is held in vx until the matching code 20 arrives, which is what pairs it into
            // a vertex.
            vx = number;
            break;
        case 20:
            e.insert.y = e.start.y = number;
            // Each y appends the pair (last x, y). For a polyline, 10 0, 20 0, 10 5, 20 0 gives
            // {0, 0, 5, 0}. Other types gather a vertex too; it is cleared below.
            e.vertices.push_back(vx);
            e.vertices.push_back(number);
            break;
        case 30:
            e.insert.z = e.start.z = number;
            break;
        case 11:
            e.align.x = e.end.x = number;
            break;
        case 21:
            e.align.y = e.end.y = number;
            break;
        case 31:
            e.align.z = e.end.z = number;
            break;
        case 70:
            // Only bit 1 of the flags counts, so 129 reads as closed and 128 as open.
            e.closed = (std::atoi(value.c_str()) & 1) != 0;
            break;
        case 72:
            horizontal = std::atoi(value.c_str());
            break;
        case 73:
            vertical = std::atoi(value.c_str());
            break;
        default:
            break;
        }
    }
    if (raw.type == "TEXT") {
        e.kind = Entity::Kind::Text;
        e.alignCode = drawing::alignCodeFor(horizontal, vertical);
    } else if (raw.type == "LINE") {
        e.kind = Entity::Kind::Line;
    } else if (raw.type == "LWPOLYLINE") {
        e.kind = Entity::Kind::Poly;
    } else if (raw.type != "CIRCLE") {
        return;
    }
    if (raw.type != "LWPOLYLINE") {
        e.vertices.clear();
    }
    // An entity with no code 5 gets id 0. A repeated handle replaces the earlier entity. nextId
    // ends one past the largest handle seen.
    d.entities[id] = e;
    d.nextId = std::max(d.nextId, id + 1);
}

} // namespace

Drawing readDrawing(const std::wstring& path) {
    std::ifstream file(path.c_str());
    if (!file) {
        throw std::runtime_error("cannot open the drawing");
    }
    Drawing d;
    // The name is what follows the last backslash or slash, so "C:\\d\\table.dxf" gives
    // "table.dxf".
    const std::size_t slash = path.find_last_of(L"\\/");
    d.name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    std::string codeLine;
    std::string value;
    bool inEntities = false;
    bool sectionStart = false;
    Raw current;
    int line = 0;
    // Lines are read in code/value pairs. A final unpaired line is ignored, and `line` counts both
    // lines of each pair, so the code line is line - 1.
    while (std::getline(file, codeLine) && std::getline(file, value)) {
        line += 2;
        int code = 0;
        try {
            code = std::stoi(trimmed(codeLine));
        } catch (const std::exception&) {
            throw std::runtime_error("line " + std::to_string(line - 1) + ": no group code");
        }
        value = trimmed(value);
        if (code == 0) {
            // A code 0 ends the entity before it. An entity is added only inside ENTITIES, so
            // entities still open at end of file or in other sections are lost.
            if (inEntities && !current.type.empty()) {
                add(d, current);
            }
            current = {};
            if (value == "ENDSEC") {
                inEntities = false;
            }
            // "SECTION" arms sectionStart, so that the next code 2 is taken as the section's name
            // and not as an entity's pair.
            sectionStart = value == "SECTION";
            if (inEntities) {
                current.type = value;
            }
            continue;
        }
        if (sectionStart && code == 2) {
            inEntities = value == "ENTITIES";
            sectionStart = false;
            continue;
        }
        if (inEntities) {
            current.pairs.emplace_back(code, value);
        }
    }
    return d;
}

} // namespace fakecad
