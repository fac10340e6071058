# lv_core: the configuration reader (the program's .ini and a document's .ini/.cfg).
# lv_app: the application object (command line, start-up, run loop, shut-down).
# Lumivex: the program.
set(LV_CORE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
lv_library(lv_core
  ${LV_CORE_DIR}/config.cpp ${LV_CORE_DIR}/config_keys.cpp ${LV_CORE_DIR}/config_number.cpp
  ${LV_CORE_DIR}/config_ports.cpp ${LV_CORE_DIR}/config_reader.cpp ${LV_CORE_DIR}/config_script.cpp
  ${LV_CORE_DIR}/config_settings.cpp)
target_link_libraries(lv_core PUBLIC lv_bus lv_trace lv_platform)

lv_library(lv_cmdline ${LV_CORE_DIR}/cmdline.cpp)
target_link_libraries(lv_cmdline PUBLIC lv_platform)

find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)

lv_library(lv_app
  ${LV_CORE_DIR}/app.cpp ${LV_CORE_DIR}/app_help.cpp ${LV_CORE_DIR}/app_host.cpp
  ${LV_CORE_DIR}/app_interactive.cpp ${LV_CORE_DIR}/app_messages.cpp ${LV_CORE_DIR}/app_startup.cpp
  ${LV_CORE_DIR}/app_status.cpp ${LV_CORE_DIR}/app_toolkit.cpp)
target_link_libraries(lv_app PUBLIC lv_cycleclock lv_core lv_cmdline lv_bus lv_trace lv_platform ${wxWidgets_LIBRARIES})
# Only the toolkit file sees wx; its flags stay private to the library.
set_source_files_properties(${LV_CORE_DIR}/app_toolkit.cpp PROPERTIES
  INCLUDE_DIRECTORIES "${wxWidgets_INCLUDE_DIRS}"
  COMPILE_DEFINITIONS "${wxWidgets_DEFINITIONS}"
  COMPILE_OPTIONS "${wxWidgets_CXX_FLAGS}")

# The program, in the program folder build/bin. It exports the process-wide handle table
# to the modules it loads.
add_executable(Lumivex ${LV_CORE_DIR}/main.cpp)
set_target_properties(Lumivex PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LV_BIN_DIR})
target_link_libraries(Lumivex PRIVATE lv_app lv_handles)
# Host streams of the scene library (defined in a folder configured after this one).
target_link_libraries(Lumivex PRIVATE lv_importer)
lv_version_block(Lumivex "Lumivex panorama stitcher and viewer" "${PROJECT_VERSION}.0")

# The program's own configuration file lies beside it.
add_custom_command(OUTPUT ${LV_BIN_DIR}/Lumivex.ini
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/Lumivex.ini ${LV_BIN_DIR}/Lumivex.ini
  DEPENDS ${CMAKE_SOURCE_DIR}/data/Lumivex.ini)
add_custom_target(LumivexIni ALL DEPENDS ${LV_BIN_DIR}/Lumivex.ini)
add_dependencies(Lumivex LumivexIni)

# The program links the engine module for the data tree (XNode, DB) and also loads the
# same file as its bus module; it finds it in its own folder ($ORIGIN run path).
# Kept as a dependency even before the program's own code uses the tree (the toolkit's
# link flags turn on --as-needed).
target_link_libraries(Lumivex PRIVATE LumivexDlf)
target_link_options(Lumivex PRIVATE -Wl,--no-as-needed)
