# The translator on real windows, the About box and the link control, under a private
# Xvfb display.
lv_test(viewer_lang_gui_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lang_gui_test.cpp
  LIBS lv_viewerlang LABELS gui)
add_test(NAME viewer_lang_xvfb_tests
         COMMAND ${CMAKE_SOURCE_DIR}/tools/xvfb/with-xvfb --screen 1024x768x24 $<TARGET_FILE:viewer_lang_gui_tests>)
set_tests_properties(viewer_lang_xvfb_tests PROPERTIES LABELS "gui")
lv_test_environment(viewer_lang_xvfb_tests)
add_dependencies(viewer_lang_gui_tests LumivexLng)
