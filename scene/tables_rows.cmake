# Row editing of the scene table (sibling chains, inserted objects and nodes, removed nodes).
target_sources(lv_scene PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tablerows.cpp)
