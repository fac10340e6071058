# lv_twain: acquisition from scanners and cameras (CTwain) over the SANE stand-in of
# the TWAIN source manager; toolkit-free, the dialogs come in through the layer's seam.
lv_library(lv_twain
  ${CMAKE_CURRENT_SOURCE_DIR}/twain.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/twain_bitmapfile.cpp)
target_link_libraries(lv_twain PUBLIC lv_sane lv_bus lv_trace lv_platform)
