# The engine switch, full screen and the engine's option commands without a display.
lv_test(engineswitch_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/engineswitch_test.cpp LIBS lv_engineswitch lv_viewer_logic)
# The engine's display values in the profile (the full-screen device through IRender2).
lv_test(engine_settings_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/engine_settings_test.cpp LIBS lv_viewer_logic)
