# The option pages' models, without a window: used by the module and by the pages of
# its UI library.
lv_library(lv_pano_options
  ${CMAKE_CURRENT_SOURCE_DIR}/options_advanced.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/options_general.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/options_sheet.cpp)
target_link_libraries(lv_pano_options PUBLIC lv_panoui_logic lv_platform)
target_link_libraries(lv_panorama PUBLIC lv_pano_options)
# The module's "Options" command and its sheet's host.
target_sources(lv_panorama PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/options_commands.cpp)
