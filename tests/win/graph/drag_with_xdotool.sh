#!/usr/bin/env bash
# End to end with a real pointer: the program (Kestra.exe under wine64, on an
# X screen and in a Wine prefix of its own) against the emulated processor on
# 127.0.0.1 at the program's port, CH1 and CH3 in one link group. xdotool moves the X pointer:
#  - onto band 18's peak on the graph, presses, drags it 5 dB up, carries it
#    out of the window and releases it there; the pointer then comes back over
#    the plot with the button up. The low-level hook must have ended the drag:
#    the processor receives +5 dB (raw 100) for CH1 and CH3 and nothing more.
#  - clicks CH3's curve button: the processor receives the overlay mask 0x0004
#    in EqUser2 bytes 338-339.
# What the processor received is read from the emulator's frame log.
# Every wait is bounded and says what it waited for (scripts/wine-env.sh);
# the emulator serves the port whose lock the caller holds
# (KESTRA_LOCKED_PORT, scripts/with-port-lock.sh).
# Usage: drag_with_xdotool.sh Kestra.exe kestra_emulator work-folder
set -uo pipefail
exe=$(realpath "$1")
emulator=$(realpath "$2")
work=$(realpath -m "$3")/drag_with_xdotool
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$root/scripts/wine-env.sh"

fail() { echo "FAIL: $*" >&2; [ -f "$log" ] && { echo "--- emulator log, last lines:" >&2; tail -n 40 "$log" >&2; }; exit 1; }

rm -rf "$work"
mkdir -p "$work"
log=$work/emulator.log

KESTRA_EMULATOR_PID="" app=""
cleanup() {
  kestra_stop_process "$app" "the program"
  kestra_stop_process "$KESTRA_EMULATOR_PID" "the emulator"
}
# An X screen and a Wine prefix of our own: a prefix shared with programs on
# another screen would share their wineserver and the screen size it found.
kestra_trap_private_session cleanup
kestra_begin_private_session || fail "no X screen or Wine prefix of our own"

# The program's port is a build setting (6000), held for this run.
port=${KESTRA_LOCKED_PORT:-}
[ -n "$port" ] || fail "no lock on the program's port (run this under scripts/with-port-lock.sh)"
: > "$log"
kestra_start_emulator "$emulator" "$port" "$work/emulator.out" --device 16ch --link-group 5 --pace-ms 1 --log "$log" ||
  fail "the emulator did not listen on 127.0.0.1:$port within 20 s: $(cat "$work/emulator.out")"

# English texts; the program reads its language from its working folder.
printf '\x09\x04' > "$work/DspLanguage.ini"
(cd "$work" && exec "$KESTRA_WINE" "$exe" >"$work/kestra.out" 2>&1) &
app=$!

# Each xdotool call is bounded; a window may go between the search and the
# question about its size.
# The main window, once the processor has identified itself (the model
# chooser closes then) and its three blocks are read back.
window=""
main_window_read_back() {
  local id width
  kill -0 "$app" 2>/dev/null || fail "the program ended: $(cat "$work/kestra.out")"
  window=""
  for id in $(kestra_bounded 10 "xdotool to find the program's windows" xdotool search --onlyvisible --class "kestra.exe"); do
    width=$(kestra_bounded 10 "xdotool to tell a window's size" xdotool getwindowgeometry --shell "$id" | sed -n 's/^WIDTH=//p')
    [ "${width:-0}" -ge 700 ] && { window=$id; break; }
  done
  [ -n "$window" ] && grep -q 'EqUser3 chunk' "$log"
}
kestra_wait_until 60 "the main window, with the processor read back (EqUser3)" main_window_read_back ||
  fail "the main window never showed with the processor read back (window: ${window:-none})"
eval "$(kestra_bounded 10 "xdotool to tell the main window's place" xdotool getwindowgeometry --shell "$window")"  # X Y WIDTH HEIGHT
win_x=$X win_y=$Y
# A picture of the main window's place on the screen, to the file $1.
shoot() { kestra_bounded 30 "import to take a picture of the main window" import -window root -crop "${WIDTH}x${HEIGHT}+${win_x}+${win_y}" "$@"; }

