# SPDX-License-Identifier: Apache-2.0

# The drawing window: pick, window link, files and the screenshot of the example drawing.
if(VERINOX_GUI_DRAWING_SESSION)
    verinox_qtest(gui_drawingwindow_test
                  SOURCES ${CMAKE_CURRENT_LIST_DIR}/drawingwindow_test.cpp LINKS verinox_gui)
endif()
