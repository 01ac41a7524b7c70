#!/usr/bin/env bash
# Builds the program and runs it under wine64 against the processor emulator on
# 127.0.0.1:6000. With no display of its own it runs on a private Xvfb screen
# and saves a screenshot of the main window to build/screenshot.png.
# Installs what it needs first. Extra arguments go to the emulator.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh

had_display=0
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then had_display=1; fi

cmake --preset native-release >/dev/null
cmake --build --preset native-release --target kestra_emulator
cmake --preset mingw-x64 >/dev/null
cmake --build --preset mingw-x64 --target Kestra

. scripts/wine-env.sh
kestra_prepare_prefix
kestra_ensure_display

emulator_pid=""
cleanup() {
  if [ -n "$emulator_pid" ]; then kill "$emulator_pid" 2>/dev/null || true; wait "$emulator_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

build/native-release/tools/kestra_emulator --port "${KESTRA_TCP_PORT:-6000}" "$@" &
emulator_pid=$!

exe="$root/build/mingw-x64/app/Kestra.exe"
# The program reads its interface language from DspLanguage.ini in its
# working folder: Chinese unless KESTRA_LANG names another language id.
workdir="$root/build/run"
mkdir -p "$workdir"
lang=${KESTRA_LANG:-2052}
printf "\\x$(printf %02x $((lang & 255)))\\x$(printf %02x $((lang >> 8)))" > "$workdir/DspLanguage.ini"
cd "$workdir"
if [ "$had_display" = 1 ]; then
  "$KESTRA_WINE" "$exe"
else
  # Headless: let the program come up and read the processor back, take the
  # picture, then close the window the way a user would.
  "$KESTRA_WINE" "$exe" &
  app_pid=$!
  shot="$root/build/screenshot.png"
  for _ in $(seq 150); do
    sleep 0.2
    xdotool search --onlyvisible --class "kestra.exe" >/dev/null 2>&1 && break
  done
  sleep "${KESTRA_SHOT_DELAY:-4}"
  import -window root "$shot" && echo "run: screenshot saved to $shot"
  # taskkill without /f asks the window to close with WM_CLOSE.
  "$KESTRA_WINE" taskkill /im Kestra.exe >/dev/null 2>&1 || true
  wait "$app_pid" || true
fi