# The progress dialog goes and the first paints land when the machine lets
# them: look again until the graph and its curve buttons are on the screen.
found=""
graph_shown() {
  found=""
  shoot -depth 8 "$work/before.ppm" || return 1
  found=$(kestra_bounded 30 "find_graph.py to read the picture" python3 "$here/find_graph.py" "$work/before.ppm") || { found=""; return 1; }
  eval "$found"
  [ "${#button_y[@]}" -ge 15 ] || { found=""; return 1; }
}
kestra_wait_until -i 0.5 30 "the graph and its curve buttons on the screen" graph_shown
kestra_bounded -q 30 "convert to save the picture as PNG" convert "$work/before.ppm" "$work/before.png" || true
[ -n "$found" ] || fail "the graph and its 16 curve buttons were not found in the window"

# Band 18 stands at 1000 Hz, 0 dB after the read-back of a factory processor.
peak_x=$((win_x + plot_left + $(python3 -c "import math; print(int(math.log10(1000 / 20) * ($plot_right - $plot_left) / 3))")))
peak_y=$((win_y + zero_db_y))
outside_x=$((win_x + WIDTH + 150))

# The pointer's steps, each call bounded.
pointer() { kestra_bounded 10 "xdotool to $1" xdotool "${@:2}" || fail "xdotool could not $1"; }
pointer "move onto the peak" mousemove "$peak_x" "$peak_y"; sleep 0.3
pointer "hover the peak" mousemove "$peak_x" "$((peak_y + 1))" mousemove "$peak_x" "$peak_y"; sleep 0.3
# Pauses long enough for the program to have taken each step (the hook is
# installed by the press) before the pointer moves on, on a busy machine too.
pointer "press on the peak" mousedown 1; sleep 0.6
pointer "drag 5 dB up" mousemove "$peak_x" "$((peak_y - px5db))"; sleep 0.4
pointer "drag out of the window" mousemove "$outside_x" "$((peak_y - px5db))"; sleep 0.4
pointer "release outside the window" mouseup 1; sleep 0.4
# Back over the plot, higher, with the button up: a drag that went on would
# take this as +10 dB.
pointer "come back over the plot" mousemove "$peak_x" "$((peak_y - 2 * px5db))"; sleep 0.2
pointer "move over the plot" mousemove "$((peak_x + 2))" "$((peak_y - 2 * px5db))"; sleep 1.5

logged() { grep -q -- "$1" "$log"; }
gain_reached() { logged '-- CH1 band 18 gain 100$' && logged '-- CH3 band 18 gain 100$'; }
kestra_wait_until 10 "+5 dB on CH1 and CH3 in the processor's log" gain_reached || true
shoot "$work/after_drag.png" || true
grep -q -- '-- CH1 band 18 gain 100$' "$log" || fail "CH1's band 18 never reached the processor at +5 dB"
grep -q -- '-- CH3 band 18 gain 100$' "$log" || fail "CH3, linked with CH1, never received band 18 at +5 dB"
last_ch1=$(grep -- '-- CH1 band 18 gain' "$log" | tail -n 1)
[ "$last_ch1" = "-- CH1 band 18 gain 100" ] || fail "the drag went on after the release outside the window: $last_ch1"
grep -q -- '-- CH2 band 18 gain' "$log" && fail "CH2, not linked, received band 18"

pointer "click CH3's curve button" mousemove "$((win_x + button_x))" "$((win_y + button_y[2]))" click 1
kestra_wait_until 10 "the overlay mask 0x0004 in the processor's log" logged '-- overlay mask 0x0004$' || true
shoot "$work/after_click.png" || true
grep -q -- '-- overlay mask 0x0004$' "$log" || fail "CH3's curve button never reached EqUser2 bytes 338-339"

# Closed as a user would, with Alt+F4.
kestra_bounded 10 "xdotool to press Alt+F4 on the main window" xdotool windowfocus --sync "$window" key alt+F4 2>/dev/null || true
# Closing ends the link threads, which takes its time on a busy machine.
kestra_wait_until 30 "the program to close after Alt+F4" kestra_process_gone "$app" || fail "the program did not close"
wait "$app" 2>/dev/null
app=""
grep -q 'wine: Unhandled' "$work/kestra.out" && fail "the program crashed: $(cat "$work/kestra.out")"
echo "the dragged gain reached CH1 and CH3, the drag ended outside the window, the curve button reached EqUser2"
