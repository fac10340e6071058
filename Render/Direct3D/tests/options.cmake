# Tests of the render options: the page models and the sheet's rules without a display,
# the external target through test targets placed as Forward.so in a test program's own
# folder (the program folder the engine loads it from), and the sheet itself under Xvfb.
lv_test(render_options_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/options_model_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/options_sheet_test.cpp LIBS lv_render lv_bus)

# Forward.so variants: one that records what it is sent, one without the entry point.
function(lv_forward_sample name folder)
  add_library(${name} MODULE ${CMAKE_CURRENT_LIST_DIR}/forward_sample.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME Forward SUFFIX ".so"
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${folder})
endfunction()
lv_forward_sample(forward_sample forward)
lv_forward_sample(forward_sample_noentry forward_noentry)
target_compile_definitions(forward_sample_noentry PRIVATE LV_FORWARD_NO_ENTRY)

# lv_forward_test(NAME FOLDER SOURCE TARGET) - a test program in tests/FOLDER beside that
# folder's Forward.so (none for the folder "." of the other tests).
function(lv_forward_test name folder source)
  lv_test(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${source} LIBS lv_render lv_bus)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${folder})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_compile_definitions(${name} PRIVATE LV_TEST_FORWARD_SO="$<TARGET_FILE:forward_sample>")
  add_dependencies(${name} forward_sample)
endfunction()
lv_forward_test(render_forward_tests forward forward_test.cpp)
lv_forward_test(render_forward_absent_tests . forward_absent_test.cpp)
lv_forward_test(render_forward_noentry_tests forward_noentry forward_absent_test.cpp)
add_dependencies(render_forward_noentry_tests forward_sample_noentry)

# The sheet on a virtual display: the test's own wx application opens it on the engine
# module loaded through the test host.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
add_executable(render_sheet_tests ${CMAKE_CURRENT_LIST_DIR}/optionsheet_test.cpp)
set_target_properties(render_sheet_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(render_sheet_tests PRIVATE lv_bus lv_ddraw lv_handles ${wxWidgets_LIBRARIES} GTest::gtest
                      Threads::Threads)
target_include_directories(render_sheet_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include
                           ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(render_sheet_tests PRIVATE ${wxWidgets_DEFINITIONS})
target_compile_options(render_sheet_tests PRIVATE ${wxWidgets_CXX_FLAGS})
add_dependencies(render_sheet_tests QXRrend)
add_test(NAME render_sheet_tests COMMAND ${CMAKE_SOURCE_DIR}/tools/xvfb/with-xvfb --screen 1024x768x24
         $<TARGET_FILE:render_sheet_tests>)
set_tests_properties(render_sheet_tests PROPERTIES LABELS "gui")
lv_test_environment(render_sheet_tests)
