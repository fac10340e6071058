# The scene stream over a recording engine: frames, messages, the material caches and
# the strip generator.
lv_test(viewscene_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_render_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/scene_messages_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/strip_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/scene_material_test.cpp
  LIBS lv_viewscene)
