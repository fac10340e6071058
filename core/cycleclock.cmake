# lv_cycleclock: the run loop's clock of the current idle cycle, linked by the program
# and by whatever reads the time of the cycle without the application object.
lv_library(lv_cycleclock ${CMAKE_CURRENT_SOURCE_DIR}/cycleclock.cpp)
