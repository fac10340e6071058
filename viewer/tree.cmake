# lv_scenetree: the scene tree window's logic (node items, recorded bus paths in a
# NameTree), free of the toolkit and of the view, so the document and the view reach it.
# lv_treemonitor: the message monitor's text and its drawing into the view's frame.
# lv_sceneopt: the "Scene Options" pages' logic (Cameras, Objects, Nodes, Timing).
lv_library(lv_scenetree
  ${CMAKE_CURRENT_SOURCE_DIR}/tree_nametree.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tree_scene.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tree_record.cpp ${CMAKE_CURRENT_SOURCE_DIR}/monitor_record.cpp)
target_link_libraries(lv_scenetree PUBLIC lv_scene lv_bus lv_trace lv_platform)
target_link_libraries(lv_viewer_logic PUBLIC lv_scenetree)

lv_library(lv_treemonitor
  ${CMAKE_CURRENT_SOURCE_DIR}/monitor_lines.cpp ${CMAKE_CURRENT_SOURCE_DIR}/monitor_draw.cpp)
target_link_libraries(lv_treemonitor PUBLIC lv_scenetree lv_viewer_logic lv_ddraw)

lv_library(lv_sceneopt
  ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_selection.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_cameras.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_objects.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_nodes.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_timing.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_model.cpp)
target_link_libraries(lv_sceneopt PUBLIC lv_scenetree lv_sceneeval lv_scene lv_trace)

# lv_treeui: the toolkit's side: the scene tree window CTreeWindow (stream "TREE"), the
# pictures of bitmap 125 and the "Scene Options" sheet with its four pages.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
lv_library(lv_treeui
  ${CMAKE_CURRENT_SOURCE_DIR}/tree_wxitems.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tree_images.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tree_window.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_page.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_camerasdlg.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_objectsdlg.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_nodesdlg.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_timingdlg.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_clip.cpp ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_sheet.cpp)
target_link_libraries(lv_treeui PUBLIC lv_sceneopt lv_treemonitor lv_scenetree lv_viewer_logic lv_filelib ${wxWidgets_LIBRARIES})
target_include_directories(lv_treeui PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(lv_treeui PRIVATE ${wxWidgets_DEFINITIONS})
target_compile_options(lv_treeui PRIVATE ${wxWidgets_CXX_FLAGS})

# The Timing page's clip, written at build time into the program folder.
add_executable(lv_dinoclip ${CMAKE_CURRENT_SOURCE_DIR}/sceneopt_dinoclip.cpp)
# A build tool: it stays out of the program folder.
set_target_properties(lv_dinoclip PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(lv_dinoclip PRIVATE lv_filelib lv_handles)
add_custom_command(OUTPUT ${LV_BIN_DIR}/dino.avi
  COMMAND lv_dinoclip ${LV_BIN_DIR}/dino.avi
  DEPENDS lv_dinoclip)
add_custom_target(LumivexDinoClip ALL DEPENDS ${LV_BIN_DIR}/dino.avi)

# The program's windows are wired with it (fragments run in name order: app.cmake first).
target_link_libraries(lv_viewer_app PUBLIC lv_treeui)
