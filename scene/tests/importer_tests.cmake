# The importer: unit tests through the real bus, and the print-out of fixture scripts
# (one per vocabulary group and the ring of six images the panorama module sends).
lv_test(importer_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/importer_test.cpp ${CMAKE_CURRENT_LIST_DIR}/importer_nodes_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/importer_faults_test.cpp
  LIBS lv_importer)
lv_script_test(importer_scripts /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_importer.py $<TARGET_FILE:lvtool>)
