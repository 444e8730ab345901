// SPDX-License-Identifier: Apache-2.0

// libFuzzer entry point for the DXF reader; see scripts/fuzz-drawing.

#include "documentfuzzcheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    drawing::testing::checkDocumentInput(
        std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
