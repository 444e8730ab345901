// SPDX-License-Identifier: Apache-2.0

#include "drawing/textcodec.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <utility>
#include <vector>

namespace drawing {

namespace {

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

bool isHex(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Expects c to satisfy isHex; anything else yields a meaningless value.
unsigned hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10u;
    }
    return c - u'a' + 10u;
}

bool hexDigitsAt(std::u16string_view text, std::size_t pos, std::size_t count) {
    if (pos + count > text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!isHex(text[pos + i])) {
            return false;
        }
    }
    return true;
}

// Does no checks, so callers first confirm the digits with hexDigitsAt. For example, "005C" gives
// 92.
unsigned hexAt(std::u16string_view text, std::size_t pos, std::size_t count) {
    unsigned value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = value * 16 + hexValue(text[pos + i]);
    }
    return value;
}

// "\U+XXXX" at pos (pos indexes the backslash).
bool unicodeEscapeAt(std::u16string_view text, std::size_t pos) {
    // The escape is seven units long; hexDigitsAt guards the bounds of the last four.
    return pos + 2 < text.size() && (text[pos + 1] == u'U' || text[pos + 1] == u'u') &&
           text[pos + 2] == u'+' && hexDigitsAt(text, pos + 3, 4);
}

// "\M+nXXXX" at pos.
bool multibyteEscapeAt(std::u16string_view text, std::size_t pos) {
    return pos + 3 < text.size() && (text[pos + 1] == u'M' || text[pos + 1] == u'm') &&
           text[pos + 2] == u'+' && text[pos + 3] >= u'1' && text[pos + 3] <= u'5' &&
           hexDigitsAt(text, pos + 4, 4);
}

// multibyteEscapeAt admits only digits 1 to 5, so the default stands for 5.
const char* multibyteConverter(char16_t digit) {
    switch (digit) {
    case u'1':
        return "windows-932";
    case u'2':
        return "windows-950";
    case u'3':
        return "windows-949";
    case u'4':
        return "ibm-1361";
    default:
        return "windows-936";
    }
}

// Decodes the two bytes of a \M+n escape; empty when the code page cannot.
std::u16string decodeDoubleByte(char16_t digit, unsigned code) {
    UErrorCode status = U_ZERO_ERROR;
    // A converter is opened and closed on each call, apart from the cached ones of TextCodec.
    UConverter* converter = ucnv_open(multibyteConverter(digit), &status);
    if (U_FAILURE(status)) {
        return {};
    }
    // The four hex digits hold the lead byte first, then the trail byte.
    const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    // The stop callback makes an unmapped pair fail, rather than decode to a substitute character,
    // so the caller keeps the escape as written.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    char16_t out[4];
    const int32_t length =
        ucnv_toUChars(converter, reinterpret_cast<UChar*>(out), 4, bytes, 2, &status);
    ucnv_close(converter);
    if (U_FAILURE(status) || length <= 0) {
        return {};
    }
    return std::u16string(out, static_cast<std::size_t>(length));
}

// Writes \U+XXXX for every UTF-16 unit the encoding cannot hold, instead of ICU's
// substitute bytes, which would silently change the user's text.
void escapeUnencodable(const void*, UConverterFromUnicodeArgs* args, const UChar* codeUnits,
                       int32_t length, UChar32, UConverterCallbackReason reason,
                       UErrorCode* status) {
    // Calls for reset, close and clone carry no text to escape.
    if (reason > UCNV_IRREGULAR) {
        return;
    }
    *status = U_ZERO_ERROR;
    for (int32_t i = 0; i < length && U_SUCCESS(*status); ++i) {
        char escape[8];
        // Each UTF-16 unit is escaped on its own, so U+1F600 becomes "\U+D83D\U+DE00". decode
        // turns these back into the same two units. The escape is 7 bytes, plus the terminator
        // snprintf needs.
        std::snprintf(escape, sizeof escape, "\\U+%04X", static_cast<unsigned>(codeUnits[i]));
        ucnv_cbFromUWriteBytes(args, escape, 7, 0, status);
    }
}

} // namespace

void TextCodec::ConverterCloser::operator()(UConverter* converter) const noexcept {
    ucnv_close(converter);
}

TextCodec::ConverterPtr TextCodec::open(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !converter) {
        return nullptr;
    }
    // With fallbacks off, a character with only a one-way mapping reaches escapeUnencodable
    // instead of changing silently.
    ucnv_setFromUCallBack(converter.get(), escapeUnencodable, nullptr, nullptr, nullptr, &status);
    ucnv_setFallback(converter.get(), false);
    return converter;
}

