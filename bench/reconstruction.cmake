# SPDX-License-Identifier: Apache-2.0

verinox_bench(bench_reconstruction
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/reconstruction_bench.cpp
    LINKS verinox_app)
