# Project-wide helpers for our own targets.

if(CHASE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# Every library is instrumented for libFuzzer's coverage; only the fuzz targets link its main.
if(CHASE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings apply to our own code only; outside headers are included as system headers.
function(chase_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CHASE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# chase_library(name SOURCES ... DEPS ...): a static library of one module, with its folder's
# parent on the include path so that headers are included as "engine/core/Component.h".
function(chase_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  chase_warnings(${name})
endfunction()

# chase_library_on_demand(name SOURCE file LIBRARY target): an outside library as the engine's
# modules link it. On the desktop, the functions of `file`, which open the library `target` names
# the first time the game calls one of them (engine/platform/LibraryOnDemand.h), so that a process
# that never calls it never loads it; on Android, `target` itself.
function(chase_library_on_demand name)
  cmake_parse_arguments(ARG "" "SOURCE;LIBRARY" "" ${ARGN})
  if(ANDROID)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_LIBRARY})
  else()
    add_library(${name} STATIC ${ARG_SOURCE})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_include_directories(${name} SYSTEM PUBLIC $<TARGET_PROPERTY:${ARG_LIBRARY},INTERFACE_INCLUDE_DIRECTORIES>)
    target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
    chase_warnings(${name})
  endif()
endfunction()

# chase_test(name SOURCES ... DEPS ...): one GoogleTest executable, registered with ctest.
# Discovery runs when ctest runs, so a sanitizer build does not run tests while it builds.
function(chase_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock chase_test_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  chase_warnings(${name})
  # The test main sets the environment every test expects (silent audio, the game's data).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()
