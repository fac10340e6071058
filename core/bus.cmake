# lv_bus: the message bus, its stream table and module binding, message lists and
# scripts, and the host's "MAIN" client with the seam to the application around it.
lv_library(lv_bus
  ${CMAKE_CURRENT_SOURCE_DIR}/bus.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/streamtable.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/streamrecord.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/messagepath.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/messagering.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/msglist.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/script.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hostservices.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/hostmain.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/systeminfo.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/recordingstream.cpp)
target_link_libraries(lv_bus PUBLIC lv_platform lv_trace)
