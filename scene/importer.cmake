# lv_importer: the importer stream "ImpQXR" (scene messages become a new scene table),
# with the pieces of the scene evaluator and the face sorting that its finishing calls.
set(LV_IMPORTER_DIR ${CMAKE_CURRENT_SOURCE_DIR})
lv_library(lv_importer
  ${LV_IMPORTER_DIR}/importer.cpp ${LV_IMPORTER_DIR}/importer_info.cpp ${LV_IMPORTER_DIR}/importer_ports.cpp
  ${LV_IMPORTER_DIR}/importer_nodes.cpp ${LV_IMPORTER_DIR}/importer_mesh.cpp ${LV_IMPORTER_DIR}/importer_finish.cpp
  ${LV_IMPORTER_DIR}/nodelinks.cpp ${LV_IMPORTER_DIR}/sortfaces.cpp
  ${LV_IMPORTER_DIR}/scenetables_setup.cpp ${LV_IMPORTER_DIR}/scenetables_materials.cpp
  ${LV_IMPORTER_DIR}/batchscene.cpp)
# The importer lives in the program only, which holds the process-wide handle table.
target_link_libraries(lv_importer PUBLIC lv_scene lv_bus lv_core lv_trace lv_platform lv_handles)
