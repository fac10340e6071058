# lv_fly: the navigation controller (IFlyController, the stream "CONTROL") and its
# motion step. Free of the toolkit: the view window implements its seam (FlySite).
lv_library(lv_fly
  ${CMAKE_CURRENT_SOURCE_DIR}/fly.cpp ${CMAKE_CURRENT_SOURCE_DIR}/fly_mouse.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/fly_cycle.cpp ${CMAKE_CURRENT_SOURCE_DIR}/flystep.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/flysite.cpp ${CMAKE_CURRENT_SOURCE_DIR}/flyevents.cpp)
target_link_libraries(lv_fly PUBLIC lv_viewscene lv_core lv_trace lv_platform)

# The view window's side of the controller's seam, in the program's window library.
target_sources(lv_viewer_app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fly_window.cpp ${CMAKE_CURRENT_SOURCE_DIR}/pointerquery.cpp)

# lv_engineswitch: the engine switch and full screen with the engine's option commands,
# free of the toolkit; the program's side (engineswitch_shell.cpp) in the window library.
lv_library(lv_engineswitch ${CMAKE_CURRENT_SOURCE_DIR}/engineswitch.cpp ${CMAKE_CURRENT_SOURCE_DIR}/fullscreen.cpp)
target_link_libraries(lv_engineswitch PUBLIC lv_viewer_logic lv_core lv_trace lv_platform)
target_sources(lv_viewer_app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/engineswitch_shell.cpp)
target_link_libraries(lv_viewer_app PUBLIC lv_engineswitch)
