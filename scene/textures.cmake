# lv_scene_textures: material textures loaded from image files and kept as image members
# of scene archives (CDskTbl::ImportTextures, ExportTextures, LoadMaterialTextures).
lv_library(lv_scene_textures
  ${CMAKE_CURRENT_LIST_DIR}/materialtextures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texturearchive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texturepixels.cpp)
target_link_libraries(lv_scene_textures PUBLIC lv_scene lv_filelib lv_platform)
