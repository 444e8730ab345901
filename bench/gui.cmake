# SPDX-License-Identifier: Apache-2.0

# The desktop tool's grid view and event pump, on the offscreen platform.
if(VERINOX_BUILD_GUI AND TARGET verinox_gui)
    verinox_bench(gui_bench
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui_bench.cpp
        LINKS verinox_gui)
endif()
