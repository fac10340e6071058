# lv_scene: the scene table (CDskTbl) with its records, the 3D maths, mesh normals, shading
# ramps, the colour quantizer and resizing. Every deliverable links it; it needs no image
# library (the texture code that does is lv_scene_textures, textures.cmake).
lv_library(lv_scene
  ${CMAKE_CURRENT_LIST_DIR}/dskmemory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dsktbl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dsksync.cpp
  ${CMAKE_CURRENT_LIST_DIR}/indexlist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/matrix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/normals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quantizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recordlayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scenepaths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shadingramp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/specialnodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vector.cpp)
# The handle table is not linked here: it exists once per process, in the executable.
target_link_libraries(lv_scene PUBLIC lv_trace)
