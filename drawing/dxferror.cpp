// SPDX-License-Identifier: Apache-2.0

#include "drawing/dxferror.h"

#include <utility>

namespace drawing {

namespace {

// Joins file, line and reason into the what() text; a zero line leaves out the ":LINE" part, so
// ("a.dxf", 12, "bad") gives "a.dxf:12: bad" and ("a.dxf", 0, "bad") gives "a.dxf: bad".
std::string formatMessage(const std::string& file, std::size_t line, const std::string& reason) {
    std::string message = file;
    if (line != 0) {
        message += ':';
        message += std::to_string(line);
    }
    message += ": ";
    message += reason;
    return message;
}

} // namespace

// The base class is built before the members, so formatMessage reads file and reason before they
// are moved into m_file and m_reason.
DxfError::DxfError(std::string file, std::size_t line, std::string reason)
    : std::runtime_error(formatMessage(file, line, reason)), m_file(std::move(file)), m_line(line),
      m_reason(std::move(reason)) {}

} // namespace drawing
