# The option pages' models and the "Panorama Info" text.
lv_test(pano_options_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/options_test.cpp ${CMAKE_CURRENT_LIST_DIR}/infobox_test.cpp
  LIBS lv_panorama lv_bus lv_core)