UConverter* TextCodec::converter() const {
    // A converter keeps state from call to call, so each thread converts with one of its own,
    // opened the first time the thread meets the encoding. A thread meets few.
    thread_local std::vector<std::pair<std::string, ConverterPtr>> converters;
    // Lookup is linear by encoding name, and a converter lives as long as its thread.
    for (const auto& [name, converter] : converters) {
        if (name == m_name) {
            return converter.get();
        }
    }
    ConverterPtr converter = open(m_name);
    if (!converter) {
        // Only reached when ICU cannot open an encoding the constructor had already opened.
        throw std::runtime_error("ICU cannot open the converter " + m_name);
    }
    converters.emplace_back(m_name, std::move(converter));
    return converters.back().second.get();
}

std::string TextCodec::converterFor(std::string_view codePage) {
    const std::string name = lowerAscii(codePage);
    // Gives the digits after prefix, or empty when nothing follows it or anything but digits does.
    // For example, "ansi_1252" gives "1252".
    auto numberAfter = [&](std::string_view prefix) -> std::string {
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
            return {};
        }
        std::string digits = name.substr(prefix.size());
        for (char c : digits) {
            if (c < '0' || c > '9') {
                return {};
            }
        }
        return digits;
    };
    auto isEastAsian = [](const std::string& number) {
        return number == "932" || number == "936" || number == "949" || number == "950";
    };
    // Japanese drawings are Microsoft's CP932 (0x5C is a backslash, NEC and IBM extensions
    // present); ICU's plain "ibm-943" is a JIS variant and would turn 0x5C into a yen sign.
    if (std::string n = numberAfter("ansi_"); !n.empty()) {
        return "windows-" + n;
    }
    if (std::string n = numberAfter("dos"); !n.empty()) {
        // "DOS850" maps to ibm-850, while "DOS932" maps to windows-932 like the other East Asian
        // code pages.
        return isEastAsian(n) ? "windows-" + n : "ibm-" + n;
    }
    if (std::string n = numberAfter("iso8859-"); !n.empty()) {
        return "ISO-8859-" + n;
    }
    if (name == "mac-roman") {
        return "macintosh";
    }
    if (name == "big5") {
        return "windows-950";
    }
    if (name == "gb2312") {
        return "windows-936";
    }
    if (name == "ksc5601") {
        return "windows-949";
    }
    if (name == "utf-8" || name == "utf8") {
        return "UTF-8";
    }
    // An empty result means the code page is unknown; the constructor throws on it.
    return {};
}

TextCodec::TextCodec(std::string_view acadVersion, std::string_view codePage) {
    // From AC1021 (2007) on, strings are UTF-8 whatever $DWGCODEPAGE says.
    m_unicode = acadVersion.size() == 6 && acadVersion.substr(0, 2) == "AC" &&
                acadVersion >= std::string_view("AC1021");
    if (m_unicode) {
        m_name = "UTF-8";
    } else {
        // A drawing with no code page is read as ANSI_1252.
        m_name = converterFor(codePage.empty() ? std::string_view("ANSI_1252") : codePage);
        if (m_name.empty()) {
            throw std::invalid_argument("unknown code page \"" + std::string(codePage) + "\"");
        }
    }
    // This converter only validates the encoding and is closed when the constructor returns;
    // conversions use the per-thread ones.
    const ConverterPtr converter = open(m_name);
    if (!converter) {
        throw std::invalid_argument("unknown code page \"" + std::string(codePage) +
                                    "\" (ICU has no converter " + m_name + ")");
    }
    UErrorCode status = U_ZERO_ERROR;
    // Group codes, numbers and escapes are ASCII in every DXF file; a code page that
    // writes ASCII otherwise (EBCDIC, UTF-16) cannot be a drawing's.
    const std::string_view ascii = " +-.0123456789AZ\\^_az{}";
    const std::u16string wide(ascii.begin(), ascii.end());
    char bytes[64];
    const int32_t length = ucnv_fromUChars(converter.get(), bytes, sizeof bytes,
                                           reinterpret_cast<const UChar*>(wide.data()),
                                           static_cast<int32_t>(wide.size()), &status);
    // The encoding must turn each of these characters into the same single byte, or the codec is
    // refused.
    if (U_FAILURE(status) || std::string_view(bytes, static_cast<std::size_t>(length)) != ascii) {
        throw std::invalid_argument("code page \"" + std::string(codePage) +
                                    "\" does not keep ASCII (" + m_name + ")");
    }
}

