# The present path's last step: the view window paints frames with cairo over the
# engine's memory.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LV_CAIRO REQUIRED IMPORTED_TARGET cairo)
target_sources(lv_viewer_app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/framepaint.cpp)
target_link_libraries(lv_viewer_app PUBLIC PkgConfig::LV_CAIRO)
