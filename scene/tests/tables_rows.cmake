# Row editing of the scene table.
lv_test(scene_tablerows_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/tablerows_test.cpp LIBS lv_scene)
