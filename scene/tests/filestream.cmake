# The tagged scene stream writer and the FILE stream.
lv_test(filestream_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/filestream_test.cpp ${CMAKE_CURRENT_LIST_DIR}/xqlwriter_test.cpp
  LIBS lv_filestream)
lv_script_test(filestream_tool /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/filestream_tool.py $<TARGET_FILE:lvtool>)
# Replaying written streams into the importer.
if(TARGET lv_importer)
  lv_test(filestream_roundtrip_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/filestream_roundtrip_test.cpp
    LIBS lv_filestream lv_importer)
endif()
