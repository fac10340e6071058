# Hotspot links: the model on the module object, and message scripts through the
# program's streams with the module loaded from its file.
lv_test(pano_links_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/links_test.cpp
  LIBS lv_panorama lv_bus lv_core)
lv_script_test(pano_links_scripts /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/links_scripts_check.py $<TARGET_FILE:lvtool>)
