// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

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

} // namespace cadlink
