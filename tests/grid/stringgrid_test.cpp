#include "grid/stringgrid.h"

#include <gtest/gtest.h>
