# Tests of the bus library, and the small modules they bind through the program's
# loader. The modules are written beside the test programs: that is the program folder
# the loader reads from.
lv_module(lvtestmod lvtestmod.dlf ${CMAKE_CURRENT_SOURCE_DIR}/testmodule.cpp)
lv_module(lvtestmod2 lvtestmod2.mod ${CMAKE_CURRENT_SOURCE_DIR}/testmodule.cpp)
# A library that is no module: it lacks the entry point.
lv_module(lvnoentry lvnoentry.dlf ${CMAKE_CURRENT_SOURCE_DIR}/noentrymodule.cpp)
# A library whose entry point gives no descriptor.
lv_module(lvnulldesc lvnulldesc.dlf ${CMAKE_CURRENT_SOURCE_DIR}/nulldescmodule.cpp)
set_target_properties(lvtestmod lvtestmod2 lvnoentry lvnulldesc PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
# A module reaches the host's bus only through its table of operations; the sanitizer's
# type check would need the host's type information, which the program does not export.
if(LV_SANITIZE)
  target_compile_options(lvtestmod PRIVATE -fno-sanitize=vptr)
  target_compile_options(lvtestmod2 PRIVATE -fno-sanitize=vptr)
endif()

lv_test(bus_test SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/bus_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/busabi_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/buswrite_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/bustrace_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/messagepath_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/streamtable_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/msglist_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hostmain_test.cpp
  LIBS lv_bus)
add_dependencies(bus_test lvtestmod lvtestmod2 lvnoentry lvnulldesc)

# The developer tool's replay of sample scripts: nesting, the cycle limit, wait blocks
# and events, and refused writes.
lv_script_test(bus_scripts /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/check_bus_scripts.py $<TARGET_FILE:lvtool>)
