# The image selection dialog's logic, without a window.
target_sources(lv_panorama PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/imagedlg_accept.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/imagedlg_filter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/imagedlg_filtertext.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/imagedlg_info.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/imagedlg_list.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/imagedlg_slider.cpp)
# The "Panorama Info" box.
target_sources(lv_panorama PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/infobox.cpp)
# The module's side of a running image dialog and the dialog's lookup in the UI library.
target_sources(lv_panorama PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/imagedlg_session.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/imagedlg_show.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ui_lookup.cpp)
target_sources(lv_panorama PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/imagedlg_choose.cpp)
# What a prompted save writes and the question before it replaces anything.
target_sources(lv_panorama PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/saveprompt.cpp)
target_sources(lv_panorama PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/qtnotice_show.cpp)
