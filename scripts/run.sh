#!/usr/bin/env bash
# Builds the program and runs it under wine64 against the processor emulator on
# 127.0.0.1:6000. With no display that answers it runs on an Xvfb screen of
# its own (stopped afterwards, no other) and saves a screenshot of the main
# window to build/screenshot.png, or fails saying why there is none.
# Installs what it needs first. Extra arguments go to the emulator.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh

had_display=0
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then had_display=1; fi

# The build says nothing unless it fails: its whole output goes to a log.
build_log="$root/build/run/build.log"
mkdir -p "$(dirname "$build_log")"
echo "run: building the emulator and the program (log in $build_log)"
if ! { cmake --preset native-release &&
       cmake --build --preset native-release --target kestra_emulator &&
       cmake --preset mingw-x64 &&
       cmake --build --preset mingw-x64 --target Kestra kestra_window_state; } >"$build_log" 2>&1; then
  tail -n 40 "$build_log" >&2
  echo "run: the build failed; its whole output is in $build_log" >&2
  exit 1
fi

# A test run holds the program's port for one of its entries at a time, at
# most the 600 s of an entry: this run waits that long for it.
KESTRA_PORT_LOCK_WAIT=${KESTRA_PORT_LOCK_WAIT:-600}
. scripts/wine-env.sh
kestra_prepare_prefix

emulator_pid=""
cleanup() { kestra_stop_process "$emulator_pid" "the emulator"; }
trap cleanup EXIT

# The program's port is a build setting (KESTRA_TCP_PORT, 6000 unless the
# build names another), one for the whole machine: test runs that start the
# program (or serve a processor there) take its lock for as long as they use
# it, and so does this run, while the program runs.
port=$(sed -n 's/^KESTRA_TCP_PORT:[A-Z]*=//p' build/mingw-x64/CMakeCache.txt)
port=${port:-6000}
kestra_take_port_lock "$port" "run" || exit 1
lock_fd=$KESTRA_PORT_LOCK_FD

# The emulator logs every frame, several lines a poll: to a file, not the terminal.
emulator_log="$root/build/run/emulator.log"
mkdir -p "$(dirname "$emulator_log")"
: >"$emulator_log"
if ! kestra_start_emulator build/native-release/tools/kestra_emulator "$port" "$emulator_log" "$@" {lock_fd}>&-; then
  emulator_pid=$KESTRA_EMULATOR_PID
  if [ -z "$emulator_pid" ]; then
    # It ended by itself: --help ends it at once, and in order.
    cat "$emulator_log"
    [ "$KESTRA_EMULATOR_RC" = 0 ] && exit 0
  fi
  echo "run: the emulator did not start (is port $port taken by another program?)" >&2
  exit 1
fi
emulator_pid=$KESTRA_EMULATOR_PID
echo "run: emulator on 127.0.0.1:$port, its log in $emulator_log"

exe="$root/build/mingw-x64/app/Kestra.exe"
lang=${KESTRA_LANG:-2052}
if [ "$had_display" = 1 ]; then
  # The program reads its interface language from DspLanguage.ini in its
  # working folder: Chinese unless KESTRA_LANG names another language id.
  workdir="$root/build/run"
  mkdir -p "$workdir"
  printf "\\x$(printf %02x $((lang & 255)))\\x$(printf %02x $((lang >> 8)))" > "$workdir/DspLanguage.ini"
  cd "$workdir"
  # Wine's server and services outlive the program: they must not hold the port's lock.
  "$KESTRA_WINE" "$exe" {lock_fd}>&-
else
  # Headless: on an X screen of its own, let the program come up and read the
  # processor back (the emulator's log shows when), take the picture, then
  # close the window as a user would.
  KESTRA_SHOT_PROCESSOR_LOG=$emulator_log bash scripts/screenshot.sh "$exe" "$root/build/screenshot.png" "$lang" {lock_fd}>&-
fi
