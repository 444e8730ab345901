# SPDX-License-Identifier: Apache-2.0

add_library(verinox_benchdrawing STATIC ${CMAKE_CURRENT_SOURCE_DIR}/bigdrawing.cpp)
target_compile_definitions(verinox_benchdrawing PUBLIC VERINOX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_include_directories(verinox_benchdrawing PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

verinox_bench(bench_cli
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cli_bench.cpp
    LINKS verinox_cli_commands verinox_benchdrawing)

add_executable(make_bench_drawing ${CMAKE_CURRENT_SOURCE_DIR}/make_bench_drawing.cpp)
target_link_libraries(make_bench_drawing PRIVATE verinox_benchdrawing)
