# Tests of the Targa, BMP, GIF, TIFF and AVI codecs.
lv_test(codecs_lzw_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/codecs_lzw_test.cpp LIBS lv_filelib)
lv_test(codecs_format_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/codecs_format_test.cpp LIBS lv_filelib)
lv_test(codecs_foreign_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/codecs_foreign_test.cpp LIBS lv_filelib
        LABELS tool)
lv_test(codecs_robustness_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/codecs_robustness_test.cpp LIBS lv_filelib)
lv_test(codecs_image_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/codecs_image_test.cpp LIBS lv_filelib)
lv_script_test(codecs_lvtool_test /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/codecs_lvtool_test.py)
lv_test(codecs_layout_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/codecs_layout_test.cpp LIBS lv_filelib)
