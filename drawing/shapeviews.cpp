#include "drawing/insertview.h"
#include "drawing/mtextview.h"
#include "drawing/polylineview.h"
#include "drawing/textcodec.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace drawing {

std::string_view InsertView::blockName() const {
    const std::optional<Pair> pair = find(2);
    return pair ? trimBlanks(pair->value) : std::string_view();
}

int InsertView::columnCount() const {
    return static_cast<int>(std::max<std::int64_t>(1, integerOr(70, 1)));
}

int InsertView::rowCount() const {
    return static_cast<int>(std::max<std::int64_t>(1, integerOr(71, 1)));
}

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

double MTextView::rotation() const {
    if (const std::optional<Point3> direction = point(11)) {
        if (direction->x != 0.0 || direction->y != 0.0) {
            return std::atan2(direction->y, direction->x) * 180.0 / std::numbers::pi;
        }
    }
    return realOr(50, 0.0) * 180.0 / std::numbers::pi;
}

std::vector<std::u16string> mtextPlainLines(std::u16string_view raw) {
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
            continue;
        }
        if (c != u'\\' || i + 1 == raw.size()) {
            lines.back() += c;
            continue;
        }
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
            break;
        case u'S': {
            const std::size_t end = skipTo(i + 1, u';');
            for (std::size_t k = i + 1; k < end; ++k) {
                const char16_t s = raw[k];
                lines.back() += (s == u'^' || s == u'#') ? u'/' : s;
            }
            i = end;
            break;
        }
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

} // namespace drawing
