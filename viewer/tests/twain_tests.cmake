# CTwain: against SANE's 'test' backend through the headless dialogs, and against a
# scripted source manager; files checked with PIL and compared with scanimage.
lv_test(twain_tests EACH
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/twain_acquire_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/twain_manager_test.cpp
          ${CMAKE_SOURCE_DIR}/platform/sane/tests/sane_leaks.cpp
  LIBS lv_twain)
target_compile_definitions(twain_tests PRIVATE LV_TWAIN_CHECK="${CMAKE_CURRENT_SOURCE_DIR}/twain_check.py")
target_link_options(twain_tests PRIVATE -Wl,--dynamic-list=${CMAKE_SOURCE_DIR}/platform/sane/tests/sane_leaks.dynlist)

# The dialogs on real windows: each case in a process of its own on a private Xvfb
# display (tools/xvfb/with-xvfb starts one per command).
lv_test(twain_dlg_gui_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/twain_dlg_gui_test.cpp ${CMAKE_SOURCE_DIR}/platform/sane/tests/sane_leaks.cpp
  LIBS lv_twain lv_twain_dlg LABELS gui)
target_compile_definitions(twain_dlg_gui_tests PRIVATE LV_TWAIN_CHECK="${CMAKE_CURRENT_SOURCE_DIR}/twain_check.py")
target_link_options(twain_dlg_gui_tests PRIVATE -Wl,--dynamic-list=${CMAKE_SOURCE_DIR}/platform/sane/tests/sane_leaks.dynlist)
target_include_directories(twain_dlg_gui_tests PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(twain_dlg_gui_tests PRIVATE ${wxWidgets_DEFINITIONS})
target_compile_options(twain_dlg_gui_tests PRIVATE ${wxWidgets_CXX_FLAGS})
foreach(case TheDeviceListShowsBothTestDevicesAndTheKeyboardChooses
             ScanWithTheFeederLoadsTenImagesAndCloseClosesTheSource CancelInTheProgressDialogWritesNothing)
  add_test(NAME twain_dlg_gui_tests.${case}
           COMMAND ${CMAKE_SOURCE_DIR}/tools/xvfb/with-xvfb --screen 1024x768x24 $<TARGET_FILE:twain_dlg_gui_tests>
                   --gtest_filter=TwainDialogTest.${case})
  set_tests_properties(twain_dlg_gui_tests.${case} PROPERTIES LABELS "gui" TIMEOUT 60)
  lv_test_environment(twain_dlg_gui_tests.${case})
  # In the sanitizer build, memory the toolkit keeps for good is not reported.
  set_property(TEST twain_dlg_gui_tests.${case} APPEND PROPERTY ENVIRONMENT
               "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/gui/lsan.supp")
endforeach()

lv_test(twain_frame_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/twain_frame_test.cpp LIBS lv_viewer_logic)
