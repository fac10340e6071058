# The program's entry: a batch job runs without the window program and its toolkit.
lv_script_test(program_batch_libraries /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/batch_libraries.py
  $<TARGET_FILE:Lumivex>)
