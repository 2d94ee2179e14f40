#!/usr/bin/env bash
# Runs a command inside a private D-Bus session that holds an unlocked
# gnome-keyring (a Secret Service), for the keychain tests; they run only when
# NIMBAL_TEST_KEYRING=1 is set, which this script does once the keyring is up.
# The keyring lives in a scratch folder, so the user's own keyrings are never
# touched. When the keyring cannot be started, the command runs without it
# (the keychain tests then skip with a message).
#   scripts/with-keyring.sh ctest --test-dir build-test
set -uo pipefail
if [ "${NIMBAL_KEYRING_SESSION:-}" != 1 ]; then
  if command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null; then
    exec dbus-run-session -- env NIMBAL_KEYRING_SESSION=1 "$0" "$@"
  fi
  echo "with-keyring: dbus-run-session or gnome-keyring-daemon missing; the keychain tests skip" >&2
  exec "$@"
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/nimbal-keyring.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/run"
export XDG_RUNTIME_DIR="$scratch/run"
# The keyring's password comes on standard input; it guards only this scratch keyring.
if printf '%s' "nimbal-test-keyring" |
  XDG_DATA_HOME="$scratch/data" gnome-keyring-daemon --unlock --components=secrets >/dev/null; then
  export NIMBAL_TEST_KEYRING=1
else
  echo "with-keyring: gnome-keyring could not be started; the keychain tests skip" >&2
fi
"$@"
