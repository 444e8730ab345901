// SPDX-License-Identifier: Apache-2.0

#include "cadlink/utf8.h"

#include <cstdint>

namespace cadlink {

// The offset is that of the lead byte of the first bad sequence.
InvalidUtf8::InvalidUtf8(std::size_t byteOffset)
    : std::runtime_error("input is not valid UTF-8 (bad byte sequence at byte offset " +
                         std::to_string(byteOffset) + ")"),
      m_byteOffset(byteOffset) {}

namespace {

// For example, U+1F600 gives 0xF600 after subtracting 0x10000, so the units are 0xD800 + 0x3D =
// 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

// Decoded sequence by sequence to report where the first bad sequence starts. The second byte's
// range excludes overlong forms, surrogates and values above U+10FFFF. Lossy: a bad sequence
// (as far as it went) becomes U+FFFD and decoding goes on after it.
std::u16string decodeUtf8(std::string_view bytes, bool lossy) {
    std::u16string out;
    // Each UTF-16 unit comes from at least one byte: 2, 3 and 4 byte sequences give 1, 1 and 2
    // units, and a bad sequence gives one unit. The byte count therefore bounds the output.
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t start = i;
        const auto lead = static_cast<std::uint8_t>(bytes[i++]);
        if (lead < 0x80) {
            out.push_back(lead);
            continue;
        }
        int trail = 0;
        char32_t c = 0;
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
            c = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            c = lead & 0x0Fu;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            c = lead & 0x07u;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            // Trail bytes 80 to BF, C0, C1 and F5 to FF cannot start a sequence.
            trail = -1;
        }
        bool bad = trail < 0;
        for (int k = 0; k < trail && !bad; ++k) {
            // A sequence cut off by the end of input counts as bad.
            const auto b = i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0;
            if (i >= bytes.size() || b < (k == 0 ? low : 0x80) || b > (k == 0 ? high : 0xBF)) {
                bad = true;
                break;
            }
            c = (c << 6) | (b & 0x3Fu);
            ++i;
        }
        // The offending byte is not consumed, so it is read again as a new lead. For example, E2
        // 82 41 becomes U+FFFD followed by 'A'.
        if (bad) {
            if (!lossy) {
                throw InvalidUtf8(start);
            }
            c = kReplacement;
        }
        appendUtf16(out, c);
    }
    return out;
}

std::string encodeUtf8(std::u16string_view text, bool lossy) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate joins only an immediately following low one. For example, D83D DE00
        // gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (!lossy) {
                throw std::invalid_argument("text is not valid UTF-16");
            }
            c = kReplacement;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace

// The strict form throws InvalidUtf8 at the first bad sequence.
std::u16string utf16FromUtf8(std::string_view bytes) {
    return decodeUtf8(bytes, false);
}

std::u16string utf16FromUtf8Lossy(std::string_view bytes) {
    return decodeUtf8(bytes, true);
}

// The strict form throws std::invalid_argument on an unpaired surrogate.
std::string utf8FromUtf16(std::u16string_view text) {
    return encodeUtf8(text, false);
}

std::string utf8FromUtf16Lossy(std::u16string_view text) {
    return encodeUtf8(text, true);
}

} // namespace cadlink
