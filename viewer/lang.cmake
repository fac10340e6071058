# lv_viewerlang: the About box (dialog 164) and the link control CHyperLink, with the
# translator's toolkit walkers for the program's windows.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
lv_library(lv_viewerlang ${CMAKE_CURRENT_SOURCE_DIR}/about.cpp ${CMAKE_CURRENT_SOURCE_DIR}/hyperlink.cpp)
target_link_libraries(lv_viewerlang PUBLIC lv_langui lv_platform ${wxWidgets_LIBRARIES})
