# Tests of the configuration reader, the command line and the program itself.
set(LV_APP_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR})
lv_test(cmdline_tests SOURCES ${LV_APP_TEST_DIR}/cmdline_test.cpp LIBS lv_cmdline)
lv_test(config_tests SOURCES ${LV_APP_TEST_DIR}/config_test.cpp LIBS lv_core)

# A client module of our own, for starting the program in batch mode.
# It lies apart from the program folder: each test copies it into a program folder of its own.
lv_module(AppTestModule AppTest.dlf ${LV_APP_TEST_DIR}/app_test_module.cpp)
set_target_properties(AppTestModule PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/modules)
# It reaches the host's bus only through its table of operations; the sanitizer's type
# check would need the host's type information, which the program does not export.
if(LV_SANITIZE)
  target_compile_options(AppTestModule PRIVATE -fno-sanitize=vptr)
endif()

# Stand-in engine files, found by the interactive start-up's engine search: one the
# chooser accepts, and its twin of version 0x04FF, which it must never offer.
lv_module(AppTestEngine AppTest.dlr ${LV_APP_TEST_DIR}/app_test_engine.cpp)
set_target_properties(AppTestEngine PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/modules)
lv_version_block(AppTestEngine "Stand-in render engine" "5.0.2.7")
lv_module(AppTestOldEngine AppTestOld.dlr ${LV_APP_TEST_DIR}/app_test_engine.cpp)
set_target_properties(AppTestOldEngine PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/modules)
target_compile_definitions(AppTestOldEngine PRIVATE LV_APPTEST_ENGINE_VERSION=0x04FF)
lv_module(AppTestDeviceEngine AppTestDevice.dlr ${LV_APP_TEST_DIR}/app_test_engine.cpp)
set_target_properties(AppTestDeviceEngine PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/modules)
target_compile_definitions(AppTestDeviceEngine PRIVATE LV_APPTEST_SECOND_INTERFACE=1)
foreach(engine AppTestEngine AppTestOldEngine AppTestDeviceEngine)
  if(LV_SANITIZE)
    target_compile_options(${engine} PRIVATE -fno-sanitize=vptr)
  endif()
endforeach()

lv_test(app_batch_tests SOURCES ${LV_APP_TEST_DIR}/app_batch_test.cpp ${LV_APP_TEST_DIR}/app_process.cpp
        LIBS lv_platform)
target_compile_definitions(app_batch_tests PRIVATE LV_APPTEST_MODULE="$<TARGET_FILE:AppTestModule>"
                          LV_APPTEST_ENGINE="$<TARGET_FILE:AppTestEngine>")
add_dependencies(app_batch_tests Lumivex AppTestModule AppTestEngine AppTestOldEngine)

lv_test(app_loop_tests SOURCES ${LV_APP_TEST_DIR}/app_loop_test.cpp ${LV_APP_TEST_DIR}/app_viewer_loop_test.cpp
        LIBS lv_app)
lv_test(config_bus_tests SOURCES ${LV_APP_TEST_DIR}/config_bus_test.cpp LIBS lv_core)
lv_script_test(app_dialog_test ${LV_APP_TEST_DIR}/app_dialog_test.sh)
