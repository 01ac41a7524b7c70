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

emu_pid="" app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
  [ -n "$emu_pid" ] && kill "$emu_pid" 2>/dev/null && wait "$emu_pid" 2>/dev/null
  true
}
# An X screen and a Wine prefix of our own: a prefix shared with programs on
# another screen would share their wineserver and the screen size it found.
kestra_trap_private_session cleanup
kestra_begin_private_session || fail "no X screen or Wine prefix of our own"

# The program's port is a build setting (6000): wait while someone else's
# emulator holds it.
for _ in $(seq 120); do
  : > "$log"
  "$emulator" --port 6000 --device 16ch --link-group 5 --pace-ms 1 --log "$log" >"$work/emulator.out" 2>&1 </dev/null &
  emu_pid=$!
  for _ in $(seq 40); do
    grep -q 'listening on' "$work/emulator.out" && break
    kill -0 "$emu_pid" 2>/dev/null || break
    sleep 0.05
  done
  grep -q 'listening on' "$work/emulator.out" && break
  wait "$emu_pid" 2>/dev/null
  emu_pid=""
  sleep 0.5
done
[ -n "$emu_pid" ] || fail "the emulator could not listen on 127.0.0.1:6000: $(cat "$work/emulator.out")"

# English texts; the program reads its language from its working folder.
printf '\x09\x04' > "$work/DspLanguage.ini"
(cd "$work" && exec "$KESTRA_WINE" "$exe" >"$work/kestra.out" 2>&1) &
app=$!

# The main window, once the processor has identified itself (the model
# chooser closes then) and its three blocks are read back.
window=""
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --class "kestra.exe" 2>/dev/null | while read -r id; do
    [ "$(xdotool getwindowgeometry --shell "$id" | sed -n 's/^WIDTH=//p')" -ge 700 ] && echo "$id"; done | head -n 1)
  [ -n "$window" ] && grep -q 'EqUser3 chunk' "$log" && break
  kill -0 "$app" 2>/dev/null || fail "the program ended: $(cat "$work/kestra.out")"
  sleep 0.1
done
[ -n "$window" ] || fail "the main window never showed"
grep -q 'EqUser3 chunk' "$log" || fail "the processor was never read back"
eval "$(xdotool getwindowgeometry --shell "$window")"  # X Y WIDTH HEIGHT
win_x=$X win_y=$Y

# The progress dialog goes and the first paints land when the machine lets
# them: look again until the graph and its curve buttons are on the screen.
found=""
for _ in $(seq 40); do
  sleep 0.5
  import -window root -crop "${WIDTH}x${HEIGHT}+${win_x}+${win_y}" -depth 8 "$work/before.ppm" || continue
  found=$(python3 "$here/find_graph.py" "$work/before.ppm") || { found=""; continue; }
  eval "$found"
  [ "${#button_y[@]}" -ge 15 ] && break
  found=""
done
convert "$work/before.ppm" "$work/before.png" 2>/dev/null
[ -n "$found" ] || fail "the graph and its 16 curve buttons were not found in the window"

# Band 18 stands at 1000 Hz, 0 dB after the read-back of a factory processor.
peak_x=$((win_x + plot_left + $(python3 -c "import math; print(int(math.log10(1000 / 20) * ($plot_right - $plot_left) / 3))")))
peak_y=$((win_y + zero_db_y))
outside_x=$((win_x + WIDTH + 150))

xdotool mousemove "$peak_x" "$peak_y"; sleep 0.3
xdotool mousemove "$peak_x" "$((peak_y + 1))" mousemove "$peak_x" "$peak_y"; sleep 0.3  # hovered
# Pauses long enough for the program to have taken each step (the hook is
# installed by the press) before the pointer moves on, on a busy machine too.
xdotool mousedown 1; sleep 0.6
xdotool mousemove "$peak_x" "$((peak_y - px5db))"; sleep 0.4
xdotool mousemove "$outside_x" "$((peak_y - px5db))"; sleep 0.4
xdotool mouseup 1; sleep 0.4
# Back over the plot, higher, with the button up: a drag that went on would
# take this as +10 dB.
xdotool mousemove "$peak_x" "$((peak_y - 2 * px5db))"; sleep 0.2
xdotool mousemove "$((peak_x + 2))" "$((peak_y - 2 * px5db))"; sleep 1.5

for _ in $(seq 50); do
  grep -q -- '-- CH1 band 18 gain 100$' "$log" && grep -q -- '-- CH3 band 18 gain 100$' "$log" && break
  sleep 0.1
done
import -window root -crop "${WIDTH}x${HEIGHT}+${win_x}+${win_y}" "$work/after_drag.png"
grep -q -- '-- CH1 band 18 gain 100$' "$log" || fail "CH1's band 18 never reached the processor at +5 dB"
grep -q -- '-- CH3 band 18 gain 100$' "$log" || fail "CH3, linked with CH1, never received band 18 at +5 dB"
last_ch1=$(grep -- '-- CH1 band 18 gain' "$log" | tail -n 1)
[ "$last_ch1" = "-- CH1 band 18 gain 100" ] || fail "the drag went on after the release outside the window: $last_ch1"
grep -q -- '-- CH2 band 18 gain' "$log" && fail "CH2, not linked, received band 18"

xdotool mousemove "$((win_x + button_x))" "$((win_y + button_y[2]))" click 1
for _ in $(seq 50); do
  grep -q -- '-- overlay mask 0x0004$' "$log" && break
  sleep 0.1
done
import -window root -crop "${WIDTH}x${HEIGHT}+${win_x}+${win_y}" "$work/after_click.png"
grep -q -- '-- overlay mask 0x0004$' "$log" || fail "CH3's curve button never reached EqUser2 bytes 338-339"

# Closed as a user would, with Alt+F4.
xdotool windowfocus --sync "$window" key alt+F4 2>/dev/null || true
# Closing ends the link threads, which takes its time on a busy machine.
for _ in $(seq 300); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then fail "the program did not close"; fi
wait "$app" 2>/dev/null
app=""
grep -q 'wine: Unhandled' "$work/kestra.out" && fail "the program crashed: $(cat "$work/kestra.out")"
echo "the dragged gain reached CH1 and CH3, the drag ended outside the window, the curve button reached EqUser2"
