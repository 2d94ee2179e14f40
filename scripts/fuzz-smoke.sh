#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 and runs each for a short time:
#   audiofile_fuzz  the audio file library's readers (the input's last byte picks the file type)
#   analyser_fuzz   the MPEG analyser's frame parser, stream summary and checker
# FUZZ_SECONDS (default 30) is the whole run, shared equally by the targets.
# Seeded with the sample files of tests/data/audiofile, and with the shared
# corpus when it is there: their files go to the analyser as they are, and to
# the readers with the selector byte of their type appended (made in the build
# folder). Needs clang-14 and libclang-rt-14-dev
# (scripts/install-deps.sh with WITH_FUZZ=1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-30}
max_len=65536
targets=(audiofile_fuzz analyser_fuzz)
per_target=$(( seconds / ${#targets[@]} ))
[ "$per_target" -ge 1 ] || per_target=1

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DNIMBAL_FUZZ=ON -DNIMBAL_SANITIZE=ON \
  -DNIMBAL_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target "${targets[@]}"

corpus=$root/../shared/corpus/taglib
seed_dirs=("$root/tests/data/audiofile")
if [ -d "$corpus" ]; then
  seed_dirs+=("$corpus")
else
  echo "fuzz-smoke: ../shared/corpus is not there; seeding with tests/data only" >&2
fi

# The index of a file type in audiofilefuzz.cpp's extension table, by a file's extension.
selector() {
  case "${1,,}" in
    mp3) echo 0 ;; mp2) echo 1 ;; flac|fla) echo 2 ;; ogg|oga|opus) echo 3 ;; mpc) echo 4 ;;
    wma) echo 5 ;; ape) echo 6 ;; aac) echo 7 ;; id3|id32) echo 8 ;; m4a|mp4|m4b) echo 9 ;;
    l3) echo 10 ;; wav) echo 11 ;; wv) echo 12 ;; *) echo "" ;;
  esac
}

dir="$build/fuzz-seeds/audiofile"
rm -rf "$dir"
mkdir -p "$dir"
for folder in "${seed_dirs[@]}"; do
  for file in "$folder"/*; do
    [ -f "$file" ] || continue
    name=$(basename "$file")
    index=$(selector "${name##*.}")
    [ -n "$index" ] || continue
    # Cut to fit max_len with the selector byte, which must stay the last byte.
    { head -c $(( max_len - 1 )) "$file"; printf "\\$(printf '%03o' "$index")"; } > "$dir/$name"
  done
done
seeds_audiofile=("$dir")
seeds_analyser=("${seed_dirs[@]}")

run() {
  local target=$1
  shift
  local work="$build/fuzz-corpus/${target%_fuzz}"
  mkdir -p "$work"
  echo "fuzz-smoke: $target for $per_target s" >&2
  "$build/bin/$target" -max_total_time="$per_target" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    "$work" "$@"
}

run audiofile_fuzz "${seeds_audiofile[@]}"
run analyser_fuzz "${seeds_analyser[@]}"
