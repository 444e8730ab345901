// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace cadlink {

// A failing call into the CAD: an error status, an unknown or erased object, a failed cast.
class CadError : public std::runtime_error {
public:
    explicit CadError(const std::string& what, std::int32_t status = 0)
        : std::runtime_error(what), m_status(status) {}
    // The CAD's error status (an HRESULT on Windows), 0 when there is none.
    [[nodiscard]] std::int32_t status() const { return m_status; }

private:
    std::int32_t m_status;
};

// A request the CAD refuses for a reason the user is told, in the interface's words (a text
// that several references of a block share cannot be changed for one of them).
class CadRefusal : public CadError {
public:
    CadRefusal(const std::string& what, std::u16string reason)
        : CadError(what), m_reason(std::move(reason)) {}
    [[nodiscard]] const std::u16string& reason() const { return m_reason; }

private:
    std::u16string m_reason;
};

} // namespace cadlink
