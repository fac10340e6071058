# Shared build rules. Every folder builds its code as static libraries with hidden
# visibility, so that each deliverable carries its own copy and ELF interposition
# cannot merge them (each deliverable keeps, for example, its own trace level).

add_compile_options(-Wall -Wextra -Werror=address-of-packed-member)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

if(LV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# The fuzz build (clang): every library carries the fuzzer's coverage and the sanitizers;
# undefined behaviour stops the run, so that it is reported as a finding.
if(LV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# lv_include_fragments() - a folder that holds code of several developers: each library
# or group of tests describes itself in its own fragment (*.cmake beside the folder's
# CMakeLists.txt), included in name order; then the folder's tests/, when it has one.
# A macro, so the fragments run in the folder's own scope.
macro(lv_include_fragments)
  file(GLOB lv_fragments CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  list(SORT lv_fragments)
  foreach(lv_fragment ${lv_fragments})
    include(${lv_fragment})
  endforeach()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
    add_subdirectory(tests)
  endif()
endmacro()

# lv_library(NAME SOURCES...) - a static library of one concern.
function(lv_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
endfunction()

# Programs and tests find the modules they link (Lumivex.dlf) in their own folder or in
# the program folder, wherever the build or installed tree is.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_BUILD_RPATH "\$ORIGIN")
set(CMAKE_INSTALL_RPATH "\$ORIGIN")

# lv_module(NAME OUTPUT_NAME SOURCES...) - a shared object loaded or linked by the program.
# Its functions bind to its own definitions, so its copies of shared code are used
# inside it (hidden symbols always are). Exported data (DB) is not bound inside: a
# program that links the module holds the one copy of it (copy relocation), and the
# module must initialise and use that copy, not a second one of its own.
function(lv_module name output sources)
  add_library(${name} SHARED ${sources} ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME ${output}
                        NO_SONAME OFF)
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions -Wl,-soname,${output})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
  if(LV_SANITIZE)
    # UBSan's vptr check needs the type information of classes defined by the program,
    # which the program does not export to its modules.
    target_compile_options(${name} PRIVATE -fno-sanitize=vptr)
  endif()
endfunction()

# The tests' scratch folder exists before any test runs (tests run in parallel and in
# any order).
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/testtmp)

# Tests never read or write the user's own settings: each test gets a private profile
# and private configuration and state folders under the build tree.
set(LV_TEST_ENV
  "LV_BIN_DIR=${LV_BIN_DIR}"
  "LV_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "LV_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp"
  "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/testtmp/config"
  "XDG_STATE_HOME=${CMAKE_BINARY_DIR}/testtmp/state")

# lv_test_environment(TEST) - the environment above plus a profile file, a TMPDIR and
# configuration and state folders of the test's own: no test sees what another one (or
# another build tree's run of the same test) left in /tmp or in a shared folder.
function(lv_test_environment test)
  set(own ${CMAKE_BINARY_DIR}/testtmp/each/${test})
  file(MAKE_DIRECTORY ${own}/tmp ${own}/config ${own}/state)
  set_tests_properties(${test} PROPERTIES ENVIRONMENT
    "${LV_TEST_ENV};LUMIVEX_PROFILE=${CMAKE_BINARY_DIR}/testtmp/profiles/${test}.ini;TMPDIR=${own}/tmp;XDG_CONFIG_HOME=${own}/config;XDG_STATE_HOME=${own}/state")
endfunction()

# lv_test(NAME [EACH] SOURCES... LIBS libs... [LABELS labels...]) - a GoogleTest program run by CTest.
# Test programs export the process-wide handle table as the program does. EACH registers
# every test case as a CTest test of its own ("NAME.Suite.Case"), each in its own
# process: for cases that drive outside libraries whose threads may not be shared.
function(lv_test name)
  cmake_parse_arguments(T "EACH" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} lv_handles GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
  set(labels unit)
  if(T_LABELS)
    set(labels ${T_LABELS})
  endif()
  if(T_EACH)
    include(GoogleTest)
    gtest_add_tests(TARGET ${name} SOURCES ${T_SOURCES} TEST_PREFIX "${name}." TEST_LIST cases)
    foreach(case ${cases})
      # Each case runs alone and takes seconds; a hang is cut short and run again.
      set_tests_properties(${case} PROPERTIES LABELS "${labels}" TIMEOUT 45)
      lv_test_environment(${case})
    endforeach()
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  lv_test_environment(${name})
endfunction()

# lv_script_test(NAME COMMAND...) - a test that runs a script against the built tools
# (independent checkers: python3 with PIL, unzip, ffprobe, ...).
function(lv_script_test name)
  add_test(NAME ${name} COMMAND ${ARGN})
  set_tests_properties(${name} PROPERTIES LABELS "tool")
  lv_test_environment(${name})
endfunction()

# lv_version_block(TARGET DESCRIPTION VERSION) - compiles a version block into TARGET
# (section ".lv_version", read by VersionInfo): VERSION "a.b.c.d" is the fixed file
# version and the "FileVersion" value, DESCRIPTION the "FileDescription" value, for the
# translation 0409 (English) / 04b0 (Unicode).
function(lv_version_block target description version)
  if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "lv_version_block(${target}): version '${version}' is not a.b.c.d")
  endif()
  foreach(i 1 2 3 4)
    set(LV_VB_${i} ${CMAKE_MATCH_${i}})
    if(LV_VB_${i} GREATER 65535)
      message(FATAL_ERROR "lv_version_block(${target}): '${version}' has a part above 65535")
    endif()
  endforeach()
  string(REPLACE "\\" "\\\\" LV_VB_DESCRIPTION "${description}")
  string(REPLACE "\"" "\\\"" LV_VB_DESCRIPTION "${LV_VB_DESCRIPTION}")
  set(LV_VB_VERSION "${version}")
  set(LV_VB_TARGET "${target}")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_versionblock.cpp)
  configure_file(${CMAKE_SOURCE_DIR}/core/versionblock.cpp.in ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
