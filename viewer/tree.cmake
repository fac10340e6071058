# lv_scenetree: the scene tree window's logic (node items, recorded bus paths in a
# NameTree) and the message monitor, free of the toolkit.
# lv_sceneopt: the "Scene Options" pages' logic (Cameras, Objects, Nodes, Timing).
lv_library(lv_scenetree
  ${CMAKE_CURRENT_SOURCE_DIR}/tree_nametree.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tree_scene.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tree_record.cpp ${CMAKE_CURRENT_SOURCE_DIR}/monitor_record.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/monitor_lines.cpp ${CMAKE_CURRENT_SOURCE_DIR}/monitor_draw.cpp)
target_link_libraries(lv_scenetree PUBLIC lv_viewer_logic lv_scene lv_bus lv_trace lv_platform)

lv_library(lv_sceneopt
  ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_selection.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_cameras.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_objects.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_nodes.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_timing.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_model.cpp)
target_link_libraries(lv_sceneopt PUBLIC lv_scenetree lv_sceneeval lv_scene lv_trace)
