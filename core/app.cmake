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

# lv_app_core: the application object without the toolkit. Its toolkit seam
# (app_toolkit.h) is linked in beside it: lv_app_toolkit on wx for a program that opens
# windows, lv_app_notoolkit for one that never does (the batch program), so that a batch
# job maps no toolkit library at all.
lv_library(lv_app_core
  ${LV_CORE_DIR}/app.cpp ${LV_CORE_DIR}/app_display.cpp ${LV_CORE_DIR}/app_help.cpp ${LV_CORE_DIR}/app_host.cpp
  ${LV_CORE_DIR}/app_interactive.cpp ${LV_CORE_DIR}/app_messages.cpp ${LV_CORE_DIR}/app_startup.cpp
  ${LV_CORE_DIR}/app_status.cpp)
target_link_libraries(lv_app_core PUBLIC lv_cycleclock lv_core lv_cmdline lv_bus lv_trace lv_platform)

lv_library(lv_app_toolkit ${LV_CORE_DIR}/app_toolkit.cpp)
target_link_libraries(lv_app_toolkit PUBLIC lv_app_core lv_trace lv_platform ${wxWidgets_LIBRARIES})
# Only the toolkit file sees wx; its flags stay private to the library.
target_include_directories(lv_app_toolkit PRIVATE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(lv_app_toolkit PRIVATE ${wxWidgets_DEFINITIONS})
target_compile_options(lv_app_toolkit PRIVATE ${wxWidgets_CXX_FLAGS})

lv_library(lv_app_notoolkit ${LV_CORE_DIR}/app_notoolkit.cpp)
target_link_libraries(lv_app_notoolkit PUBLIC lv_app_core)

# lv_app: the application object with the toolkit (the window program, tests).
add_library(lv_app INTERFACE)
target_link_libraries(lv_app INTERFACE lv_app_core lv_app_toolkit)
