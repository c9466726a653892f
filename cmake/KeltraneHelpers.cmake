# Small helpers shared by the test and benchmark folders.

# Builds just the test executables labelled "tsan" (the ThreadSanitizer run).
if(NOT TARGET keltrane_tsan_tests)
  add_custom_target(keltrane_tsan_tests)
endif()

# The folders of the checkout and the build (tests/TestPaths.h), in one generated file: the other files of tests
# and benchmarks carry no absolute path on their command lines, so the compiler cache serves them in any clone.
if(NOT TARGET keltrane_test_paths)
  configure_file(${CMAKE_SOURCE_DIR}/tests/TestPaths.cpp.in ${CMAKE_BINARY_DIR}/generated/TestPaths.cpp @ONLY)
  add_library(keltrane_test_paths STATIC ${CMAKE_BINARY_DIR}/generated/TestPaths.cpp)
  target_include_directories(keltrane_test_paths PUBLIC ${CMAKE_SOURCE_DIR}/tests)
endif()

# The display slot of a window test (tests/TestSlot.cpp), set before its main.
if(NOT TARGET keltrane_test_slot)
  add_library(keltrane_test_slot OBJECT ${CMAKE_SOURCE_DIR}/tests/TestSlot.cpp)
endif()

# keltrane_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [LOCKS <resources...>])
# Builds one GoogleTest executable and registers each of its cases with ctest.
# Label "display" marks tests that need an X server: each case takes one
# "x_display" slot of the ctest resource file (an X server and a session bus of
# its own, see scripts/services.sh), or without that file a turn on the shared
# $DISPLAY. LOCKS names shared services a case holds alone (ctest RESOURCE_LOCK):
# "pulseaudio" (the sound server) and "wayland_session" (the headless
# compositor and its Xwayland). Label "tsan"
# marks tests worth running again in the ThreadSanitizer build; label "process" marks
# tests that start a program or a server without needing a display (with "display",
# "wayland" and "vm" they are the set scripts/soak-tests.sh repeats under load).
function(keltrane_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;LOCKS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} keltrane_test_paths GTest::gtest GTest::gmock GTest::gtest_main)
  # The test programs' own code is compiled without optimisation (the code under test keeps the build's): a test
  # file's assertions and fixtures compile in about half the time, and a failure shows every local in a debugger.
  target_compile_options(${name} PRIVATE -O0)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(props TIMEOUT 300)
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if("tsan" IN_LIST T_LABELS)
    add_dependencies(keltrane_tsan_tests ${name})
  endif()
  if("display" IN_LIST T_LABELS)
    target_link_libraries(${name} PRIVATE keltrane_test_slot)
    list(APPEND props RESOURCE_GROUPS x_display:1)
  endif()
  if(T_LOCKS)
    list(APPEND props RESOURCE_LOCK "${T_LOCKS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES ${props})
endfunction()

# keltrane_add_bench(<name> SOURCES <files...> LIBS <targets...>)
# Benchmarks print their figures; they are built with the project but never run by ctest.
function(keltrane_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} keltrane_test_paths)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# keltrane_add_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
# libFuzzer target; only built with -DKELTRANE_FUZZ=ON and clang.
function(keltrane_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT KELTRANE_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# keltrane_wayland_protocol(<target> <protocol.xml>)
# Generates the client header and glue code of a Wayland protocol with
# wayland-scanner into the build tree and adds them to <target>, whose sources
# then include "<protocol>-client-protocol.h".
function(keltrane_wayland_protocol target xml)
  find_program(KELTRANE_WAYLAND_SCANNER wayland-scanner REQUIRED)
  get_filename_component(base ${xml} NAME_WE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  set(header ${dir}/${base}-client-protocol.h)
  set(code ${dir}/${base}-protocol.c)
  add_custom_command(
    OUTPUT ${header} ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${KELTRANE_WAYLAND_SCANNER} client-header ${xml} ${header}
    COMMAND ${KELTRANE_WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml}
    COMMENT "wayland-scanner ${base}"
    VERBATIM)
  target_sources(${target} PRIVATE ${header} ${code})
  target_include_directories(${target} PRIVATE ${dir})
endfunction()
