# The shared controls' logic without a display.
lv_test(pano_ui_controls_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/uicontrols_test.cpp
  LIBS lv_panoui_logic lv_platform lv_trace)

find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
# pano_toolkit_test(NAME SOURCES... LIBS libs...): a test program with its own toolkit
# application (NAME_gui_tests, skipped without a display), run for real as NAME_xvfb_tests
# under a private Xvfb display.
function(pano_toolkit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  lv_test(${name}_gui_tests SOURCES ${T_SOURCES} LIBS ${T_LIBS})
  target_include_directories(${name}_gui_tests PRIVATE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(${name}_gui_tests PRIVATE ${wxWidgets_DEFINITIONS})
  target_compile_options(${name}_gui_tests PRIVATE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(${name}_gui_tests PRIVATE ${wxWidgets_LIBRARIES})
  add_test(NAME ${name}_xvfb_tests
           COMMAND ${CMAKE_SOURCE_DIR}/tools/xvfb/with-xvfb --screen 1024x768x24 $<TARGET_FILE:${name}_gui_tests>)
  set_tests_properties(${name}_xvfb_tests PROPERTIES LABELS "gui")
  lv_test_environment(${name}_xvfb_tests)
endfunction()

# The hotspot dialog for real, the module's UI library loaded by the module's loader.
pano_toolkit_test(pano_hotspot
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hotspotdlg_gui_test.cpp
  LIBS lv_panorama lv_bus lv_core)
# The UI library is looked for beside the code that loads it: here the test program.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/tests/lvpanoui.so
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:LvPanoUi> ${CMAKE_BINARY_DIR}/tests/lvpanoui.so
  DEPENDS LvPanoUi)
add_custom_target(pano_hotspot_ui_library DEPENDS ${CMAKE_BINARY_DIR}/tests/lvpanoui.so)
add_dependencies(pano_hotspot_gui_tests pano_hotspot_ui_library)

# The controls on the toolkit.
pano_toolkit_test(pano_ui_controls
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/uicontrols_gui_test.cpp ${CMAKE_SOURCE_DIR}/panorama/ui/controls.cpp
  LIBS lv_panoui_logic lv_platform lv_trace)

# Batch mode never loads the UI library nor connects to a display (strace).
lv_script_test(pano_ui_batch /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/ui_batch_check.py ${LV_BIN_DIR})
