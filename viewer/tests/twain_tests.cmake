# CTwain: against SANE's 'test' backend through the headless dialogs, and against a
# scripted source manager; files checked with PIL and compared with scanimage.
lv_test(twain_tests EACH
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/twain_acquire_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/twain_manager_test.cpp
          ${CMAKE_SOURCE_DIR}/platform/sane/tests/sane_leaks.cpp
  LIBS lv_twain)
target_compile_definitions(twain_tests PRIVATE LV_TWAIN_CHECK="${CMAKE_CURRENT_SOURCE_DIR}/twain_check.py")
target_link_options(twain_tests PRIVATE -Wl,--dynamic-list=${CMAKE_SOURCE_DIR}/platform/sane/tests/sane_leaks.dynlist)
