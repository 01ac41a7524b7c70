#!/usr/bin/env bash
# Runs one Windows program under wine64 for ctest. A program that crashes under
# Wine can still exit 0, so Wine's own crash line fails the run as well.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
# The output goes to a file, never straight to ctest's pipe: the Wine services
# that the first program of a wineserver starts inherit its output and live on,
# and a pipe they hold open would keep ctest waiting for good. The file is in
# this run's temporary folder, which the next start removes when ctest
# killed this one.
kestra_temp_dir
out="$KESTRA_TMP/program.out"
cleanup() { rm -f "$out"; rmdir "$KESTRA_TMP" 2>/dev/null; true; }
# Inside a test run (or on a display someone gave), its screen and prefix;
# alone, a screen and prefix of its own, gone again when the program ends.
kestra_screen_and_prefix cleanup || exit 1
# The program has a time of its own, below ctest's (which kills without a
# word and loses what the program printed): past it, the program is stopped
# and its output still printed, with a line that says so (wine-env.sh has the
# limits that nest in an entry's).
limit=$KESTRA_PROGRAM_TIMEOUT
rc=0
kestra_run timeout -k 10 "$limit" "$KESTRA_WINE" "$@" >"$out" 2>&1 || rc=$?
cat "$out"
if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
  echo "wine-run: $(basename "$1") ${*:2} was still running after ${limit} s and was stopped" >&2
fi
if grep -q "wine: Unhandled" "$out"; then rc=99; fi
exit "$rc"
