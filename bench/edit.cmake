# SPDX-License-Identifier: Apache-2.0

verinox_bench(bench_edit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/edit_bench.cpp
    LINKS verinox_app)
