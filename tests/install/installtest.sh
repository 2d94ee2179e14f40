#!/usr/bin/env bash
# cmake --install into an empty folder, then, from a scratch folder with a
# scratch home: nimbal joins (our encoder and the links to the system's tools
# included), its help, man page and bash completion work, the windowed program
# starts offscreen, finds its languages and templates, and ends cleanly on
# SIGTERM; the desktop entry and the AppStream file validate.
#
#   installtest.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
scratch=$(mktemp -d)
gui_pid=""
cleanup() {
  if [ -n "$gui_pid" ]; then kill -KILL "$gui_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}

root="$scratch/root"
cmake --install "$build" --prefix "$root" >"$scratch/install.log" || { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }

# The tree.
for f in bin/nimbal bin/nimbal-audio-joiner lib/nimbal-audio-joiner/faac lib/nimbal-audio-joiner/libnimbal_ffmpeg.so \
         lib/nimbal-audio-joiner/libnimbal_network.so lib/nimbal-audio-joiner/libnimbal_keychain.so \
         lib/nimbal-audio-joiner/libnimbal_xslt.so \
         share/nimbal-audio-joiner/Languages/native.xml share/nimbal-audio-joiner/templates/mpega.xsl \
         share/man/man1/nimbal.1.gz share/bash-completion/completions/nimbal \
         share/applications/nimbal-audio-joiner.desktop share/metainfo/example.corvantis.NimbalAudioJoiner.metainfo.xml \
         share/icons/hicolor/scalable/apps/nimbal-audio-joiner.svg share/icons/hicolor/48x48/apps/nimbal-audio-joiner.png \
         share/doc/nimbal-audio-joiner/copyright; do
  [ -e "$root/$f" ] || fail "$f is missing"
done
for tool in lame flac oggenc2 mpcenc wavpack mp3gain metaflac VorbisGain wvgain; do
  [ -L "$root/lib/nimbal-audio-joiner/$tool" ] || fail "lib/nimbal-audio-joiner/$tool is not a link"
done
[ ! -e "$root/bin/Languages" ] && [ ! -e "$root/bin/Encoders" ] || fail "build tree folders beside the installed programs"

# Run from elsewhere with a home of its own; nothing of the build tree is used.
work="$scratch/work"
mkdir -p "$work"
cd "$work"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_DATA_DIRS="$scratch/nothing" TMPDIR="$scratch"
mkdir -p "$XDG_DATA_HOME"
base="$XDG_DATA_HOME/Corvantis Software/Nimbal Audio Joiner"

nimbal="$root/bin/nimbal"
"$nimbal" --version | grep -q "^nimbal (Nimbal Audio Joiner) " || fail "nimbal --version"
"$nimbal" join --help | grep -q -- "-o, --output OUTPUT" || fail "nimbal join --help"
for i in 1 2; do
  ffmpeg -v error -y -f lavfi -i "sine=frequency=$((330 * i)):duration=1" -ac 2 -ar 44100 "tone$i.wav"
done
# MP3 through lame, Ogg Vorbis through the "oggenc2" link, M4A through our faac.
for out in joined.mp3 joined.ogg joined.m4a; do
  "$nimbal" join -o "$out" tone1.wav tone2.wav 2>"$scratch/join.err" || { cat "$scratch/join.err" >&2; fail "nimbal join -o $out"; }
  [ -s "$out" ] || fail "$out was not written"
done
[ -s "$base/templates/mpega.xsl" ] || fail "the templates were not found"
"$nimbal" analyse joined.mp3 >/dev/null 2>&1 || fail "nimbal analyse"

# The man page renders without a complaint.
man_warnings=$(zcat "$root/share/man/man1/nimbal.1.gz" | groff -man -Tutf8 -ww -z 2>&1)
[ -z "$man_warnings" ] || fail "man page: $man_warnings"
MANWIDTH=80 man -l "$root/share/man/man1/nimbal.1.gz" 2>/dev/null | grep -q -- "--output OUTPUT" || fail "man nimbal"

# The bash completion: commands, options, formats.
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _nimbal
           printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " "' \
    sh "$root/share/bash-completion/completions/nimbal" "$@"
}
[ "$(complete_words nimbal jo)" = "join" ] || fail "completion of a command"
[ "$(complete_words nimbal join --ti)" = "--title" ] || fail "completion of an option"
[ "$(complete_words nimbal join -f mp)" = "mp3 mp4 mpc" ] || fail "completion of a format"
[ "$(complete_words nimbal join -o joined.m)" = "joined.m4a joined.mp3" ] || fail "completion of a file"

# The desktop files.
desktop-file-validate "$root/share/applications/nimbal-audio-joiner.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/example.corvantis.NimbalAudioJoiner.metainfo.xml" >/dev/null ||
  fail "appstreamcli validate"

# The windowed program, offscreen, with files and a folder to open. Its
# settings folder appears once it runs (the signals are watched by then);
# SIGTERM ends it with 143 and it keeps its settings. A missing language file
# would leave an error box instead, which the signal closes with status 1.
rm -rf "$XDG_DATA_HOME/Corvantis Software"
mkdir -p folder && cp tone1.wav folder/
QT_QPA_PLATFORM=offscreen "$root/bin/nimbal-audio-joiner" tone1.wav folder >"$scratch/gui.log" 2>&1 &
gui_pid=$!
for _ in $(seq 600); do
  [ -s "$base/templates/mpega.xsl" ] && break
  kill -0 "$gui_pid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$base/templates/mpega.xsl" ] || { cat "$scratch/gui.log" >&2; fail "nimbal-audio-joiner did not start"; }
kill -TERM "$gui_pid"
status=0
wait "$gui_pid" || status=$?
gui_pid=""
[ "$status" -eq 143 ] || { cat "$scratch/gui.log" >&2; fail "nimbal-audio-joiner ended with $status, not 143"; }
[ -s "$base/Options.dat" ] || fail "nimbal-audio-joiner kept no settings"
echo "install test: passed ($root)"
