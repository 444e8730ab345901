// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "cadlink/caderror.h"

#include <string>
#include <windows.h>

namespace cadlink::com {

// The message of a failed call: the operation's name and the HRESULT in hexadecimal, then the
// server's own description of the error when it gave one, then the system's text for the
// HRESULT when it has one, all in UTF-8, e.g.
// "CadDoc.ObjectById failed: HRESULT 0x80070057: no such object (The parameter is incorrect.)".
[[nodiscard]] std::string failureMessage(const char* operation, HRESULT hr,
                                         const std::wstring& description = {});

// The description of the calling thread's current error object (IErrorInfo, set by the server
// for the call that just failed), which this takes and clears; empty without one.
[[nodiscard]] std::wstring takeErrorDescription();

// Throws CadError carrying `hr` when it is a failure; `operation` names the call. Every
// failure takes the thread's error object, so a later failure never shows an earlier one's
// description.
inline void check(HRESULT hr, const char* operation) {
    if (FAILED(hr)) {
        throw CadError(failureMessage(operation, hr, takeErrorDescription()),
                       static_cast<std::int32_t>(hr));
    }
}

} // namespace cadlink::com
