# The shared controls' logic without a display.
lv_test(pano_ui_controls_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/uicontrols_test.cpp
  LIBS lv_panoui_logic lv_platform lv_trace)

# The hotspot dialog for real: the test's own toolkit application under a private Xvfb
# display, the module's UI library loaded by the module's loader.
lv_test(pano_hotspot_gui_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hotspotdlg_gui_test.cpp
  LIBS lv_panorama lv_bus lv_core)
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
target_include_directories(pano_hotspot_gui_tests PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(pano_hotspot_gui_tests PRIVATE ${wxWidgets_DEFINITIONS})
target_compile_options(pano_hotspot_gui_tests PRIVATE ${wxWidgets_CXX_FLAGS})
target_link_libraries(pano_hotspot_gui_tests PRIVATE ${wxWidgets_LIBRARIES})
add_test(NAME pano_hotspot_xvfb_tests
         COMMAND xvfb-run -a -s "-screen 0 1024x768x24" env GDK_BACKEND=x11 $<TARGET_FILE:pano_hotspot_gui_tests>)
set_tests_properties(pano_hotspot_xvfb_tests PROPERTIES LABELS "gui")
lv_test_environment(pano_hotspot_xvfb_tests)
# The UI library is looked for beside the code that loads it: here the test program.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/tests/lvpanoui.so
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:LvPanoUi> ${CMAKE_BINARY_DIR}/tests/lvpanoui.so
  DEPENDS LvPanoUi)
add_custom_target(pano_hotspot_ui_library DEPENDS ${CMAKE_BINARY_DIR}/tests/lvpanoui.so)
add_dependencies(pano_hotspot_gui_tests pano_hotspot_ui_library)

# Batch mode never loads the UI library nor connects to a display (strace).
lv_script_test(pano_ui_batch /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/ui_batch_check.py ${LV_BIN_DIR})
