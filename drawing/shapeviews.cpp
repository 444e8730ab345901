// SPDX-License-Identifier: Apache-2.0

#include "drawing/insertview.h"
#include "drawing/mtextview.h"
#include "drawing/polylineview.h"
#include "drawing/textcodec.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace drawing {

// Group 2 with surrounding blanks trimmed; an empty view when the record has no group 2.
std::string_view InsertView::blockName() const {
    const std::optional<Pair> pair = find(2);
    return pair ? trimBlanks(pair->value) : std::string_view();
}

// Group 70, defaulting to 1; zero or negative counts read as 1, so a caller can always loop at
// least once. The same holds for rows below.
int InsertView::columnCount() const {
    return static_cast<int>(std::max<std::int64_t>(1, integerOr(70, 1)));
}

int InsertView::rowCount() const {
    return static_cast<int>(std::max<std::int64_t>(1, integerOr(71, 1)));
}

// Walks the follower records. Anything that is not a VERTEX (a SEQEND, for one) is skipped, as is
// a vertex with flag 16 set. A vertex without group 10 becomes the origin, and one without group
// 42 gets bulge 0.
std::vector<Polyline2dView::Vertex> Polyline2dView::vertices() const {
    std::vector<Vertex> result;
    forEachFollower([&](const EntityView& record) {
        if (record.typeName() != "VERTEX" || (record.integerOr(70, 0) & 16) != 0) {
            return;
        }
        result.push_back(Vertex{record.point(10).value_or(Point3{}), record.realOr(42, 0.0)});
    });
    return result;
}

// Group 3 chunks are decoded and joined in file order, and the first group 1 is always appended
// last, wherever it stood. Any later group 1 pairs are ignored.
std::u16string MTextView::rawValue() const {
    std::u16string text;
    std::optional<Pair> last;
    forEachPair([&](const Pair& pair) {
        if (pair.code == 3) {
            text += codec().decode(pair.value);
        } else if (pair.code == 1 && !last) {
            last = pair;
        }
        return true;
    });
    if (last) {
        text += codec().decode(last->value);
    }
    return text;
}

std::vector<std::u16string> MTextView::plainLines() const {
    return mtextPlainLines(rawValue());
}

std::u16string MTextView::plainText() const {
    return mtextPlainText(rawValue());
}

// A nonzero direction in group 11 wins, converted to degrees by atan2: (0, 1) gives 90. Otherwise
// group 50 is read as radians and converted to degrees.
double MTextView::rotation() const {
    if (const std::optional<Point3> direction = point(11)) {
        if (direction->x != 0.0 || direction->y != 0.0) {
            return std::atan2(direction->y, direction->x) * 180.0 / std::numbers::pi;
        }
    }
    return realOr(50, 0.0) * 180.0 / std::numbers::pi;
}

namespace {

// Reads MTEXT content into lines; `formatted` is set when anything was dropped as formatting.
std::vector<std::u16string> parseMText(std::u16string_view raw, bool& formatted) {
    // Starts with one empty line, so lines.back() is always valid and callers may take front()
    // even for empty input.
    std::vector<std::u16string> lines(1);
    auto skipTo = [&](std::size_t i, char16_t stop) {
        while (i < raw.size() && raw[i] != stop) {
            ++i;
        }
        return i; // at the stop, or at the end
    };
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char16_t c = raw[i];
        if (c == u'{' || c == u'}') {
            continue; // grouping alone changes nothing that shows
        }
        // Percent codes need at least two characters after the first %. Letters match either case
        // through the +32 fold; %%% yields a single '%'.
        if (c == u'%' && i + 2 < raw.size() && raw[i + 1] == u'%') {
            const char16_t what = raw[i + 2];
            const char16_t lower = (what >= u'A' && what <= u'Z') ? what + 32 : what;
            if (lower == u'd' || lower == u'p' || lower == u'c' || what == u'%') {
                lines.back() += lower == u'd'   ? u'\u00B0'
                                : lower == u'p' ? u'\u00B1'
                                : lower == u'c' ? u'\u00D8'
                                                : u'%';
                i += 2;
                continue;
            }
            if (lower == u'u' || lower == u'o') {
                formatted = true;
                i += 2;
                continue;
            }
            // Three digits give a character by number: %%065 appends code unit 65. A '%' not
            // matched by any case here falls through and is kept as written.
            if (i + 4 < raw.size() &&
                std::all_of(raw.begin() + static_cast<std::ptrdiff_t>(i) + 2,
                            raw.begin() + static_cast<std::ptrdiff_t>(i) + 5,
                            [](char16_t d) { return d >= u'0' && d <= u'9'; })) {
                const int code =
                    (raw[i + 2] - u'0') * 100 + (raw[i + 3] - u'0') * 10 + (raw[i + 4] - u'0');
                lines.back() += static_cast<char16_t>(code);
                i += 4;
                continue;
            }
        }
        // A backslash that is the last character has no code after it and is kept literally.
        if (c != u'\\' || i + 1 == raw.size()) {
            lines.back() += c;
            continue;
        }
        // The pre-increment consumes the code letter, and the loop's own ++i moves past it.
        const char16_t code = raw[++i];
        switch (code) {
        case u'P':
        case u'N':
            lines.emplace_back();
            break;
        case u'~':
            lines.back() += u' ';
            break;
        case u'\\':
        case u'{':
        case u'}':
            lines.back() += code;
            break;
        case u'L':
        case u'l':
        case u'O':
        case u'o':
        case u'K':
        case u'k':
            formatted = true;
            break;
        // A stack keeps its text up to ';' with '^' and '#' shown as '/': \S1^2; gives 1/2. i is
        // left on the ';' so the loop skips it.
        case u'S': {
            formatted = true;
            const std::size_t end = skipTo(i + 1, u';');
            for (std::size_t k = i + 1; k < end; ++k) {
                const char16_t s = raw[k];
                lines.back() += (s == u'^' || s == u'#') ? u'/' : s;
            }
            i = end;
            break;
        }
        // Codes with an argument are dropped through their ';'. Without a ';', skipTo returns
        // raw.size(), so the rest of the text is dropped too.
        case u'f':
        case u'F':
        case u'H':
        case u'W':
        case u'Q':
        case u'T':
        case u'A':
        case u'C':
        case u'c':
        case u'p':
            formatted = true;
            i = skipTo(i + 1, u';');
            break;
        default:
            // An unknown code: keep it as written rather than lose text.
            lines.back() += u'\\';
            lines.back() += code;
            break;
        }
    }
    return lines;
}

