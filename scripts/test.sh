#!/usr/bin/env bash
# Installs what the build needs, builds everything, runs every test, then runs the device-link
# suite again under ThreadSanitizer and AddressSanitizer, and the fuzzer over what the device can
# send for a bounded number of inputs (clang, ASan and UBSan).
#   ZARVO_SKIP_SANITIZERS=1 scripts/test.sh   skips the two sanitizer builds and the fuzzer
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 300

if [ "${ZARVO_SKIP_SANITIZERS:-0}" != "1" ]; then
    for sanitizer in thread address; do
        dir="build-$sanitizer"
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARVO_SANITIZE=$sanitizer \
              -DZARVO_BUILD_EDITOR=OFF -DZARVO_BUILD_BENCH=OFF
        cmake --build "$dir" --parallel "$jobs" --target zarvo_device_tests
        TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        ASAN_OPTIONS="halt_on_error=1 detect_leaks=1" \
        UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1" \
            ctest --test-dir "$dir" -L device --output-on-failure --parallel "$jobs" --timeout 300
    done
    # A fresh corpus each time: the committed seeds and regression inputs, then what the run finds.
    rm -rf build-fuzz/fuzz-corpus
    bash scripts/fuzz.sh --runs 100000 --time 180
    fuzzed=" $(cat build-fuzz/fuzz-summary.txt)"
fi
echo "All tests passed.${fuzzed:-}"
