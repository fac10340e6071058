# lv_filelib: the virtual file, the zip archive wrapper and the image library.
# One compiled copy goes into each deliverable that needs it. The image codecs are
# listed in imageformats.cpp; every *.cpp of this folder belongs to the library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)

file(GLOB LV_FILELIB_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
lv_library(lv_filelib ${LV_FILELIB_SOURCES})
# Resampling runs over every pixel: its loops are worth the vectoriser's full effort.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/convert.cpp PROPERTIES
  COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-O3>")
# Large JPEGs are written in strips on every core (lv_parallel, on oneTBB).
target_link_libraries(lv_filelib PUBLIC lv_platform lv_trace lv_parallel PRIVATE PkgConfig::MINIZIP JPEG::JPEG ZLIB::ZLIB)
target_include_directories(lv_filelib PUBLIC ${JPEG_INCLUDE_DIRS})
