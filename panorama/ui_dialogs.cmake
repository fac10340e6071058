# The image dialog in the module's UI library.
target_sources(LvPanoUi PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ui/imagedlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/imagedlg_ui_entry.cpp
  # Its own copies of the slider arithmetic and of the filter text, which the module
  # uses too.
  ${CMAKE_CURRENT_LIST_DIR}/imagedlg_slider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/imagedlg_filtertext.cpp)
target_link_libraries(LvPanoUi PRIVATE lv_trace)
# The "Options" sheet and its pages, over their own copy of the page models.
target_sources(LvPanoUi PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ui/optionpages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/optionsheet.cpp)
target_link_libraries(LvPanoUi PRIVATE lv_pano_options)
# The notice that QuickTime is missing.
target_sources(LvPanoUi PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ui/qtnotice.cpp)
target_link_libraries(LvPanoUi PRIVATE lv_hyperlink)
