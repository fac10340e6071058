# lv_viewscene: the scene stream "DATA" (IScene) with its frame rendering, scene
# messages and material frame caches, and the height-field strip generator. Free of the
# toolkit: it talks to the render engine and the bus only.
set(LV_VIEWER_DIR ${CMAKE_CURRENT_SOURCE_DIR})
lv_library(lv_viewscene
  ${LV_VIEWER_DIR}/scene.cpp ${LV_VIEWER_DIR}/scene_render.cpp ${LV_VIEWER_DIR}/scene_messages.cpp
  ${LV_VIEWER_DIR}/cameraview.cpp ${LV_VIEWER_DIR}/frameadvance.cpp ${LV_VIEWER_DIR}/materialcache.cpp
  ${LV_VIEWER_DIR}/strip.cpp ${LV_VIEWER_DIR}/scene_material.cpp ${LV_VIEWER_DIR}/texturearrays.cpp
  ${LV_VIEWER_DIR}/textdraw.cpp)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LV_VIEWSCENE_CAIRO REQUIRED IMPORTED_TARGET cairo)
target_link_libraries(lv_viewscene PUBLIC lv_sceneeval lv_cycleclock lv_scene lv_core lv_bus lv_filelib lv_trace lv_platform PkgConfig::LV_VIEWSCENE_CAIRO)
