#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12. Idempotent:
# packages already present are left alone, and apt runs only when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-svg-dev libqt6svg6 libqt6opengl6-dev qtkeychain-qt6-dev
  libsecret-1-0 libgl-dev
  libxml2-dev libxslt1-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libflac-dev libogg-dev libvorbis-dev
  lame flac vorbis-tools musepack-tools wavpack mp3gain vorbisgain
  ffmpeg googletest libgtest-dev
  python3-mutagen libimage-exiftool-perl cuetools atomicparsley mp3val
  librsvg2-bin dpkg-dev gzip man-db groff-base
  libtag1-dev mp3val  # baselines of listbench and analysebench only
)
if [ "${WITH_FUZZ:-0}" = 1 ]; then packages+=(clang-14 libclang-rt-14-dev); fi
# The keychain tests: a Secret Service in a private D-Bus session.
if [ "${WITH_TESTS:-0}" = 1 ]; then packages+=(gnome-keyring dbus-bin dbus-daemon); fi
# The install test validates the desktop entry and the AppStream file.
if [ "${WITH_TESTS:-0}" = 1 ]; then packages+=(desktop-file-utils appstream); fi
# Checking the Debian package (scripts/make-deb.sh).
if [ "${WITH_PACKAGE:-0}" = 1 ]; then packages+=(lintian); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
