lv_test(pano_message_language_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/messages_lang_test.cpp
  LIBS lv_panorama lv_bus lv_core)
