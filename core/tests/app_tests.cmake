# Tests of the configuration reader, the command line and the program itself.
set(LV_APP_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR})
lv_test(cmdline_tests SOURCES ${LV_APP_TEST_DIR}/cmdline_test.cpp LIBS lv_cmdline)
lv_test(config_tests SOURCES ${LV_APP_TEST_DIR}/config_test.cpp LIBS lv_core)
