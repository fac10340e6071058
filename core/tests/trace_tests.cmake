# Diagnostics tests: the trace file is checked through fresh runs of trace_probe (a
# program copied into a folder of its own), next to a module with its own trace copy.
add_executable(trace_probe ${CMAKE_CURRENT_LIST_DIR}/trace_probe.cpp)
set_target_properties(trace_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(trace_probe PRIVATE lv_trace lv_platform lv_handles Threads::Threads)
lv_version_block(trace_probe "Trace \"probe\" \\ program" "1.2.3.65535")

lv_module(trace_module trace_module.so ${CMAKE_CURRENT_LIST_DIR}/trace_module.cpp)
set_target_properties(trace_module PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(trace_module PRIVATE lv_trace lv_platform)

lv_test(trace_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/trace_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/errorstatus_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/msgnames_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/versioninfo_test.cpp
  LIBS lv_trace lv_platform)
lv_version_block(trace_tests "Diagnostics tests" "2.0.10.0")
add_dependencies(trace_tests trace_probe trace_module)
# The deliverables whose version blocks the tests read.
add_dependencies(trace_tests Lumivex LumivexDlf)

# Each deliverable exports only its contract: nothing of its copy of the shared code.
lv_script_test(trace_module_exports ${CMAKE_CURRENT_LIST_DIR}/check_exports.sh
  $<TARGET_FILE:trace_module> traceModuleSetClock traceModuleSetLevel traceModuleLevel traceModuleLog)
# A program exports the process-wide handle table even when it never calls it itself.
lv_script_test(trace_probe_exports_handles ${CMAKE_CURRENT_LIST_DIR}/check_exports.sh
  $<TARGET_FILE:trace_probe> --only lvHandleCreate lvHandleResolve lvHandleRelease lvHandleCount)
