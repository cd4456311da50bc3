# A libFuzzer target for the codec's decoders: build the target codec_fuzz with clang, run
# bin/codec_fuzz -max_len=4096. The codec's own sources are compiled in with the fuzzer's
# instrumentation.
brevanta_fuzz_target(codec_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/codec_fuzz.cpp
          ${PROJECT_SOURCE_DIR}/engine/value.cpp
          ${PROJECT_SOURCE_DIR}/engine/byte_stream.cpp
          ${PROJECT_SOURCE_DIR}/engine/codec.cpp
          ${PROJECT_SOURCE_DIR}/engine/method_codec.cpp
  LINK base)
