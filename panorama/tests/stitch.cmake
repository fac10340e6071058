# The ring of generated views, shared by the stitching tests and the benchmark.
lv_library(lv_stitchring ${CMAKE_CURRENT_SOURCE_DIR}/stitchring.cpp)
target_link_libraries(lv_stitchring PUBLIC lv_panorama lv_bus lv_core)
target_include_directories(lv_stitchring PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)

lv_test(pano_stitch_accuracy_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/stitch_accuracy_test.cpp
  LIBS lv_stitchring)
lv_test(pano_stitch_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/stitch_test.cpp
  LIBS lv_stitchring)
lv_test(pano_tone_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tone_test.cpp
  LIBS lv_stitchring)
lv_script_test(pano_stitch_tool /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/stitch_tool.py $<TARGET_FILE:lvtool>)
# The generator's truth, checked by its own geometry.
lv_script_test(ringgen_truth /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/ringgen/check_ringgen.py)
lv_script_test(pano_stitch_batch /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/stitch_batch.py $<TARGET_FILE:Lumivex>)
# The main window's tree pane settings leave a batch job as it is.
lv_script_test(pano_stitch_batch_tree_pane /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/stitch_batch.py
  $<TARGET_FILE:Lumivex> "split screen = 1" "split width = 200")
lv_test(pano_print_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/print_test.cpp
  LIBS lv_stitchring)
lv_test(pano_stitch_seamrow_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/stitch_seamrow_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/stitch_seamedge_test.cpp
  LIBS lv_stitchring)
lv_test(pano_stitch_rings_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/stitch_rings_test.cpp
  LIBS lv_stitchring)
lv_test(pano_stitch_trials_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/stitch_trials_test.cpp
  LIBS lv_stitchring)
