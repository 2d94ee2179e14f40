#!/usr/bin/env bash
# Builds the Debian package of the program with CPack: an optimised build of the
# programs (no tests, no benchmarks) in build-deb/, then `cpack -G DEB`, which
# strips the binaries.
#
#   scripts/make-deb.sh [BUILD_DIR]      (default: build-deb)
#
# The package lands in BUILD_DIR; its name is printed at the end. Check it with
#   dpkg-deb -c FILE.deb      lintian FILE.deb
set -euo pipefail
cd "$(dirname "$0")/.."
WITH_PACKAGE=1 scripts/install-deps.sh
build=${1:-build-deb}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIMBAL_TESTS=OFF -DNIMBAL_BENCH=OFF >/dev/null
cmake --build "$build"
(cd "$build" && cpack -G DEB)
ls "$build"/*.deb
