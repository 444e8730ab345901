// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <memory>
#include <string>
#include <string_view>

struct UConverter;

namespace drawing {

// Converts the string values of one drawing between the file's bytes and UTF-16.
//
// Reading decodes the file's encoding (UTF-8 from AC1021 on, else the $DWGCODEPAGE code
// page), then the escapes DXF puts into strings: \U+XXXX (one UTF-16 unit),
// \M+nXXXX (a double-byte character of code page n: 1 = 932, 2 = 950, 3 = 949, 4 = 1361,
// 5 = 936) and the caret escapes ^@ .. ^_ for control characters and "^ " for a caret.
// Writing does the reverse: characters the encoding cannot hold become \U+XXXX (never a
// substitute byte), control characters become carets, so a written value never breaks
// the line structure of the file.
class TextCodec {
public:
    // The codec of a drawing of release acadVersion ($ACADVER, e.g. "AC1015") whose
    // $DWGCODEPAGE is codePage (empty when the header has none: read as ANSI_1252).
    // Throws std::invalid_argument for a code page this program does not know.
    TextCodec(std::string_view acadVersion, std::string_view codePage);
    ~TextCodec();
    TextCodec(TextCodec&&) noexcept;
    TextCodec& operator=(TextCodec&&) noexcept;

    // The ICU converter name in use ("UTF-8", "windows-932", "windows-1252", ...).
    const std::string& converterName() const noexcept { return m_name; }
    bool isUnicode() const noexcept { return m_unicode; }

    // A value line as the user sees it. Bytes the encoding does not define become U+FFFD.
    // decode and encode may be called from several threads at once.
    std::u16string decode(std::string_view bytes) const;

    // text as a value line of this drawing; decode(encode(t)) == t for every t.
    std::string encode(std::u16string_view text) const;

    // The ICU converter name for a $DWGCODEPAGE value ("ANSI_932" -> "windows-932"), or ""
    // when unknown. Comparison ignores case.
    static std::string converterFor(std::string_view codePage);

private:
    struct ConverterCloser {
        void operator()(UConverter* converter) const noexcept;
    };
    using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;
    // A converter for name set up as this codec writes (unencodable characters escaped), or
    // nullptr when ICU has none.
    static ConverterPtr open(const std::string& name);
    // This thread's converter for the codec's encoding: a codec is used from several threads
    // at once (see decode), and an ICU converter must not be.
    UConverter* converter() const;

    std::string m_name;
    bool m_unicode = false;
};

} // namespace drawing
