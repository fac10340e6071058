# The view's context menu: its model and the module without a display.
lv_test(pano_contextmenu_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/contextmenu_test.cpp
  LIBS lv_panorama lv_bus lv_core)
# The popup for real: the test's own toolkit application under a private Xvfb display.
lv_test(pano_contextmenu_gui_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/contextmenu_gui_test.cpp
  LIBS lv_panorama lv_bus lv_core)
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
target_include_directories(pano_contextmenu_gui_tests PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(pano_contextmenu_gui_tests PRIVATE ${wxWidgets_DEFINITIONS})
target_compile_options(pano_contextmenu_gui_tests PRIVATE ${wxWidgets_CXX_FLAGS})
target_link_libraries(pano_contextmenu_gui_tests PRIVATE ${wxWidgets_LIBRARIES})
add_test(NAME pano_contextmenu_xvfb_tests
         COMMAND ${CMAKE_SOURCE_DIR}/tools/xvfb/with-xvfb --screen 1024x768x24 $<TARGET_FILE:pano_contextmenu_gui_tests>)
set_tests_properties(pano_contextmenu_xvfb_tests PROPERTIES LABELS "gui")
lv_test_environment(pano_contextmenu_xvfb_tests)
# The popup's helper is looked for beside the code that loads it: here the test program.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/tests/lvpopup.so
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:LvPopup> ${CMAKE_BINARY_DIR}/tests/lvpopup.so
  DEPENDS LvPopup)
add_custom_target(pano_contextmenu_helper DEPENDS ${CMAKE_BINARY_DIR}/tests/lvpopup.so)
add_dependencies(pano_contextmenu_gui_tests pano_contextmenu_helper)