TextCodec::~TextCodec() = default;
TextCodec::TextCodec(TextCodec&&) noexcept = default;
TextCodec& TextCodec::operator=(TextCodec&&) noexcept = default;

std::u16string TextCodec::decode(std::string_view bytes) const {
    std::u16string raw;
    bool plainAscii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            plainAscii = false;
            break;
        }
    }
    // Bytes below 0x80 are widened one to one.
    if (plainAscii) {
        // Every code page used here keeps ASCII; skip ICU for the common case.
        raw.assign(bytes.begin(), bytes.end());
    } else {
        UConverter* const converter = this->converter();
        ucnv_resetToUnicode(converter);
        UErrorCode status = U_ZERO_ERROR;
        raw.resize(bytes.size() * 2 + 2);
        const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(raw.data()),
                                             static_cast<int32_t>(raw.size()), bytes.data(),
                                             static_cast<int32_t>(bytes.size()), &status);
        // A failed conversion leaves the text empty instead of partly decoded.
        raw.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    }
    if (raw.find_first_of(u"\\^") == std::u16string::npos) {
        return raw;
    }
    std::u16string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char16_t c = raw[i];
        if (c == u'\\' && unicodeEscapeAt(raw, i)) {
            // i += 6 and the loop's increment together skip the seven units of the escape.
            text += static_cast<char16_t>(hexAt(raw, i + 3, 4));
            i += 6;
        } else if (c == u'\\' && multibyteEscapeAt(raw, i)) {
            std::u16string decoded = decodeDoubleByte(raw[i + 3], hexAt(raw, i + 4, 4));
            // When the code page cannot decode the pair, the backslash is kept and the rest of the
            // escape follows as plain characters.
            if (decoded.empty()) {
                text += c;
                continue;
            }
            text += decoded;
            i += 7;
        } else if (c == u'^' && i + 1 < raw.size() && raw[i + 1] >= 0x40 && raw[i + 1] <= 0x5F) {
            // A caret before @ through _ stands for the control character 0x00–0x1F, so "^J" gives
            // 0x0A.
            text += static_cast<char16_t>(raw[i + 1] - 0x40);
            ++i;
        } else if (c == u'^' && i + 1 < raw.size() && raw[i + 1] == u' ') {
            // "^ " is a literal caret; any other caret is kept as it is.
            text += u'^';
            ++i;
        } else {
            text += c;
        }
    }
    return text;
}

std::string TextCodec::encode(std::u16string_view text) const {
    // First the escapes that keep the value one line and unambiguous on reading back.
    std::u16string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x20) {
            // For example, a tab (0x09) is written as "^I".
            escaped += u'^';
            escaped += static_cast<char16_t>(c + 0x40);
        } else if (c == u'^' && i + 1 < text.size() &&
                   ((text[i + 1] >= 0x40 && text[i + 1] <= 0x5F) || text[i + 1] <= 0x20)) {
            // A caret is read as an escape when a character of @..._ or a blank follows;
            // a control character that follows is itself written with a caret.
            escaped += u"^ ";
        } else if (c == u'\\' && (unicodeEscapeAt(text, i) || multibyteEscapeAt(text, i))) {
            // A literal backslash that would read as an escape is itself escaped. For example,
            // "\U+0041" is written as "\U+005CU+0041", and decode turns it back into a backslash
            // followed by "U+0041".
            escaped += u"\\U+005C";
        } else {
            escaped += c;
        }
    }
    UConverter* const converter = this->converter();
    ucnv_resetFromUnicode(converter);
    UErrorCode status = U_ZERO_ERROR;
    std::string bytes;
    // There are 8 bytes per unit plus 8, which is room for the 7-byte escape escapeUnencodable
    // writes for each unit.
    bytes.resize(escaped.size() * 8 + 8);
    const int32_t length =
        ucnv_fromUChars(converter, bytes.data(), static_cast<int32_t>(bytes.size()),
                        reinterpret_cast<const UChar*>(escaped.data()),
                        static_cast<int32_t>(escaped.size()), &status);
    if (U_FAILURE(status)) {
        // A failure throws with the converter's name and ICU's error name, instead of returning
        // partial bytes.
        throw std::runtime_error(std::string("cannot encode text as ") + m_name + ": " +
                                 u_errorName(status));
    }
    bytes.resize(static_cast<std::size_t>(length));
    return bytes;
}

} // namespace drawing
