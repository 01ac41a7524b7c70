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
# The Wine environment, the time limits of a test entry (KESTRA_ENTRY_LIMIT)
# and this run's temporary folder, which the next run removes when this one
# was killed before it could.
. scripts/wine-env.sh
kestra_temp_dir

step() { printf '\n==== %s (%s)\n' "$1" "$(date +%T)"; }
start=$(date +%s)

# Line tables are all the debug information a test run needs (a crash's or a
# sanitizer's stack shows functions, files and lines); they compile and link
# in less time than full debug information and leave the code the same.
native_flags=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
mingw_flags=("-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

# A stage that fails does not stop the later ones: each reports, and the run
# fails at the end, naming every stage that failed.
failed=()
fail() { failed+=("$1"); printf '\n==== FAILED: %s\n' "$1" >&2; }

step "native build + tests (ASan, UBSan)"
if cmake --preset native "${native_flags[@]}" >/dev/null && cmake --build --preset native; then
  ctest --preset native --timeout "$KESTRA_ENTRY_LIMIT" || fail "native tests"
else
  fail "native build"
fi

step "Windows x86_64 build + tests under wine64"
# The i686 release and the fuzz targets are built while the window tests run,
# at the lowest priority: those tests mostly wait on Wine and X, and take the
# CPU they want first. Its output comes after theirs; it stops when the run
# does, however the run ends (a process group of its own).
later_log=$KESTRA_TMP/later.log
later_rcs=$KESTRA_TMP/later.rcs
later=""
stop_later() {
  if [ -n "$later" ]; then kill -- "-$later" 2>/dev/null || true; wait "$later" 2>/dev/null || true; fi
  rm -f "$later_log" "$later_rcs"
}
# Writes "<i686 exit code> <fuzz exit code>" to $1; one failing does not
# keep the other from being built.
build_later() {
  local i686=0 fuzz=0
  # The release is the program; its test programs are the x64 ones, which
  # are the only ones Wine can run here.
  { cmake --preset mingw-i686 >/dev/null && cmake --build --preset mingw-i686 --target Kestra; } || i686=$?
  if [ -d fuzz ] && ls fuzz/*.cpp >/dev/null 2>&1; then
    { cmake --preset fuzz >/dev/null && cmake --build --preset fuzz; } || fuzz=$?
  fi
  echo "$i686 $fuzz" >"$1"
}
start_later() {
  export -f build_later
  setsid nice -n 19 bash -uo pipefail -c 'build_later "$0"' "$later_rcs" >"$later_log" 2>&1 </dev/null &
  later=$!
}
# This run's own X screen and Wine prefix (a copy of the prepared one, so a
# wineserver of its own): two runs on one machine never draw on each other's
# screen or see each other's programs. Both go when the run ends, however it
# ends. The largest dialog (the mix levels, 16 outputs at 192 dpi) is
# 3265 x 1553.
kestra_trap_private_session stop_later
if kestra_begin_private_session "${KESTRA_XVFB_SCREEN:-3300x1700x24}"; then
  echo "X screen $DISPLAY (Xvfb $KESTRA_XVFB_PID), Wine prefix $WINEPREFIX"
  # A persistent wineserver saves seconds per test program.
  kestra_start_wineserver
  # The Windows build's link is also tested against the native emulator of
  # the build above, over loopback.
  if cmake --preset mingw-x64 -DKESTRA_NATIVE_EMULATOR="$root/build/native/tools/kestra_emulator" "${mingw_flags[@]}" >/dev/null &&
     kestra_run cmake --build --preset mingw-x64; then
    start_later
    kestra_run ctest --preset mingw-x64 --timeout "$KESTRA_ENTRY_LIMIT" || fail "Windows tests under wine64"
  else
    fail "Windows x86_64 build"
  fi
  kestra_end_private_session
else
  fail "Windows tests: no X screen or Wine prefix of this run's own"
fi
[ -n "$later" ] || start_later

step "Windows i686 release build (compile and link) and fuzz build, made beside the window tests"
wait "$later" || true
later=""
cat "$later_log"
read -r i686_rc fuzz_rc <"$later_rcs" || { i686_rc=none; fuzz_rc=none; }
[ "$i686_rc" = 0 ] || fail "Windows i686 release build (exit $i686_rc)"
if [ "$i686_rc" = 0 ]; then
  # The release's size beside what it was: 1.50 MB, then 2.42 MB while the
  # core's file calls went through std::filesystem (linked in whole).
  bytes=$(stat -c %s build/mingw-i686/app/Kestra.exe)
  echo "i686 Kestra.exe: $(awk -v b="$bytes" 'BEGIN { printf "%.2f", b / 1e6 }') MB ($bytes bytes); 2.42 MB before, 1.50 MB before std::filesystem"
fi
[ "$fuzz_rc" = 0 ] || fail "fuzz build (exit $fuzz_rc)"

if [ "$fuzz_rc" = 0 ] && [ -d fuzz ] && ls fuzz/*.cpp >/dev/null 2>&1; then
  targets=()
  for target in build/fuzz/fuzz/fuzz_*; do [ -x "$target" ] && targets+=("$target"); done
  each=$(( FUZZ_SECONDS / (${#targets[@]} > 0 ? ${#targets[@]} : 1) ))
  [ "$each" -ge 1 ] || each=1
  # Each target fuzzes alone on one core: as many at once as there are
  # cores, so the run takes less time while each target keeps its share.
  slots=$(nproc)
  step "fuzz targets, ${FUZZ_SECONDS}s in all, ${each}s each, up to $slots at once"
  fuzz_out=$KESTRA_TMP/fuzz
  mkdir -p "$fuzz_out"
  fuzz_one() {
    local target=$1 name corpus seeds rc=0
    name=$(basename "$target")
    corpus=$(mktemp -d "$fuzz_out/corpus.XXXXXX")
    seeds="$root/fuzz/corpus/${name#fuzz_}"
    [ -d "$seeds" ] && cp "$seeds"/* "$corpus"/ 2>/dev/null || true
    "$target" -max_total_time="$each" -print_final_stats=0 "$corpus" >"$fuzz_out/$name.log" 2>&1 || rc=$?
    echo "$rc" >"$fuzz_out/$name.rc"
    rm -rf "$corpus"
  }
  for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
    fuzz_one "$target" &
  done
  wait
  for target in "${targets[@]}"; do
    name=$(basename "$target")
    echo "-- $name"
    tail -n 3 "$fuzz_out/$name.log"
    rc=$(cat "$fuzz_out/$name.rc" 2>/dev/null || echo "none")
    [ "$rc" = 0 ] || fail "fuzz target $name (exit $rc)"
  done
  rm -rf "$fuzz_out"
fi

if [ "${#failed[@]}" -gt 0 ]; then
  step "FAILED after $(( $(date +%s) - start )) s: ${failed[*]}"
  printf '%s\n' "${failed[@]}" | sed 's/^/  failed: /' >&2
  exit 1
fi
step "all tests passed in $(( $(date +%s) - start )) s"
