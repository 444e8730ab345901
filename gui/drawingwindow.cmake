# SPDX-License-Identifier: Apache-2.0

# The drawing window: the CAD's window for a DXF drawing session (view, pick, files). Only
# where the desktop tool runs on the drawing session: on Windows the CAD's window is the running
# CAD's.
if(VERINOX_GUI_DRAWING_SESSION)
    target_sources(verinox_gui PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/drawingview.cpp
        ${CMAKE_CURRENT_LIST_DIR}/drawingwindow.cpp
        ${CMAKE_CURRENT_LIST_DIR}/textwidths.cpp)
endif()
