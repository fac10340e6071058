# lv_print: the page arithmetic of printing a panorama, free of the toolkit.
lv_library(lv_print ${CMAKE_CURRENT_SOURCE_DIR}/printpages.cpp)
