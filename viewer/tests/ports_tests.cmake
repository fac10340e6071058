# The ports of the view, without a display: fractions and pixels, order numbers, the
# bit button, the info lines and the binding of a 3D port to a recording engine.
lv_test(port_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/port_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/port3d_test.cpp
  LIBS lv_ports lv_viewscene)
