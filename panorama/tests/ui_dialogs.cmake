# The image dialog on the toolkit, the module's UI library loaded by the module.
pano_toolkit_test(pano_imagedlg
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/imagedlg_gui_test.cpp
  LIBS lv_panorama lv_bus lv_core)
add_dependencies(pano_imagedlg_gui_tests pano_hotspot_ui_library)
# The "Options" sheet on the toolkit.
pano_toolkit_test(pano_options
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/options_gui_test.cpp
  LIBS lv_panorama lv_bus lv_core lv_hyperlink)
add_dependencies(pano_options_gui_tests pano_hotspot_ui_library)
