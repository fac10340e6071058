# The document's files, recent-file list and clipboard commands, without a window.
lv_test(viewer_doc_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/recentfiles_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/doc_files_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/clipboard_doc_test.cpp
  LIBS lv_viewer_logic)
