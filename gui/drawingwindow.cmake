# The drawing window: the CAD's window for a DXF drawing session (view, pick, files).
target_sources(verinox_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/drawingview.cpp
    ${CMAKE_CURRENT_LIST_DIR}/drawingwindow.cpp)
