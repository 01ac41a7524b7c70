#!/usr/bin/env bash
# Runs the program under wine64 on an X screen and in a Wine prefix of its
# own, photographs its main window and closes it the way a user would
# (WM_CLOSE). Only the X server and the wineserver started here are stopped
# afterwards. (A Wine prefix shared with programs on another X screen would
# share its wineserver too, and with it the screen size the first of them
# found: each would see the other's screen.) Fails with a message, and leaves
# no picture behind, when no screenshot could be made.
# Usage: screenshot.sh Kestra.exe out.png [language id, 2052 by default]
# The picture waits (at most KESTRA_SHOT_WAIT seconds, 60 by default) until
# no dialog is over the window and, with a processor to meet, until the
# program is connected to it and its read-back answered and over.
# KESTRA_SHOT_PROCESSOR_LOG: the log of an emulator that already serves the
# program's port (the run command's); KESTRA_SHOT_EMULATOR: an emulator to
# serve it here, for as long as the program runs, on the port whose lock the
# caller holds (KESTRA_LOCKED_PORT, scripts/with-port-lock.sh).
# Every wait is bounded and says what it waited for; within a ctest entry
# they all end before the entry's limit (wine-env.sh).
set -euo pipefail
exe=$(realpath "$1")
out=$(realpath -m "$2")
lang=${3:-2052}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"

# An old picture must never pass for this run's.
rm -f "$out"
mkdir -p "$(dirname "$out")"

kestra_temp_dir
work=$(mktemp -d "$KESTRA_TMP/screenshot.XXXXXX")
app=""
KESTRA_EMULATOR_PID=""
cleanup() {
  kestra_stop_process "$KESTRA_EMULATOR_PID" "the emulator"
  if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then
    timeout 30 "$KESTRA_WINE" taskkill /im Kestra.exe >/dev/null 2>&1 || true
    kestra_stop_process "$app" "the program"
  fi
  rm -rf "$work"
}
kestra_trap_private_session cleanup
kestra_begin_private_session || { echo "screenshot: no X screen or Wine prefix of our own, no screenshot" >&2; exit 1; }

processor_log=${KESTRA_SHOT_PROCESSOR_LOG:-}
if [ -n "${KESTRA_SHOT_EMULATOR:-}" ]; then
  port=${KESTRA_LOCKED_PORT:-}
  [ -n "$port" ] || { echo "screenshot: KESTRA_SHOT_EMULATOR without the port's lock (scripts/with-port-lock.sh)" >&2; exit 1; }
  processor_log=$work/emulator.log
  kestra_start_emulator "$KESTRA_SHOT_EMULATOR" "$port" "$processor_log" || {
    echo "screenshot: the emulator did not listen on port $port:" >&2
    cat "$processor_log" >&2
    exit 1
  }
fi
# What the window shows, read from outside (the helper beside the program).
state_helper=$(dirname "$exe")/../tools/kestra_window_state.exe
[ -f "$state_helper" ] || { echo "screenshot: no $state_helper (build its target kestra_window_state)" >&2; exit 1; }
window_state() { timeout 30 "$KESTRA_WINE" "$state_helper" 2>&1 </dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }

# The program reads its interface language from DspLanguage.ini in its
# working folder (the id, little-endian).
printf "\\x$(printf %02x $((lang & 255)))\\x$(printf %02x $((lang >> 8)))" > "$work/DspLanguage.ini"
cd "$work"
"$KESTRA_WINE" "$exe" >/dev/null 2>&1 &
app=$!

# Each xdotool call is bounded, and so is each wait as a whole: a search that
# hangs costs its 10 s once, not once a tick.
find_window() { timeout 10 xdotool search --onlyvisible --class "kestra.exe" 2>/dev/null | head -n 1 || true; }
window=""
# Done when it shows, or when the program ended (then without a window).
window_shown() { window=$(find_window); [ -n "$window" ] || kestra_process_gone "$app"; }
kestra_wait_until 30 "the main window to show on $DISPLAY" window_shown || true
if [ -z "$window" ]; then
  echo "screenshot: the main window did not show on $DISPLAY; no screenshot" >&2
  exit 1
