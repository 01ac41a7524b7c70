#!/usr/bin/env bash
# Starts the program under wine64 with Chinese as its interface language,
# photographs its main window and closes it with WM_CLOSE.
# Usage: screenshot.sh Kestra.exe out.png
set -euo pipefail
exe=$(realpath "$1")
out=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../../scripts/wine-env.sh"
kestra_prepare_prefix
kestra_ensure_display

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '\x04\x08' > "$work/DspLanguage.ini"  # 2052, little-endian
cd "$work"
"$KESTRA_WINE" "$exe" >/dev/null 2>&1 &
app=$!

window=""
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --class "kestra.exe" 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "screenshot: the main window never showed" >&2
  kill "$app" 2>/dev/null || true
  exit 1
fi
sleep 1.5  # let the first paints land
import -window root -crop "$(xdotool getwindowgeometry --shell "$window" | awk -F= '/WIDTH/{w=$2}/HEIGHT/{h=$2}/^X/{x=$2}/^Y/{y=$2}END{printf "%dx%d+%d+%d", w, h, x, y}')" "$out"
"$KESTRA_WINE" taskkill /im Kestra.exe >/dev/null 2>&1 || true
status=0
wait "$app" || status=$?
echo "screenshot: saved $out"
exit "$status"
