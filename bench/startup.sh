#!/usr/bin/env bash
# Start-up times of the program under wine64, over several runs, each beside a
# trivial Win32 window program started the same way (the floor that Wine sets):
#   1. launch to the first window shown, the machine-model chooser, with no
#      processor on the link;
#   2. launch to the main window shown laid out for an identified processor,
#      with the emulator serving 127.0.0.1:6000 (the chooser closes by itself
#      once the processor has identified itself).
# The first run also pays for starting the wineserver when none runs.
# It holds the lock on the program's port (6000) throughout, as the tests
# that serve it do: the chooser must meet no processor there. Every wait is
# bounded and says what it waited for (scripts/wine-env.sh).
# Usage: bench/startup.sh [Kestra.exe] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
exe=$(realpath "${1:-build/mingw-x64/app/Kestra.exe}")
runs=${2:-5}
trivial=$(realpath "$(dirname "$exe")/../bench/win/kestra_trivial_window.exe")
emulator=$root/build/native/tools/kestra_emulator
. scripts/wine-env.sh
work=$(mktemp -d)
KESTRA_EMULATOR_PID=""
cleanup() {
  kestra_stop_process "$KESTRA_EMULATOR_PID" "the emulator"
  rm -rf "$work"
}
# On the display someone gave, with their prefix; with none that answers, on
# a screen and a prefix of our own (its first run pays for a new wineserver),
# both gone again at the end.
kestra_screen_and_prefix cleanup || exit 1
kestra_take_port_lock 6000 "startup" || exit 1
printf '\x09\x04' > "$work/DspLanguage.ini"
cd "$work"

# Any visible window of the program's class; each xdotool call is bounded.
any_window() { kestra_bounded -q 10 "xdotool to find a window of $1" xdotool search --onlyvisible --class "$1"; }
# The main window: the chooser and the progress dialog are far narrower.
main_window() {
  local w width
  for w in $(kestra_bounded 10 "xdotool to find the windows of $1" xdotool search --onlyvisible --class "$1"); do
    # A window may go between the search and this question.
    width=$(kestra_bounded 10 "xdotool to tell a window's size" xdotool getwindowgeometry --shell "$w" 2>/dev/null | sed -n 's/^WIDTH=//p')
    [ "${width:-0}" -gt 1000 ] && return 0
  done
  return 1
}

# time_to EXE CLASS TEST: ms from launching EXE to TEST CLASS succeeding
# (within 30 s), or empty. Wine's server and services, which outlive the
# program, must not hold the port's lock.
time_to() {
  local exe=$1 class=$2 test=$3 start shown="" app
  start=$(date +%s%N)
  "$KESTRA_WINE" "$exe" >/dev/null 2>&1 {KESTRA_PORT_LOCK_FD}>&- &
  app=$!
  if kestra_wait_until -i 0.01 30 "$(basename "$exe") to show its window ($test)" "$test" "$class"; then
    shown=$(date +%s%N)
  fi
  # taskkill without /f asks the window to close with WM_CLOSE.
  kestra_bounded -q 30 "taskkill to ask $(basename "$exe") to close" \
    "$KESTRA_WINE" taskkill /im "$(basename "$exe")" {KESTRA_PORT_LOCK_FD}>&- || true
  kestra_wait_until 30 "$(basename "$exe") to close" kestra_process_gone "$app" || true
  kestra_stop_process "$app" "$(basename "$exe")"
  [ -n "$shown" ] && echo $(( (shown - start) / 1000000 ))
  return 0
}

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# measure NAME EXE CLASS TEST: runs, prints each and the median.
measure() {
  local name=$1 times=() ms
  for run in $(seq "$runs"); do
    ms=$(time_to "$2" "$3" "$4")
    if [ -z "$ms" ]; then echo "  $name, run $run: never shown"; continue; fi
    times+=("$ms")
    echo "  $name, run $run: $ms ms"
  done
  if [ ${#times[@]} -gt 0 ]; then
    echo "$(median "${times[@]}")" > "$work/$name.median"
  fi
}

figure() { [ -f "$work/$1.median" ] && cat "$work/$1.median" || echo "-"; }

if ss -ltn 2>/dev/null | grep -q '127.0.0.1:6000 \|\*:6000 \|0.0.0.0:6000 '; then
  echo "note: something already listens on port 6000; the chooser may close early" >&2
fi
echo "first window shown (no processor)"
measure chooser "$exe" kestra.exe any_window
measure trivial "$trivial" kestra_trivial_window.exe any_window

echo "main window laid out for an identified processor (emulator on 127.0.0.1:6000)"
if kestra_start_emulator "$emulator" 6000 "$work/emulator.out" --log "$work/emulator.log" {KESTRA_PORT_LOCK_FD}>&-; then
  measure identified "$exe" kestra.exe main_window
  measure trivial2 "$trivial" kestra_trivial_window.exe any_window
else
  echo "  the emulator did not start (is port 6000 taken?): $(cat "$work/emulator.out")"
fi

echo "startup, median of $runs runs, beside a trivial Win32 window started the same way:"
echo "  first window (the model chooser) shown:          $(figure chooser) ms (trivial window: $(figure trivial) ms)"
echo "  main window laid out for an identified processor: $(figure identified) ms (trivial window: $(figure trivial2) ms)"
