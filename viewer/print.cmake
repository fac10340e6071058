# lv_print: printing a panorama, free of the toolkit: the page arithmetic and the job
# that asks the module for its image.
lv_library(lv_print ${CMAKE_CURRENT_SOURCE_DIR}/printpages.cpp ${CMAKE_CURRENT_SOURCE_DIR}/printjob.cpp)
target_link_libraries(lv_print PUBLIC lv_filelib lv_core lv_trace lv_platform)
# The print commands through the toolkit's printing, in the program's window library.
target_sources(lv_viewer_app PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/print_view.cpp)
target_link_libraries(lv_viewer_app PUBLIC lv_print)
