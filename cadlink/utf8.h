// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cadlink {

// Input that is not well-formed UTF-8; `byteOffset` is where the bad sequence starts.
class InvalidUtf8 : public std::runtime_error {
public:
    explicit InvalidUtf8(std::size_t byteOffset);
    [[nodiscard]] std::size_t byteOffset() const { return m_byteOffset; }

private:
    std::size_t m_byteOffset;
};

// Strict UTF-8 to UTF-16: truncated and overlong sequences, stray continuation bytes,
// encoded surrogates and values above U+10FFFF throw InvalidUtf8. A leading byte order mark
// is kept as U+FEFF.
[[nodiscard]] std::u16string utf16FromUtf8(std::string_view bytes);

// UTF-16 to UTF-8; an unpaired surrogate throws std::invalid_argument.
[[nodiscard]] std::string utf8FromUtf16(std::u16string_view text);

// The same for texts shown to a person (messages, names), where a bad sequence or an unpaired
// surrogate becomes U+FFFD instead of failing the whole text.
[[nodiscard]] std::u16string utf16FromUtf8Lossy(std::string_view bytes);
[[nodiscard]] std::string utf8FromUtf16Lossy(std::u16string_view text);

} // namespace cadlink
