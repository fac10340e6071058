# Auto stitching, seam scores, brightness blending and the tone pass.
target_sources(lv_panorama PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/stitch_close.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/stitch_move.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/stitch_ring.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/stitch_score.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/stitch_search.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/stitch_seamrow.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/stitch_seamrow512.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/stitch_trials.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tone.cpp)
