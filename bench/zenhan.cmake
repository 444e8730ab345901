# SPDX-License-Identifier: Apache-2.0

verinox_bench(zenhan_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/zenhan_bench.cpp
    LINKS verinox_zenhan)
