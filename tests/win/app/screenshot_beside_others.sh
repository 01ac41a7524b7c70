#!/usr/bin/env bash
# The screenshot command on a machine where another X server runs and a dead
# one left its socket behind, with last run's picture still in place: it must
# make a fresh picture on a screen of its own (or fail saying why, with no
# picture), and leave the other server running.
# Usage: screenshot_beside_others.sh Kestra.exe out.png
set -euo pipefail
exe=$1
out=$(realpath -m "$2")
root=$(cd "$(dirname "$0")/../../.." && pwd)
. "$root/scripts/wine-env.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

# Someone else's server, on the lowest free number.
kestra_start_private_xvfb || fail "no Xvfb for the other server"
other=$KESTRA_XVFB_PID
other_display=$DISPLAY
KESTRA_XVFB_PID=""

# A dead server's socket on the next free number, where a new server looks first.
stale=""
for n in $(seq 0 200); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then stale=$n; break; fi
done
[ -n "$stale" ] || fail "no free display number"
python3 -c "import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])" "/tmp/.X11-unix/X$stale"
stale_inode=$(stat -c %i "/tmp/.X11-unix/X$stale")
# Another run's X server may have taken the number meanwhile (a server takes
# a number with no lock file and replaces its socket): only the very socket
# made here goes, and only while no server holds the number. A server that is
# merely slow to answer on a busy machine must keep its socket.
cleanup() {
  kill "$other" 2>/dev/null || true
  wait "$other" 2>/dev/null || true
  local sock="/tmp/.X11-unix/X$stale"
  if [ -S "$sock" ] && [ ! -e "/tmp/.X$stale-lock" ] && [ "$(stat -c %i "$sock" 2>/dev/null)" = "$stale_inode" ]; then
    rm -f "$sock"
  fi
  true
}
trap cleanup EXIT

mkdir -p "$(dirname "$out")"
echo "last run's picture" > "$out"
touch -d '1 hour ago' "$out"
before=$(date +%s)

rc=0
DISPLAY=":$stale" bash "$root/scripts/screenshot.sh" "$exe" "$out" || rc=$?

kill -0 "$other" 2>/dev/null && kestra_display_answers "$other_display" || fail "the other X server was stopped"
if [ "$rc" = 0 ]; then
  [ -s "$out" ] || fail "success reported without a picture"
  [ "$(head -c 4 "$out" | od -An -c | tr -d ' ')" = "211PNG" ] || fail "the picture is not a PNG"
  [ "$(stat -c %Y "$out")" -ge "$before" ] || fail "the picture is last run's"
  echo "fresh screenshot, other server still running"
else
  [ ! -e "$out" ] || fail "a failed run left a picture behind"
  echo "no screenshot (exit $rc), reported; other server still running"
fi