// The length of the font or height code (\f…; \F…; \H…;) at raw[at], 0 when there is none.
std::size_t wrappingCodeAt(std::u16string_view raw, std::size_t at) {
    if (at + 1 >= raw.size() || raw[at] != u'\\' ||
        (raw[at + 1] != u'f' && raw[at + 1] != u'F' && raw[at + 1] != u'H')) {
        return 0;
    }
    // The length runs from the backslash through the ';': \H2.5; gives 6. A code with no ';'
    // counts as no code.
    const std::size_t end = raw.find(u';', at + 2);
    return end == std::u16string_view::npos ? 0 : end + 1 - at;
}

// The index of the brace that closes the group opened at raw[open], or npos.
std::size_t closingBrace(std::u16string_view raw, std::size_t open) {
    int depth = 0;
    // open must hold '{' for depth to reach 0 at its partner. Skipping after a backslash keeps \}
    // from closing the group.
    for (std::size_t i = open; i < raw.size(); ++i) {
        if (raw[i] == u'\\') {
            ++i; // an escaped character or a code letter: never a brace of the grouping
        } else if (raw[i] == u'{') {
            ++depth;
        } else if (raw[i] == u'}' && --depth == 0) {
            return i;
        }
    }
    return std::u16string_view::npos;
}

} // namespace

std::vector<std::u16string> mtextPlainLines(std::u16string_view raw) {
    bool formatted = false;
    return parseMText(raw, formatted);
}

// Lines are joined with a single LF, so a \P break comes back as '\n'.
std::u16string mtextPlainText(std::u16string_view raw) {
    const std::vector<std::u16string> lines = mtextPlainLines(raw);
    std::u16string text = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        text += u'\n';
        text += lines[i];
    }
    return text;
}

bool mtextHasFormatting(std::u16string_view raw) {
    bool formatted = false;
    parseMText(raw, formatted);
    return formatted;
}

std::u16string mtextEscape(std::u16string_view plain) {
    // When the text already holds "%%", each '%' is written as "%%%", which parseMText reads back
    // as one '%'. Without it a lone '%' is left as is, since parseMText never treats it as a code.
    const bool percentCodes = plain.find(u"%%") != std::u16string_view::npos;
    std::u16string raw;
    raw.reserve(plain.size() + 8);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const char16_t c = plain[i];
        switch (c) {
        case u'\\':
        case u'{':
        case u'}':
            raw += u'\\';
            raw += c;
            break;
        // CR LF and a lone CR both become one paragraph break.
        case u'\r':
            if (i + 1 < plain.size() && plain[i + 1] == u'\n') {
                ++i;
            }
            raw += u"\\P";
            break;
        case u'\n':
            raw += u"\\P";
            break;
        case u'%':
            raw += percentCodes ? u"%%%" : u"%";
            break;
        default:
            raw += c;
            break;
        }
    }
    return raw;
}

MTextRewrite mtextRewrite(std::u16string_view oldRaw, std::u16string_view plain) {
    std::u16string prefix;
    std::u16string suffix;
    std::u16string_view inner = oldRaw;
    bool kept = false;
    // Peels layers off the old text. A layer is a group whose closing brace is the last character,
    // or leading \f, \F and \H codes, or both. Example: {\fArial;\H2;Old} gives prefix
    // {\fArial;\H2; and suffix }, leaving Old, where the next pass stops.
    for (;;) {
        std::size_t codes = 0;
        const bool grouped =
            !inner.empty() && inner.front() == u'{' && closingBrace(inner, 0) == inner.size() - 1;
        const std::size_t start = grouped ? 1 : 0;
        while (const std::size_t length = wrappingCodeAt(inner, start + codes)) {
            codes += length;
        }
        if (codes == 0 && !grouped) {
            break;
        }
        // A whole-text group without leading codes is peeled only when another group opens right
        // inside it.
        if (codes == 0 && inner.size() > 1 && inner[1] != u'{') {
            break; // a group of other formatting: not kept
        }
        kept = kept || codes > 0;
        prefix += inner.substr(0, start + codes);
        if (grouped) {
            // Closing braces are prepended, so the suffix mirrors the prefix's opening braces from
            // the inside out.
            suffix.insert(0, 1, u'}');
            inner = inner.substr(start + codes, inner.size() - 1 - start - codes);
        } else {
            inner = inner.substr(codes);
        }
    }
    // The second value reports formatting: over the whole old text when nothing is kept, otherwise
    // only over what lies inside the kept codes, since the new plain text replaces it.
    if (!kept) {
        // Only braces around the text: nothing worth keeping.
        return {mtextEscape(plain), mtextHasFormatting(oldRaw)};
    }
    return {prefix + mtextEscape(plain) + suffix, mtextHasFormatting(inner)};
}

} // namespace drawing
