# lv_twain: acquisition from scanners and cameras (CTwain) over the SANE stand-in of
# the TWAIN source manager; toolkit-free, the dialogs come in through the layer's seam.
lv_library(lv_twain
  ${CMAKE_CURRENT_SOURCE_DIR}/twain.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/twain_bitmapfile.cpp)
target_link_libraries(lv_twain PUBLIC lv_sane lv_bus lv_trace lv_platform)

# lv_twain_dlg: the scanner layer's dialogs on the toolkit.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
lv_library(lv_twain_dlg ${CMAKE_CURRENT_SOURCE_DIR}/twain_dlg.cpp)
target_link_libraries(lv_twain_dlg PUBLIC lv_sane lv_ddraw ${wxWidgets_LIBRARIES})
target_include_directories(lv_twain_dlg PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(lv_twain_dlg PRIVATE ${wxWidgets_DEFINITIONS})
target_compile_options(lv_twain_dlg PRIVATE ${wxWidgets_CXX_FLAGS})
