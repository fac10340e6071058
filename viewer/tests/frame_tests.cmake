# The main frame's toolkit-free logic: play commands, slider, placement, keys and menu data.
lv_test(viewer_frame_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mainwnd_logic_test.cpp LIBS lv_viewer_logic)
