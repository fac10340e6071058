lv_library(lv_trace ${CMAKE_CURRENT_SOURCE_DIR}/trace.cpp)
target_link_libraries(lv_trace PUBLIC lv_platform)
