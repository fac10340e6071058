# lv_viewerlang: the About box (dialog 164) and the language
# in the main frame (dialog translation, the Language submenu, the language commands).
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
lv_library(lv_viewerlang ${CMAKE_CURRENT_SOURCE_DIR}/about.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/lang_frame.cpp)
target_link_libraries(lv_viewerlang PUBLIC lv_langui lv_hyperlink lv_platform ${wxWidgets_LIBRARIES})
# The program's windows are wired with it (fragments run in name order: app.cmake first).
target_link_libraries(lv_viewer_app PUBLIC lv_viewerlang)
