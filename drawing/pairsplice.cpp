// SPDX-License-Identifier: Apache-2.0

#include "drawing/pairsplice.h"

#include <algorithm>
#include <charconv>

namespace drawing {

std::string applySplices(std::string_view bytes, std::vector<Splice> splices) {
    std::sort(splices.begin(), splices.end(),
              [](const Splice& a, const Splice& b) { return a.begin < b.begin; });
    // Exactly sized: an edited drawing keeps thousands of these until it closes.
    std::size_t size = bytes.size();
    for (const Splice& splice : splices) {
        size += splice.text.size();
        size -= splice.end - splice.begin;
    }
    std::string out;
    out.reserve(size);
    std::size_t cursor = 0;
    for (const Splice& splice : splices) {
        out.append(bytes.substr(cursor, splice.begin - cursor));
        out.append(splice.text);
        cursor = splice.end;
    }
    out.append(bytes.substr(cursor));
    return out;
}

// The range of a value without the blanks around it, so that padding is kept.
std::pair<std::size_t, std::size_t> trimmedValueRange(std::string_view bytes, const Pair& pair) {
    const std::string_view trimmed = trimBlanks(pair.value);
    const std::size_t begin = static_cast<std::size_t>(trimmed.data() - bytes.data());
    if (trimmed.empty()) {
        const std::size_t at = static_cast<std::size_t>(pair.value.data() - bytes.data());
        return {at, at};
    }
    return {begin, begin + trimmed.size()};
}

std::size_t offsetIn(std::string_view bytes, const char* p) {
    return static_cast<std::size_t>(p - bytes.data());
}

// A real as DXF writers write them: the shortest text that reads back as the same
// double, always with a decimal point or exponent so that it reads as a real.
std::string formatReal(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

// A code line for code in the style of like's code line (padding, line end).
std::string codeLineLike(const Pair& like, int code) {
    const std::string_view line(like.begin,
                                static_cast<std::size_t>(like.value.data() - like.begin));
    const std::size_t first = line.find_first_of("0123456789");
    const std::size_t last = line.find_first_not_of("0123456789", first);
    const std::string number = std::to_string(code);
    // What stands before the digits is padding, or a sign ("-00" reads as 0), which the new
    // code must not take over: a sign becomes padding too.
    std::string text(line.substr(0, first));
    for (char& c : text) {
        if (c != ' ' && c != '\t') {
            c = ' ';
        }
    }
    // Keep the right alignment of padded codes where the new code is no wider.
    const std::size_t width = last - first;
    if (number.size() < width && first > 0) {
        text.append(width - number.size(), ' ');
    }
    text += number;
    text.append(line.substr(last));
    return text;
}

// The line end of a pair's value line ("\n" when it had none: the last line of a file).
std::string_view lineEndOf(const Pair& pair) {
    const char* valueEnd = pair.value.data() + pair.value.size();
    const std::string_view end(valueEnd, static_cast<std::size_t>(pair.end - valueEnd));
    return end.empty() ? std::string_view("\n") : end;
}

// A whole pair (code line and value line) for code and value, in the style of like's lines.
std::string pairLineLike(const Pair& like, int code, std::string_view value) {
    std::string text = codeLineLike(like, code);
    text += value;
    text += lineEndOf(like);
    return text;
}

} // namespace drawing
