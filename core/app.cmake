# lv_core: the configuration reader (the program's .ini and a document's .ini/.cfg).
# lv_app: the application object (command line, start-up, run loop, shut-down).
# Lumivex: the program.
set(LV_CORE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
lv_library(lv_core
  ${LV_CORE_DIR}/config.cpp ${LV_CORE_DIR}/config_keys.cpp ${LV_CORE_DIR}/config_number.cpp
  ${LV_CORE_DIR}/config_ports.cpp ${LV_CORE_DIR}/config_reader.cpp ${LV_CORE_DIR}/config_settings.cpp)
target_link_libraries(lv_core PUBLIC lv_trace lv_platform)
if(EXISTS ${LV_CORE_DIR}/bus.cmake)
  target_sources(lv_core PRIVATE ${LV_CORE_DIR}/config_script.cpp)
  target_link_libraries(lv_core PUBLIC lv_bus)
endif()

lv_library(lv_cmdline ${LV_CORE_DIR}/cmdline.cpp)
target_link_libraries(lv_cmdline PUBLIC lv_platform)
