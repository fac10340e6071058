# lv_filestream: the tagged scene stream (format, writer of whole tables with their
# textures) and the host stream "FILE" that loads, replays and saves such streams.
lv_library(lv_filestream
  ${CMAKE_CURRENT_LIST_DIR}/xqlformat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xqlwriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xqltexture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xqlimage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xqlscene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xqlmesh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filestream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filestream_save.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filestream_replay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filestream_register.cpp)
target_link_libraries(lv_filestream PUBLIC lv_scene lv_filelib lv_bus lv_core lv_platform lv_trace)
# The program registers the "FILE" stream at start-up.
if(TARGET Lumivex)
  target_link_libraries(Lumivex PRIVATE lv_filestream)
endif()
