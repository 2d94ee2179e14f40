#!/usr/bin/env bash
# Installs what is missing, builds everything from scratch and runs every test.
#   SANITIZE=1 scripts/test.sh   builds with AddressSanitizer and UndefinedBehaviorSanitizer
#   FUZZ_SECONDS=N               how long the file readers are fuzzed at the end (default 20)
set -euo pipefail
cd "$(dirname "$0")/.."
WITH_FUZZ=1 WITH_TESTS=1 scripts/install-deps.sh
dir=build-test
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${SANITIZE:-0}" = 1 ]; then
  dir=build-test-asan
  options+=(-DNIMBAL_SANITIZE=ON)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
cmake -S . -B "$dir" -G Ninja "${options[@]}"
cmake --build "$dir"
# The keychain tests need a Secret Service: a private gnome-keyring in its own D-Bus session.
scripts/with-keyring.sh ctest --test-dir "$dir" --output-on-failure -j2 --timeout 600
# A short fuzzing run of the file readers (clang, its own build folder).
FUZZ_SECONDS=${FUZZ_SECONDS:-20} scripts/fuzz-smoke.sh
