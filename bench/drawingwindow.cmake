# SPDX-License-Identifier: Apache-2.0

# The drawing window's view on a 200,000-entity drawing, on the offscreen platform.
if(VERINOX_BUILD_GUI AND TARGET verinox_gui)
    verinox_bench(drawingwindow_bench
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/drawingwindow_bench.cpp
        LINKS verinox_gui verinox_benchdrawing)
endif()
