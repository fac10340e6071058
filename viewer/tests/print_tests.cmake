# The page arithmetic of printing.
lv_test(print_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/printpages_test.cpp LIBS lv_print lv_core)
