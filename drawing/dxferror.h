// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace drawing {

// A drawing that cannot be read, or an operation the drawing refuses. what() reads
// "FILE:LINE: reason" (or "FILE: reason" when no line applies).
class DxfError : public std::runtime_error {
public:
    // line is 1-based; 0 means the error is about the file as a whole.
    DxfError(std::string file, std::size_t line, std::string reason);

    const std::string& file() const noexcept { return m_file; }
    std::size_t line() const noexcept { return m_line; }
    const std::string& reason() const noexcept { return m_reason; }

private:
    std::string m_file;
    std::size_t m_line;
    std::string m_reason;
};

// A save that did not happen; the file on disk is as it was before the attempt.
class SaveError : public DxfError {
public:
    SaveError(std::string file, std::string reason)
        : DxfError(std::move(file), 0, std::move(reason)) {}
};

} // namespace drawing
