# lv_ports: the ports of the view (CPort, C3DPort, CBitPort, CBitButton) and the seam to
# the window they live in (PortParent). Free of the toolkit: the view window implements
# the seam.
lv_library(lv_ports
  ${CMAKE_CURRENT_SOURCE_DIR}/port.cpp ${CMAKE_CURRENT_SOURCE_DIR}/porthost.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/port3d.cpp ${CMAKE_CURRENT_SOURCE_DIR}/portinfo.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/bitport.cpp ${CMAKE_CURRENT_SOURCE_DIR}/bitbutton.cpp)
target_link_libraries(lv_ports PUBLIC lv_fly lv_viewscene lv_core lv_trace lv_platform)
