# Tests of the virtual file, archives, the image record and the JPEG codec.
lv_test(vfile_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vfile_test.cpp LIBS lv_filelib)
lv_test(jpeg_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/jpeg_test.cpp LIBS lv_filelib JPEG::JPEG)
lv_test(image_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/image_test.cpp LIBS lv_filelib)
lv_test(zip_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/zip_test.cpp LIBS lv_filelib)
lv_script_test(filelib_tools_test /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/filelib_tools_test.py)
lv_test(convert_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/convert_test.cpp LIBS lv_filelib)
lv_test(jpegstrips_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/jpegstrips_test.cpp LIBS lv_filelib lv_parallel JPEG::JPEG)
lv_script_test(jpegstrips_tools_test /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/jpegstrips_tools_test.py)
