# The viewer's toolkit-free logic: key table, seconds text, engine list and choice,
# command routing, the view's frames, GDI mode and keys, and the document's slots.
lv_test(viewer_logic_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app_logic_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/view_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/doc_test.cpp
  LIBS lv_viewer_logic lv_viewer_keys)
target_include_directories(viewer_logic_tests PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(viewer_logic_tests PRIVATE ${wxWidgets_DEFINITIONS}
  LV_TEST_ENGINE="$<TARGET_FILE:AppTestEngine>" LV_TEST_OLD_ENGINE="$<TARGET_FILE:AppTestOldEngine>"
  LV_TEST_MODULE="$<TARGET_FILE:AppTestModule>")
target_compile_options(viewer_logic_tests PRIVATE ${wxWidgets_CXX_FLAGS})
target_link_libraries(viewer_logic_tests PRIVATE ${wxWidgets_LIBRARIES})
add_dependencies(viewer_logic_tests AppTestEngine AppTestOldEngine AppTestModule)
