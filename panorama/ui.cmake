# The module's UI library lvpanoui.so: its dialogs and the shared controls, on the toolkit.
# Lumivex.dlf links no toolkit; its loader (ui/panouiloader.cpp, in links.cmake) opens this
# library by absolute path only while the program's toolkit runs as a GUI. The controls'
# logic is toolkit-free (lv_panoui_logic), so it is tested without a display.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
lv_library(lv_panoui_logic
  ${CMAKE_CURRENT_LIST_DIR}/ui/historylogic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/spinlogic.cpp)
target_link_libraries(lv_panoui_logic PUBLIC lv_platform)

lv_module(LvPanoUi lvpanoui.so
  ${CMAKE_CURRENT_LIST_DIR}/ui/controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/hotspotdlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/panoui_wx.cpp)
target_link_libraries(LvPanoUi PRIVATE lv_panoui_logic ${wxWidgets_LIBRARIES})
target_include_directories(LvPanoUi PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(LvPanoUi PRIVATE ${wxWidgets_DEFINITIONS})
target_compile_options(LvPanoUi PRIVATE ${wxWidgets_CXX_FLAGS})
# Whatever loads the module finds its UI library built beside it.
add_dependencies(LumivexDlf LvPanoUi)
