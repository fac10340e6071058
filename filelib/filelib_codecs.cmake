# The Targa, BMP, GIF, TIFF and AVI codecs and the stub codecs. Their sources belong to
# lv_filelib like every source of this folder; TIFF is read through libtiff.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBTIFF REQUIRED IMPORTED_TARGET libtiff-4)
target_link_libraries(lv_filelib PUBLIC PkgConfig::LIBTIFF)
