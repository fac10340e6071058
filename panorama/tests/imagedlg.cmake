# The image dialog's logic without a window.
lv_test(pano_imagedlg_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/imagedlg_test.cpp
  LIBS lv_panorama lv_bus lv_core)
