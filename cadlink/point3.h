// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "drawing/point3.h"

namespace cadlink {

// A point in drawing (world) coordinates: the drawing's own type, whichever backend serves it.
using Point3 = drawing::Point3;

} // namespace cadlink
