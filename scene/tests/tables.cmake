# Scene table, records and 3D maths.
lv_test(scene_table_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dsktbl_test.cpp ${CMAKE_CURRENT_LIST_DIR}/dsksync_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/records_test.cpp ${CMAKE_CURRENT_LIST_DIR}/vecmath_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/meshnormals_test.cpp ${CMAKE_CURRENT_LIST_DIR}/quantizer_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/shadingramp_test.cpp
  LIBS lv_scene)
lv_script_test(scene_layout_tool /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_layout.py $<TARGET_FILE:lvtool>)

# Material textures: image files beside the scene and image members of scene archives.
lv_test(scene_texture_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/materialtextures_test.cpp ${CMAKE_CURRENT_LIST_DIR}/texturearchive_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/texturepixels_test.cpp
  LIBS lv_scene)
