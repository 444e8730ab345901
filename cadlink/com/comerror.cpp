#include "cadlink/com/comerror.h"

#include <cstdio>

namespace cadlink::com {

std::string failureMessage(const char* operation, HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    std::string message = std::string(operation) + " failed: HRESULT " + code;
    char* text = nullptr;
    const DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    if (n > 0 && text != nullptr) {
        std::string system(text, n);
        LocalFree(text);
        while (!system.empty() &&
               (system.back() == '\n' || system.back() == '\r' || system.back() == ' ')) {
            system.pop_back();
        }
        if (!system.empty()) {
            message += " (" + system + ")";
        }
    }
    return message;
}

} // namespace cadlink::com
