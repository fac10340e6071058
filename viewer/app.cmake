# lv_viewer_app: the viewer's windows and document (main frame, view window, status
# popup, engine chooser and binding, event filter) and the toolkit-free logic beside
# them (view, document, command routing, key tables, the engine list).
# Lumivex: the program, put together here above everything it wires.
set(LV_VIEWER_APP_DIR ${CMAKE_CURRENT_SOURCE_DIR})
find_package(wxWidgets 3.2 REQUIRED COMPONENTS aui core base)

lv_library(lv_viewer_logic
  ${LV_VIEWER_APP_DIR}/view.cpp ${LV_VIEWER_APP_DIR}/doc.cpp ${LV_VIEWER_APP_DIR}/mainwnd_commands.cpp
  ${LV_VIEWER_APP_DIR}/dlg_engine_list.cpp ${LV_VIEWER_APP_DIR}/app_engine.cpp
  ${LV_VIEWER_APP_DIR}/engine_settings.cpp
  ${LV_VIEWER_APP_DIR}/recentfiles.cpp ${LV_VIEWER_APP_DIR}/doc_bitmap.cpp ${LV_VIEWER_APP_DIR}/clipboard_doc.cpp
  ${LV_VIEWER_APP_DIR}/mainwnd_menu_table.cpp ${LV_VIEWER_APP_DIR}/mainwnd_play.cpp
  ${LV_VIEWER_APP_DIR}/mainwnd_placement.cpp ${LV_VIEWER_APP_DIR}/mainwnd_prompts.cpp)
target_link_libraries(lv_viewer_logic PUBLIC lv_ports lv_viewscene lv_chunkfile lv_importer lv_ddraw lv_core lv_trace
                      lv_platform lv_filelib lv_clipboard)

lv_library(lv_viewer_keys ${LV_VIEWER_APP_DIR}/view_keys.cpp)
target_include_directories(lv_viewer_keys PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(lv_viewer_keys PRIVATE ${wxWidgets_DEFINITIONS})
target_compile_options(lv_viewer_keys PRIVATE ${wxWidgets_CXX_FLAGS})

lv_library(lv_viewer_app
  ${LV_VIEWER_APP_DIR}/app_viewer.cpp ${LV_VIEWER_APP_DIR}/app_events.cpp ${LV_VIEWER_APP_DIR}/app_pictures.cpp
  ${LV_VIEWER_APP_DIR}/focus_return.cpp
  ${LV_VIEWER_APP_DIR}/mainwnd.cpp ${LV_VIEWER_APP_DIR}/mainwnd_bars.cpp ${LV_VIEWER_APP_DIR}/mainwnd_treepane.cpp ${LV_VIEWER_APP_DIR}/mainwnd_bar_images.cpp ${LV_VIEWER_APP_DIR}/mainwnd_bar_pictures.cpp
  ${LV_VIEWER_APP_DIR}/mainwnd_bar_art.cpp
  ${LV_VIEWER_APP_DIR}/mainwnd_menu.cpp ${LV_VIEWER_APP_DIR}/mainwnd_frame_commands.cpp
  ${LV_VIEWER_APP_DIR}/mainwnd_placement_wx.cpp ${LV_VIEWER_APP_DIR}/view_window.cpp ${LV_VIEWER_APP_DIR}/statusdlg.cpp
  ${LV_VIEWER_APP_DIR}/dlg_engine.cpp)
target_link_libraries(lv_viewer_app PUBLIC lv_viewer_logic lv_viewer_keys lv_app lv_twain lv_twain_dlg ${wxWidgets_LIBRARIES})
target_include_directories(lv_viewer_app PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(lv_viewer_app PRIVATE ${wxWidgets_DEFINITIONS})
target_compile_options(lv_viewer_app PRIVATE ${wxWidgets_CXX_FLAGS})

# The composition both programs run (host streams, tables without a document).
lv_library(lv_program ${LV_VIEWER_APP_DIR}/program.cpp)
target_link_libraries(lv_program PUBLIC lv_app_core lv_importer lv_filestream)

# The program, in the program folder build/bin: the batch program, which links no
# toolkit, and the loader of the window program. It exports the process-wide handle
# table to the modules and libraries it loads.
add_executable(Lumivex ${LV_VIEWER_APP_DIR}/main.cpp)
set_target_properties(Lumivex PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LV_BIN_DIR})
target_link_libraries(Lumivex PRIVATE lv_program lv_app_core lv_app_notoolkit lv_importer lv_filestream
                      lv_handles ${CMAKE_DL_LIBS})
lv_version_block(Lumivex "Lumivex panorama stitcher and viewer" "${PROJECT_VERSION}.0")

# The window program lvviewer.so beside it: the viewer with the toolkit and its own copy
# of the application object, opened by the program only when a window is to be shown.
# Like every shared object it carries no handle table: it uses the program's.
lv_module(LumivexViewer lvviewer.so ${LV_VIEWER_APP_DIR}/viewer_main.cpp)
target_link_libraries(LumivexViewer PRIVATE lv_program lv_viewer_app lv_app LumivexDlf)
add_dependencies(Lumivex LumivexViewer)

# The program's own configuration file lies beside it.
add_custom_command(OUTPUT ${LV_BIN_DIR}/Lumivex.ini
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/Lumivex.ini ${LV_BIN_DIR}/Lumivex.ini
  DEPENDS ${CMAKE_SOURCE_DIR}/data/Lumivex.ini)
# The intro's animation, a small movie of our own.
add_custom_command(OUTPUT ${LV_BIN_DIR}/intro.avi
  COMMAND /usr/bin/python3 ${LV_VIEWER_APP_DIR}/make_intro_avi.py ${LV_BIN_DIR}/intro.avi
  DEPENDS ${LV_VIEWER_APP_DIR}/make_intro_avi.py)
add_custom_target(LumivexIni ALL DEPENDS ${LV_BIN_DIR}/Lumivex.ini ${LV_BIN_DIR}/intro.avi)
add_dependencies(Lumivex LumivexIni)

# The program links the engine module for the data tree (XNode, DB) and also loads the
# same file as its bus module; it finds it in its own folder ($ORIGIN run path).
# Kept as a dependency even while the batch program's own code does not use the tree
# (a toolchain that links --as-needed would drop it).
target_link_libraries(Lumivex PRIVATE LumivexDlf)
target_link_options(Lumivex PRIVATE -Wl,--no-as-needed)
