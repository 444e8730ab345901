#pragma once

#include "cadlink/caderror.h"

#include <string>
#include <windows.h>

namespace cadlink::com {

// The message of a failed call: the operation's name and the HRESULT in hexadecimal, with the
// system's text for it when it has one, e.g.
// "CadDoc.ObjectById failed: HRESULT 0x80070057 (The parameter is incorrect.)".
[[nodiscard]] std::string failureMessage(const char* operation, HRESULT hr);

// Throws CadError carrying `hr` when it is a failure; `operation` names the call.
inline void check(HRESULT hr, const char* operation) {
    if (FAILED(hr)) {
        throw CadError(failureMessage(operation, hr), static_cast<std::int32_t>(hr));
    }
}

} // namespace cadlink::com
