// SPDX-License-Identifier: Apache-2.0

#pragma once

// The fake CAD's type library, made at run time. Without a type library (or a proxy DLL) a
// custom interface cannot cross processes: QueryInterface from another process gives
// E_NOINTERFACE. The library describes every interface of cadinterfaces.h with its id and
// slot layout, so that oleaut32's type library marshaler can build the proxies.

#include <string>

namespace fakecad {

// Writes the library to `path`, checks that each operation's table offset in the library
// equals its slot in the C++ interfaces, and registers it (with the ProgID and class id) in
// HKEY_CLASSES_ROOT. Returns an empty string, or what went wrong.
std::string registerServer(const std::wstring& path);
// Removes what registerServer registered.
void unregisterServer();

} // namespace fakecad
