# A libFuzzer target for the codec's decoders, made only when the compiler has libFuzzer
# (clang: configure with -DCMAKE_CXX_COMPILER=clang++, build the target codec_fuzz, run
# bin/codec_fuzz -max_len=4096). Not part of the test run.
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
  # The codec's own sources, compiled with the fuzzer's instrumentation.
  add_executable(codec_fuzz
    ${CMAKE_CURRENT_LIST_DIR}/codec_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/engine/value.cpp
    ${PROJECT_SOURCE_DIR}/engine/byte_stream.cpp
    ${PROJECT_SOURCE_DIR}/engine/codec.cpp
    ${PROJECT_SOURCE_DIR}/engine/method_codec.cpp)
  target_include_directories(codec_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(codec_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(codec_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(codec_fuzz PRIVATE base)
  set_target_properties(codec_fuzz PROPERTIES AUTOMOC OFF EXCLUDE_FROM_ALL ON)
endif()
