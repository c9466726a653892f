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
  # Source fortification needs the optimiser, so it is left to the code under test.
  target_compile_options(${name} PRIVATE -O0 -U_FORTIFY_SOURCE)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  keltrane_unity(${name})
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

# keltrane_unity(<target> [BATCH <n>] [APART <files...>])
# Compiles a target's C++ files of the checkout in batches of n (default 12): one generated file per batch
# includes them by their path under the checkout, so the headers they share (GTK, the toolkit's own) are read
# once per batch instead of once per file. A fresh build of the toolkit takes about a sixth of the time. Files
# with compile settings of their own stay apart, and so do the files named after APART (those including Xlib,
# whose macros None, Status and Bool would break the files after them). The batch files hold no absolute path, so the compiler cache
# serves them in any clone. -DKELTRANE_UNITY=OFF compiles every file on its own.
option(KELTRANE_UNITY "Compile the larger libraries in batches of files" ON)
function(keltrane_unity target)
  if(NOT KELTRANE_UNITY)
    return()
  endif()
  cmake_parse_arguments(U "" "BATCH" "APART" ${ARGN})
  set(apart)
  foreach(source ${U_APART})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND apart ${path})
  endforeach()
  if(NOT U_BATCH)
    set(U_BATCH 12)
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batched)
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
    get_source_file_property(definitions ${path} COMPILE_DEFINITIONS)
    get_source_file_property(options ${path} COMPILE_OPTIONS)
    if(path MATCHES "\\.cpp$" AND NOT relative MATCHES "^\\.\\./" AND NOT definitions AND NOT options
       AND NOT path IN_LIST apart)
      list(APPEND batched ${relative})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  set(index 0)
  set(number 0)
  set(content "")
  set(batch_files)
  foreach(relative ${batched})
    string(APPEND content "#include \"${relative}\"\n")
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${relative} PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR index "${index} + 1")
    math(EXPR in_batch "${index} % ${U_BATCH}")
    if(in_batch EQUAL 0 OR index EQUAL count)
      set(file ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${number}.cpp)
      # Written only when the list changed, so a new configure does not rebuild the batches.
      file(CONFIGURE OUTPUT ${file} CONTENT "// Generated: a batch of ${target}'s files.\n${content}" @ONLY)
      list(APPEND batch_files ${file})
      math(EXPR number "${number} + 1")
      set(content "")
    endif()
  endforeach()
  target_sources(${target} PRIVATE ${batch_files})
  # GCC warns about a class deriving from a type of an anonymous namespace when the class is not in the main file:
  # in a batch every file is an included one, though each was its own main file (a test fixture and its cases).
  set_source_files_properties(${batch_files} PROPERTIES COMPILE_OPTIONS
    "$<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>")
  # The batch files include the sources by their path under the checkout.
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
