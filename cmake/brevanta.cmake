# brevanta_library(NAME STATIC|SHARED DIRS dir... LINK lib... [EXCLUDE regex...])
#   One library from every .cpp of the listed folders and their subfolders (one subfolder
#   per area), so that files can be added without touching the build. A folder set without
#   sources yet gives an interface library, so the build stands while an area is empty.
function(brevanta_library name kind)
  cmake_parse_arguments(ARG "" "" "DIRS;LINK;EXCLUDE" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(sources)
    add_library(${name} ${kind} ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
  endif()
endfunction()

# brevanta_test(NAME DIR LINK lib... [LABELS label] [EXCLUSIVE] [EXCLUDE regex...])
#   One test executable from every .cpp below DIR but those EXCLUDE matches (its subfolders
#   mirror the area's, and fuzz/ and screenshots/ hold programs of their own); each
#   GoogleTest case is a CTest test.
#   Tests labelled "display" need the X server and sound server that scripts/test starts;
#   EXCLUSIVE ones (key grabs, screenshots, focus) are labelled "exclusive" and run alone,
#   after the others (scripts/test).
function(brevanta_test name dir)
  cmake_parse_arguments(ARG "EXCLUSIVE" "" "LINK;LABELS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/(fuzz|screenshots)/")
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} test_support GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  include(GoogleTest)
  set(lock "")
  # One label per test: gtest_discover_tests flattens a list of labels into other properties.
  set(labels ${ARG_LABELS})
  if(ARG_EXCLUSIVE)
    set(lock RESOURCE_LOCK desktop)
    set(labels exclusive)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ${lock} LABELS "${labels}")
endfunction()

# brevanta_fuzz_target(NAME SOURCES source... LINK lib...)
#   A libFuzzer target from SOURCES (the fuzzer and the code it feeds, all compiled with the
#   fuzzer's instrumentation and the address and undefined-behaviour checks), made only
#   when the compiler has libFuzzer (clang: configure with -DCMAKE_CXX_COMPILER=clang++ and
#   build the target NAME). Not part of the default build or the test run.
function(brevanta_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
  set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=fuzzer")
  check_cxx_source_compiles([[
    #include <cstddef>
    #include <cstdint>
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
  ]] BREVANTA_HAVE_LIBFUZZER)
  if(NOT BREVANTA_HAVE_LIBFUZZER)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF EXCLUDE_FROM_ALL ON)
endfunction()
