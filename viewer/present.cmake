# The present path's last step: the view window paints frames with cairo over the
# engine's memory.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LV_CAIRO REQUIRED IMPORTED_TARGET cairo)
# The paints are sent to the X server at once (XFlush).
pkg_check_modules(LV_X11 REQUIRED IMPORTED_TARGET x11)
target_sources(lv_viewer_app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/framepaint.cpp)
target_link_libraries(lv_viewer_app PUBLIC PkgConfig::LV_CAIRO PkgConfig::LV_X11 lv_parallel)
