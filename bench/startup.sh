#!/usr/bin/env bash
# Start-up time of the program under wine64: from launching Kestra.exe to its
# main window being visible, over several runs (the first one also pays for
# starting the wineserver when none runs).
# Usage: bench/startup.sh [Kestra.exe] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
exe=$(realpath "${1:-build/mingw-x64/app/Kestra.exe}")
runs=${2:-5}
. scripts/wine-env.sh
kestra_prepare_prefix
kestra_ensure_display

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '\x09\x04' > "$work/DspLanguage.ini"
cd "$work"

times=()
for run in $(seq "$runs"); do
  start=$(date +%s%N)
  "$KESTRA_WINE" "$exe" >/dev/null 2>&1 &
  app=$!
  shown=""
  for _ in $(seq 3000); do
    if xdotool search --onlyvisible --class "kestra.exe" >/dev/null 2>&1; then shown=$(date +%s%N); break; fi
    sleep 0.01
  done
  "$KESTRA_WINE" taskkill /im Kestra.exe >/dev/null 2>&1 || true
  wait "$app" || true
  if [ -z "$shown" ]; then echo "run $run: the window never showed"; continue; fi
  ms=$(( (shown - start) / 1000000 ))
  times+=("$ms")
  echo "run $run: main window visible after $ms ms"
done
if [ ${#times[@]} -gt 0 ]; then
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  echo "startup (launch to visible main window, median of ${#times[@]}): $median ms"
fi
