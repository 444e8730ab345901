// SPDX-License-Identifier: Apache-2.0

#include "drawing/display/textcodes.h"

namespace drawing::display {

// Copies value while turning each "%%" code into what it stands for. Anything that is not a '%'
// followed by '%' and at least one more character is copied unchanged, so a "%%" in the last two
// places stays literal.
std::u16string displayText(std::u16string_view value) {
    std::u16string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != u'%' || i + 2 >= value.size() || value[i + 1] != u'%') {
            out += value[i];
            continue;
        }
        const char16_t code = value[i + 2];
        switch (code) {
        case u'd':
        case u'D':
            out += u'\u00B0';
            break;
        case u'p':
        case u'P':
            out += u'\u00B1';
            break;
        case u'c':
        case u'C':
            out += u'\u2300';
            break;
        case u'%':
            out += u'%';
            break;
        case u'u':
        case u'U':
        case u'o':
        case u'O':
            break;
        default:
            // Up to three digits are read (positions i+2 to i+4) and their number becomes one
            // UTF-16 unit: "%%065x" gives 65, 'A', and the 'x' is copied on the next round.
            if (code >= u'0' && code <= u'9') {
                int number = 0;
                std::size_t k = i + 2;
                while (k < value.size() && k < i + 5 && value[k] >= u'0' && value[k] <= u'9') {
                    number = number * 10 + (value[k] - u'0');
                    ++k;
                }
                out += static_cast<char16_t>(number);
                // The loop's increment then lands on k, the first character after the digits;
                // continue skips the i += 2 below.
                i = k - 1;
                continue;
            }
            out += u"%%";
            out += code;
            break;
        }
        // Together with the loop's increment this steps past both '%' and the code character.
        i += 2;
    }
    return out;
}

} // namespace drawing::display
