lv_test(pano_module_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/module_test.cpp
  LIBS lv_panorama lv_bus lv_core)
lv_test(pano_batch_chain_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/batch_chain_test.cpp
  LIBS lv_panohost lv_bus)
add_dependencies(pano_batch_chain_tests LumivexDlf)
lv_test(pano_output_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/output_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/webpage_golden_test.cpp
  LIBS lv_panorama lv_bus lv_core)
lv_script_test(pano_batch_job /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/batch_job_check.py)
# Message scripts through the program's bus with the module loaded from its file.
lv_script_test(pano_module_scripts /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/pano_scripts_check.py $<TARGET_FILE:lvtool>)
# Batch runs as a new user makes them: awkward output and input names, broken photographs.
lv_script_test(pano_batch_user_runs /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/batch_user_runs_check.py)
# The preview: earlier preview files removed, the browser opened when the page is ready.
lv_test(pano_preview_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/preview_test.cpp
  LIBS lv_stitchring)
# The host's tool bar as the module presses its buttons.
lv_test(pano_toolbar_press_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/toolbar_press_test.cpp LIBS lv_panorama lv_bus lv_core)
