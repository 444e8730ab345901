# SPDX-License-Identifier: Apache-2.0

verinox_bench(drawing_bench
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/drawing_bench.cpp
    LINKS verinox_drawing verinox_benchdrawing)
