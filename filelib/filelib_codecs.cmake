# The Targa, BMP, GIF, TIFF and AVI codecs and the stub codecs, built into lv_filelib.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBTIFF REQUIRED IMPORTED_TARGET libtiff-4)
find_package(JPEG REQUIRED)

if(NOT TARGET lv_filelib)
  add_library(lv_filelib STATIC)
  target_include_directories(lv_filelib PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
endif()
target_sources(lv_filelib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/tgacodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmpcodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/giflzw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gifcodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tifflzw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tiffcodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/avicodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mjpegframe.cpp)
target_link_libraries(lv_filelib PUBLIC PkgConfig::LIBTIFF JPEG::JPEG)
