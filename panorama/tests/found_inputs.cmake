# Inputs that fuzzing found in the module's readers of names and files.
lv_test(pano_found_inputs_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/found_inputs_test.cpp
  LIBS lv_panorama lv_bus lv_core)
