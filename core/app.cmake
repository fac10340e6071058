# lv_core: the configuration reader (the program's .ini and a document's .ini/.cfg).
# lv_app: the application object (command line, start-up, run loop, shut-down); the
# program itself is put together in viewer/, above everything it wires.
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
