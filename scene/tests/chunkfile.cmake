# Scene chunk files: unit tests, and the files lvtool writes checked by an independent
# reader (chunkcheck.py), unzip -t and PIL.
if(TARGET lv_chunkfile)
  lv_script_test(chunkfile_tool /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/chunkfile_tool.py $<TARGET_FILE:lvtool>)
endif()
if(TARGET lv_chunkfile)
  # Older record layouts, written by a Python writer from the format's description.
  lv_script_test(chunklegacy_tool /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/chunklegacy_tool.py $<TARGET_FILE:lvtool>)
endif()
if(TARGET lv_chunkfile)
  lv_test(chunkfile_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/chunkfile_test.cpp ${CMAKE_CURRENT_LIST_DIR}/qxrext_test.cpp
    LIBS lv_chunkfile)
endif()
if(TARGET lv_chunkfile AND TARGET lv_clipboard)
  # The clipboard under a virtual display, checked with xclip.
  lv_script_test(clipboard_tool ${CMAKE_SOURCE_DIR}/tools/xvfb/with-xvfb /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/clipboard_tool.py $<TARGET_FILE:lvtool>)
endif()
