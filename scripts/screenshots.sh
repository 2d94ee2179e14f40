#!/usr/bin/env bash
# Pictures of the program's windows without a desktop: builds the program,
# starts it under Xvfb with a scratch home folder, fills the list with
# generated tones, joins them to MP3, and saves the main window (empty and
# filled), the properties window of the first tone (overview, tag tree,
# pictures and the picture dialog), the analyser window (overview, report,
# bitrate chart, a FLAC file), the "Add Folders" dialog with its type list
# (add-folders.png), the "Browse For Folder" dialog (browse-folder.png), the
# options window, the language chooser, the encoder settings dialogs
# (mp3-, ogg-, flac-, mpc-, wavpack-, wma-, aac-, mp4-, m4a-settings.png, as
# "Encoder options..." opens them, and mp3-settings-normalization.png), the
# progress window, the summary (also with tags that could not be written), the
# update check's dialog (update-check.png) and the proxy window (proxy.png; no
# request is sent) as PNG files.
#
#   scripts/screenshots.sh [OUTPUT_FOLDER]      (default: build/screenshots)
#   SCALE=2 scripts/screenshots.sh              (the windows at 200 %)
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/screenshots}")"
build="${BUILD_DIR:-build}"

scripts/install-deps.sh
if ! command -v Xvfb >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends xvfb
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIMBAL_TESTS=OFF -DNIMBAL_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target nimbal-screenshots nimbal_data

scratch="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# A home of its own: no setting of the real user is read or written.
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_CACHE_HOME="$scratch/home/.cache" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The user's folders for the folder dialogs; the tones go into the music folder.
music="$HOME/Music"
mkdir -p "$music/Generated Tones" "$music/Live Recordings/2023" "$music/Podcasts" \
  "$HOME/Documents" "$HOME/Pictures" "$HOME/Videos"

# Four tagged MP3 tones, long enough for the progress window to be seen. The
# first has a comment and a front cover for the properties window.
ffmpeg -v error -y -f lavfi -i "mandelbrot=size=600x600" -frames:v 1 "$scratch/cover.jpg"
tones=()
titles=("Morning Tone" "Noon Tone" "Evening Tone" "Night Tone")
for i in 1 2 3 4; do
  wav="$scratch/tone$i.wav"
  mp3="$music/Generated Tones/$(printf '%02d' "$i") ${titles[$((i - 1))]}.mp3"
  ffmpeg -v error -y -f lavfi -i "sine=frequency=$((220 * i)):duration=25" -ac 2 -ar 44100 "$wav"
  # The second tone has a variable bitrate: the analyser's chart shows its bars.
  rate=(-b 192)
  if [ "$i" -eq 2 ]; then rate=(-V 2); fi
  lame --quiet "${rate[@]}" --add-id3v2 --ta "Test Signal" --tt "${titles[$((i - 1))]}" --tl "Generated Tones" \
       --ty 2024 --tg "Electronic" --tn "$i" "$wav" "$mp3"
  if [ "$i" -eq 1 ]; then
    /usr/bin/python3 - "$mp3" "$scratch/cover.jpg" <<'PY'
import sys
from mutagen.id3 import ID3, COMM, APIC
tag = ID3(sys.argv[1])
tag.add(COMM(encoding=3, lang="eng", desc="", text="A sine tone of 220 Hz"))
tag.add(APIC(encoding=3, mime="image/jpeg", type=3, desc="Front cover", data=open(sys.argv[2], "rb").read()))
tag.save(v2_version=3)
PY
  fi
  tones+=("$mp3")
done
# A FLAC tone for the analyser (not joined).
flac -s -f "$scratch/tone1.wav" -o "$scratch/05 Flac Tone.flac"

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
mkdir -p "$out"
DISPLAY="$display" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="${SCALE:-1}" \
  "$build/bin/nimbal-screenshots" "$out" "${tones[@]}" "$scratch/05 Flac Tone.flac"
echo "Screenshots are in $out"
