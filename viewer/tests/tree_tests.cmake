# The scene tree's logic, the message monitor's text and the scene option pages' logic.
lv_test(viewer_tree_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tree_scene_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/monitor_lines_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tree_nametree_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_test.cpp
  LIBS lv_sceneopt lv_scenetree)
