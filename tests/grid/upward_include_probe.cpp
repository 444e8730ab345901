// SPDX-License-Identifier: Apache-2.0

// Not part of any build: a grid source that includes a header of a layer above the grid. The
// layer's include path must not find it (see tests/grid/CMakeLists.txt).
#include "app/tncadvnxform.h"
