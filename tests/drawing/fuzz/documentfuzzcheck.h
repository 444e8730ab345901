// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>

namespace drawing::testing {

// Reads bytes as a drawing and exercises everything above the reader: the views, the
// pick, edits and writing. Bad input may be refused with DxfError; anything else wrong
// (another exception, a round trip that is not byte-identical, edited output that does not
// read back) aborts, so that the fuzzer reports it and the regression test fails.
void checkDocumentInput(std::string_view bytes);

// Reads bytes as a drawing twice, by one thread and with the index split between two (as
// large drawings are), and tells the first difference between the two readings: the error
// refusing the bytes, the entities (bytes, lines, types, spaces, handles) or the handles
// a copy gets. Empty when the two agree.
std::string splitIndexDifference(std::string_view bytes);
} // namespace drawing::testing
