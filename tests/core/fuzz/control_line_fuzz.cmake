# A libFuzzer target for the control socket's request lines, made only when the compiler
# has libFuzzer (clang: configure with -DCMAKE_CXX_COMPILER=clang++, build the target
# control_line_fuzz, run bin/control_line_fuzz -max_len=70000). Not part of the test run.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=fuzzer")
check_cxx_source_compiles([[
  #include <cstddef>
  #include <cstdint>
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
]] BREVANTA_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)

if(BREVANTA_HAVE_LIBFUZZER)
  # The line's own sources, compiled with the fuzzer's instrumentation.
  add_executable(control_line_fuzz
    ${CMAKE_CURRENT_LIST_DIR}/control_line_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/core/control_line.cpp
    ${PROJECT_SOURCE_DIR}/core/model/json_fields.cpp)
  target_include_directories(control_line_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(control_line_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(control_line_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(control_line_fuzz PRIVATE base Qt6::Core QCoro6::Core)
  set_target_properties(control_line_fuzz PROPERTIES AUTOMOC OFF EXCLUDE_FROM_ALL ON)
endif()
