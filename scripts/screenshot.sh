#!/usr/bin/env bash
# Runs the program under wine64 on an X screen and in a Wine prefix of its
# own, photographs its main window and closes it the way a user would
# (WM_CLOSE). Only the X server and the wineserver started here are stopped
# afterwards. (A Wine prefix shared with programs on another X screen would
# share its wineserver too, and with it the screen size the first of them
# found: each would see the other's screen.) Fails with a message, and leaves
# no picture behind, when no screenshot could be made.
# Usage: screenshot.sh Kestra.exe out.png [language id, 2052 by default]
# KESTRA_SHOT_DELAY: seconds between the window showing and the picture.
set -euo pipefail
exe=$(realpath "$1")
out=$(realpath -m "$2")
lang=${3:-2052}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"

# An old picture must never pass for this run's.
rm -f "$out"
mkdir -p "$(dirname "$out")"

work=$(mktemp -d)
app=""
cleanup() {
  if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then
    timeout 60 "$KESTRA_WINE" taskkill /im Kestra.exe >/dev/null 2>&1 || true
    kill "$app" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
  fi
  rm -rf "$work"
}
kestra_trap_private_session cleanup
kestra_begin_private_session || { echo "screenshot: no X screen or Wine prefix of our own, no screenshot" >&2; exit 1; }

# The program reads its interface language from DspLanguage.ini in its
# working folder (the id, little-endian).
printf "\\x$(printf %02x $((lang & 255)))\\x$(printf %02x $((lang >> 8)))" > "$work/DspLanguage.ini"
cd "$work"
"$KESTRA_WINE" "$exe" >/dev/null 2>&1 &
app=$!

window=""
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --class "kestra.exe" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "screenshot: the main window never showed on $DISPLAY; no screenshot" >&2
  exit 1
fi
# The machine-model chooser comes first; a processor that identifies itself
# closes it, otherwise its selection is accepted with a real click on its
# Enter button (where it stands at 96 dpi).
width_of() { xdotool getwindowgeometry --shell "$1" 2>/dev/null | awk -F= '/WIDTH/{print $2}'; }
width=0
for tick in $(seq 300); do
  window=$(xdotool search --onlyvisible --class "kestra.exe" 2>/dev/null | head -n 1 || true)
  # A window that went between the search and the question has no width.
  width=$( [ -n "$window" ] && width_of "$window" || true)
  [ "${width:-0}" -ge 700 ] && break
  if [ $((tick % 20)) = 0 ] && [ -n "$window" ]; then
    xdotool mousemove --window "$window" 480 237 click 1 || true
  fi
  sleep 0.1
done
if [ "${width:-0}" -lt 700 ]; then
  echo "screenshot: the main window did not come up past the model chooser in 30 s; no screenshot" >&2
  exit 1
fi
sleep "${KESTRA_SHOT_DELAY:-1.5}"  # let the first paints (and the read-back) land
geometry=$(xdotool getwindowgeometry --shell "$window" |
           awk -F= '/WIDTH/{w=$2}/HEIGHT/{h=$2}/^X/{x=$2}/^Y/{y=$2}END{printf "%dx%d+%d+%d", w, h, x, y}')
if ! import -window root -crop "$geometry" "$out" || [ ! -s "$out" ]; then
  rm -f "$out"
  echo "screenshot: the picture of the main window could not be taken; no screenshot" >&2
  exit 1
fi
# taskkill without /f asks the window to close with WM_CLOSE.
timeout 60 "$KESTRA_WINE" taskkill /im Kestra.exe >/dev/null 2>&1 || true
# Closing ends the link threads, which takes its time on a busy machine.
for _ in $(seq 300); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then
  echo "screenshot: saved $out, but the program did not close within 30 s of WM_CLOSE" >&2
  exit 1
fi
status=0
wait "$app" || status=$?
app=""
echo "screenshot: saved $out"
exit "$status"
