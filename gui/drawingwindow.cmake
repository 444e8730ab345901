# The drawing window: the CAD's window for a DXF drawing session (view, pick, files). Only
# with the DXF backend: on Windows without it the CAD's own window is the running CAD's.
if(VERINOX_WITH_DXF)
    target_sources(verinox_gui PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/drawingview.cpp
        ${CMAKE_CURRENT_LIST_DIR}/drawingwindow.cpp)
endif()
