#pragma once

#include <string_view>

namespace drawing::testing {

// Reads bytes as a drawing and exercises everything above the reader: the views, the
// pick, edits and writing. Bad input may be refused with DxfError; anything else wrong
// (another exception, a round trip that is not byte-identical, edited output that does not
// read back) aborts, so that the fuzzer reports it and the regression test fails.
void checkDocumentInput(std::string_view bytes);

} // namespace drawing::testing
