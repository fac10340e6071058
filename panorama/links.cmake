# Hotspot links: the link list, each link's scene object, undo records, picking, the
# Move HotSpot drag and the commands; the loader of the module's UI library; and the
# default hotspot picture in the program folder.
target_sources(lv_panorama PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/links_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/links_drag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/links_pick.cpp
  ${CMAKE_CURRENT_LIST_DIR}/links_scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/links_undo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/panouiloader.cpp)
target_link_libraries(lv_panorama PUBLIC ${CMAKE_DL_LIBS})

add_custom_command(OUTPUT ${LV_BIN_DIR}/Hotspot/Spot12.tga
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/data/hotspot/make_spot.py ${LV_BIN_DIR}/Hotspot/Spot12.tga
  DEPENDS ${CMAKE_SOURCE_DIR}/data/hotspot/make_spot.py
  COMMENT "Default hotspot picture Hotspot/Spot12.tga")
add_custom_target(lv_hotspot_picture ALL DEPENDS ${LV_BIN_DIR}/Hotspot/Spot12.tga)
