# lv_scene: the scene table (CDskTbl) with its records, the 3D maths, mesh normals, the
# colour quantizer and resizing, and the material textures. A deliverable that uses only
# the table code pulls in no image code: static linking takes only the objects it calls.
lv_library(lv_scene
  ${CMAKE_CURRENT_LIST_DIR}/dskmemory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dsktbl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dsksync.cpp
  ${CMAKE_CURRENT_LIST_DIR}/indexlist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/materialtextures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/matrix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/normals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quantizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recordlayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scenepaths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shadingramp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlaynodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texturearchive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texturepixels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vector.cpp)
# The handle table is not linked here: it exists once per process, in the executable.
target_link_libraries(lv_scene PUBLIC lv_filelib lv_platform lv_trace lv_parallel)
