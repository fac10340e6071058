# The scene tree's logic, the message monitor's text and the scene option pages' logic.
lv_test(viewer_tree_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tree_scene_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/monitor_lines_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tree_nametree_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/monitor_view_test.cpp
  LIBS lv_sceneopt lv_treemonitor lv_scenetree)

# The tree window, the pictures, the sheet and the clip on a private Xvfb display.
add_executable(viewer_tree_gui_tests ${CMAKE_CURRENT_SOURCE_DIR}/tree_gui_test.cpp)
set_target_properties(viewer_tree_gui_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(viewer_tree_gui_tests PRIVATE lv_treeui lv_handles GTest::gtest Threads::Threads)
target_include_directories(viewer_tree_gui_tests PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(viewer_tree_gui_tests PRIVATE ${wxWidgets_DEFINITIONS})
target_compile_options(viewer_tree_gui_tests PRIVATE ${wxWidgets_CXX_FLAGS})
add_dependencies(viewer_tree_gui_tests LumivexDinoClip)
add_test(NAME viewer_tree_gui_tests
         COMMAND ${CMAKE_SOURCE_DIR}/tools/xvfb/with-xvfb --screen 1024x768x24 $<TARGET_FILE:viewer_tree_gui_tests>)
set_tests_properties(viewer_tree_gui_tests PROPERTIES LABELS "gui")
lv_test_environment(viewer_tree_gui_tests)
