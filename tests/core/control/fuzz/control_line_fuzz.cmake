# A libFuzzer target for the control socket's request lines: build the target
# control_line_fuzz with clang, run bin/control_line_fuzz -max_len=70000. The line's own
# sources are compiled in with the fuzzer's instrumentation.
brevanta_fuzz_target(control_line_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/control_line_fuzz.cpp
          ${PROJECT_SOURCE_DIR}/core/control/control_line.cpp
          ${PROJECT_SOURCE_DIR}/core/control/control_request_id.cpp
          ${PROJECT_SOURCE_DIR}/base/json_fields.cpp
  LINK base Qt6::Core QCoro6::Core)
