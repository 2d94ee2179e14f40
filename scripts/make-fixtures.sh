#!/usr/bin/env bash
# Makes the sample files of tests/data/audiofile again: builds the generator
# (tests/audiofile/makefixtures.cpp: the tests' tone encoded by lame and flac,
# tag blocks from the tests' byte builders) and runs it. The files are checked
# in; run this after changing the generator, and commit what it wrote.
#
#   scripts/make-fixtures.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
for tool in lame flac; do
  command -v "$tool" >/dev/null || { echo "make-fixtures: $tool is missing (scripts/install-deps.sh)" >&2; exit 2; }
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target make_fixtures
"$build/bin/make_fixtures" "$root/tests/data/audiofile"
