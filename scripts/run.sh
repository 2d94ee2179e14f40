#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIMBAL_TESTS=OFF -DNIMBAL_BENCH=OFF
cmake --build build

if [ -x build/bin/nimbal-audio-joiner ]; then
  exec build/bin/nimbal-audio-joiner "$@"
fi

# No main window yet: show the engine at work on three generated tones.
demo=build/demo
mkdir -p "$demo"
for i in 1 2 3; do
  ffmpeg -v error -y -f lavfi -i "sine=frequency=$((220 * i)):duration=3" -ac 2 -ar 44100 "$demo/tone$i.wav"
done
ffmpeg -v error -y -f lavfi -i "sine=frequency=880:duration=3" -ac 1 -ar 22050 "$demo/tone4.wav"
echo "Joining four tones (one of them 22 kHz mono) with one second of silence between them..."
build/bin/nimbal join -s 1 -o "$demo/joined.wav" "$demo"/tone{1,2,3,4}.wav
build/bin/nimbal join -s 1 -o "$demo/joined.wma" "$demo"/tone{1,2,3,4}.wav
for f in "$demo/joined.wav" "$demo/joined.wma"; do
  echo "$f: $(ffprobe -v error -show_entries format=duration:stream=codec_name,sample_rate,channels -of compact=p=0:nk=0 "$f" | tr '\n' ' ')"
done
