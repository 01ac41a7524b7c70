#!/usr/bin/env bash
# Builds everything and runs every test: the native core under ASan/UBSan, the
# Windows x86_64 build under wine64, the i686 release build (compiled and
# linked only: 32-bit Wine cannot run here) and the fuzz targets for a bounded
# time. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# One fuzzing budget for all targets together, shared out evenly, so adding a
# target does not lengthen the run.
FUZZ_SECONDS=${KESTRA_FUZZ_SECONDS:-240}

bash scripts/setup.sh

step() { printf '\n==== %s (%s)\n' "$1" "$(date +%T)"; }
start=$(date +%s)

step "native build + tests (ASan, UBSan)"
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native --timeout 600

step "Windows x86_64 build + tests under wine64"
. scripts/wine-env.sh
# This run's own X screen and Wine prefix (a copy of the prepared one, so a
# wineserver of its own): two runs on one machine never draw on each other's
# screen or see each other's programs. Both go when the run ends, however it
# ends. The largest dialog (the mix levels, 16 outputs at 192 dpi) is
# 3265 x 1553.
kestra_trap_private_session
kestra_begin_private_session "${KESTRA_XVFB_SCREEN:-3300x1700x24}"
echo "X screen $DISPLAY (Xvfb $KESTRA_XVFB_PID), Wine prefix $WINEPREFIX"
# A persistent wineserver saves seconds per test program.
kestra_start_wineserver
# The Windows build's link is also tested against the native emulator of the
# build above, over loopback.
cmake --preset mingw-x64 -DKESTRA_NATIVE_EMULATOR="$root/build/native/tools/kestra_emulator" >/dev/null
kestra_run cmake --build --preset mingw-x64
kestra_run ctest --preset mingw-x64 --timeout 600
kestra_end_private_session

step "Windows i686 release build (compile and link)"
cmake --preset mingw-i686 >/dev/null
# The release is the program; its test programs are the x64 ones above, which
# are the only ones Wine can run here.
cmake --build --preset mingw-i686 --target Kestra

if [ -d fuzz ] && ls fuzz/*.cpp >/dev/null 2>&1; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz
  targets=()
  for target in build/fuzz/fuzz/fuzz_*; do [ -x "$target" ] && targets+=("$target"); done
  each=$(( FUZZ_SECONDS / (${#targets[@]} > 0 ? ${#targets[@]} : 1) ))
  [ "$each" -ge 1 ] || each=1
  step "fuzz targets, ${FUZZ_SECONDS}s in all, ${each}s each"
  for target in "${targets[@]}"; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus=$(mktemp -d)
    seeds="$root/fuzz/corpus/${name#fuzz_}"
    [ -d "$seeds" ] && cp "$seeds"/* "$corpus"/ 2>/dev/null || true
    echo "-- $name"
    "$target" -max_total_time="$each" -print_final_stats=0 "$corpus" 2>&1 | tail -n 3
    rm -rf "$corpus"
  done
fi

step "all tests passed in $(( $(date +%s) - start )) s"