fi
# The machine-model chooser comes first; a processor that identifies itself
# closes it, otherwise its selection is accepted with a real click on its
# Enter button (where it stands at 96 dpi).
width_of() { timeout 10 xdotool getwindowgeometry --shell "$1" 2>/dev/null | awk -F= '/WIDTH/{print $2}'; }
width=0
tick=0
past_chooser() {
  window=$(find_window)
  # A window that went between the search and the question has no width.
  width=$( [ -n "$window" ] && width_of "$window" || true)
  [ "${width:-0}" -ge 700 ] && return 0
  if [ $((tick % 20)) = 0 ] && [ -n "$window" ]; then
    kestra_bounded 10 "xdotool to click the chooser's Enter" xdotool mousemove --window "$window" 480 237 click 1 || true
  fi
  tick=$((tick + 1))
  return 1
}
if ! kestra_wait_until 30 "the main window to come up past the model chooser" past_chooser; then
  echo "screenshot: the main window did not come up past the model chooser; no screenshot" >&2
  exit 1
fi
# The picture shows the state the window settled in, not whatever a fixed
# delay caught: no dialog over it (the read-back's progress dialog is modal)
# twice in a row and, with a processor, the program connected to it (its log
# says so, with no end of that connection after) and the read-back's last
# block (EqUser3) answered. The connection text is no sign of the TCP link:
# it names the USB link's state, and a TCP link shows in the indicators.
read_back_answered() {
  [ -z "$processor_log" ] && return 0
  [ "$(grep -E '^-- (program connected|connection ended)' "$processor_log" | tail -n 1)" = "-- program connected" ] &&
    grep -q "^tx .*EqUser3 chunk" "$processor_log"
}
wait_s=${KESTRA_SHOT_WAIT:-60}
waited_for="no dialog over the main window"
[ -z "$processor_log" ] ||
  waited_for="the program connected to the processor, its read-back (EqUser3) answered and no dialog over the main window"
settled=0
state=""
deadline=$(( $(date +%s) + wait_s ))
while [ "$(date +%s)" -lt "$deadline" ]; do
  rc=0
  state=$(window_state) || rc=$?
  if [ "$rc" = 0 ] && read_back_answered; then
    settled=$((settled + 1))
    [ "$settled" -ge 2 ] && break
  else
    settled=0
  fi
  kill -0 "$app" 2>/dev/null || break
  sleep 0.5
done
if [ "$settled" -lt 2 ]; then
  echo "screenshot: waited $wait_s s for $waited_for; the window shows: ${state:-nothing}" >&2
  read_back_answered || echo "screenshot: the processor's log ($processor_log) shows no read-back answered on a live connection" >&2
  exit 1
fi
echo "screenshot: ${processor_log:+connected, read back, }settled: $state"
geometry=$(kestra_bounded 10 "xdotool to tell the main window's place" xdotool getwindowgeometry --shell "$window" |
           awk -F= '/WIDTH/{w=$2}/HEIGHT/{h=$2}/^X/{x=$2}/^Y/{y=$2}END{printf "%dx%d+%d+%d", w, h, x, y}')
if ! kestra_bounded 30 "import to take the picture of the main window" import -window root -crop "$geometry" "$out" || [ ! -s "$out" ]; then
  rm -f "$out"
  echo "screenshot: the picture of the main window could not be taken; no screenshot" >&2
  exit 1
fi
# taskkill without /f asks the window to close with WM_CLOSE.
kestra_bounded -q 30 "taskkill to ask the program to close" "$KESTRA_WINE" taskkill /im Kestra.exe || true
# Closing ends the link threads, which takes its time on a busy machine.
if ! kestra_wait_until 30 "the program to close after WM_CLOSE" kestra_process_gone "$app"; then
  echo "screenshot: saved $out, but the program did not close" >&2
  exit 1
fi
status=0
wait "$app" || status=$?
app=""
echo "screenshot: saved $out"
exit "$status"
