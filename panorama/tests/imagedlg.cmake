# The image dialog's logic without a window.
lv_test(pano_imagedlg_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/imagedlg_test.cpp
  LIBS lv_panorama lv_bus lv_core)
# What a prompted save writes and the question before it replaces anything.
lv_test(pano_saveprompt_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/saveprompt_test.cpp
  LIBS lv_panorama lv_bus lv_core)
