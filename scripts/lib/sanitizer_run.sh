# Sourced by scripts/test after the plain run, with the test desktop still up: the
# parallel tests and the main road again in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), then each fuzz target for a bounded time
# (libFuzzer needs clang: build-fuzz/). Any report fails the run.

cmake -S . -B build-asan -G Ninja -DBREVANTA_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$(nproc)"
# No leak check: what stays allocated at exit is the frames of coroutines still awaiting
# replies that a test's fake channel never sends, not a memory error.
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:detect_stack_use_after_return=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -LE exclusive "$@"
ctest --test-dir build-asan --output-on-failure -R '^MainRoadTest\.' "$@"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja >/dev/null
# Each target with the longest input it is meant for.
fuzz_targets=(codec_fuzz:4096 control_line_fuzz:70000)
cmake --build build-fuzz -j"$(nproc)" --target "${fuzz_targets[@]%%:*}"
for target in "${fuzz_targets[@]}"; do
  name=${target%%:*}
  corpus=$(mktemp -d "$desktop_dir/$name.XXXXXX")
  build-fuzz/bin/"$name" -max_total_time="${BREVANTA_FUZZ_SECONDS:-60}" \
    -max_len="${target##*:}" -print_final_stats=1 "$corpus"
done
