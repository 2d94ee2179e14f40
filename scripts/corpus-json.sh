#!/usr/bin/env bash
# What `nimbal info --json` and `nimbal analyse --json` say about every file of
# the shared corpus, one JSON file per file and command, so that two builds can
# be compared byte for byte (a refactoring must not change a single one):
#
#   scripts/corpus-json.sh BUILD_DIR OUT_DIR          writes OUT_DIR/info/… and OUT_DIR/analyse/…
#   scripts/corpus-json.sh BUILD_DIR OUT_DIR BASELINE also compares with an earlier OUT_DIR
#
# The runs get a scratch home, so the user's settings play no part. Exit 1 when
# the output differs from BASELINE.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
out=$(realpath -m "$2")
baseline=${3:-}
corpus="$root/../shared/corpus"
if [ ! -d "$corpus" ]; then
  echo "corpus-json: $corpus is not there" >&2
  exit 2
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" TMPDIR="$scratch"

rm -rf "$out"
mkdir -p "$out/info" "$out/analyse"
cd "$corpus"
while IFS= read -r -d '' file; do
  name=${file#./}
  flat=${name//\//__}
  # Relative names: the output does not depend on where the corpus lies.
  "$build/bin/nimbal" info --json "$name" >"$out/info/$flat.json" 2>/dev/null || true
  "$build/bin/nimbal" analyse --json "$name" >"$out/analyse/$flat.json" 2>/dev/null || true
done < <(find . -type f ! -name '*.md' -print0 | sort -z)
echo "corpus-json: $(find "$out" -type f | wc -l) reports in $out"
if [ -n "$baseline" ]; then
  if diff -r "$baseline" "$out"; then
    echo "corpus-json: identical to $baseline"
  else
    echo "corpus-json: differs from $baseline" >&2
    exit 1
  fi
fi
