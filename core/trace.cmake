# lv_trace: the diagnostics every deliverable compiles its own copy of (trace log,
# error texts, version block reader, window-message names).
lv_library(lv_trace
  ${CMAKE_CURRENT_SOURCE_DIR}/trace.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/errorstatus.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/versioninfo.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/elfsection.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/msgnames.cpp)
target_link_libraries(lv_trace PUBLIC lv_platform)
# Whatever links this copy exports nothing of it (not even template instances that
# default visibility would let through), so copies in several deliverables never merge.
target_link_options(lv_trace INTERFACE -Wl,--exclude-libs,liblv_trace.a:liblv_platform.a)
