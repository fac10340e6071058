# The scene stream over a recording engine: frames, messages, the material caches and
# the strip generator.
lv_test(viewscene_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_render_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/scene_messages_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/strip_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/scene_material_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/textdraw_test.cpp
  LIBS lv_viewscene)
pkg_check_modules(LV_VIEWSCENE_TEST_FONTS REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(viewscene_tests PRIVATE PkgConfig::LV_VIEWSCENE_TEST_FONTS)
# Scenes through lvtool view frame (the 3D port on the real engine), read back with PIL.
lv_script_test(view_frame_tool /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/view_frame_tool.py $<TARGET_FILE:lvtool>)
