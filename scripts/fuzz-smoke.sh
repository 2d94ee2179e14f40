#!/usr/bin/env bash
# Builds the audio file library's libFuzzer target with clang-14 and runs it for
# a short time (FUZZ_SECONDS, default 30), seeded with the shared corpus when it
# is there. Needs clang-14 and libclang-rt-14-dev (scripts/install-deps.sh with WITH_FUZZ=1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-30}

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DNIMBAL_FUZZ=ON -DNIMBAL_SANITIZE=ON \
  -DNIMBAL_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target audiofile_fuzz

work="$build/fuzz-corpus/audiofile"
mkdir -p "$work"
seeds=()
if [ -d "$root/../shared/corpus" ]; then
  seeds+=("$root/../shared/corpus/taglib")
else
  echo "fuzz-smoke: ../shared/corpus is not there; starting from an empty corpus" >&2
fi
"$build/bin/audiofile_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  "$work" "${seeds[@]}"
