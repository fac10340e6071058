# The navigation controller without a display: its motion step, drag, cursor wrapping,
# capture and the CONTROL vocabulary over the small test scene.
lv_test(fly_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fly_test.cpp LIBS lv_ports lv_fly lv_viewscene)
