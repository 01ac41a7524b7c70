#!/usr/bin/env bash
# Runs one Windows program under wine64 for ctest. A program that crashes under
# Wine can still exit 0, so Wine's own crash line fails the run as well.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
# Inside a test run (or on a display someone gave), its screen and prefix;
# alone, a screen and prefix of its own, gone again when the program ends.
if [ -n "${DISPLAY:-}" ] && kestra_display_answers "$DISPLAY"; then
  kestra_prepare_prefix
else
  kestra_trap_private_session
  kestra_begin_private_session || exit 1
fi
# The output goes to a file, never straight to ctest's pipe: the Wine services
# that the first program of a wineserver starts inherit its output and live on,
# and a pipe they hold open would keep ctest waiting for good.
out=$(mktemp)
rc=0
kestra_run "$KESTRA_WINE" "$@" >"$out" 2>&1 || rc=$?
cat "$out"
if grep -q "wine: Unhandled" "$out"; then rc=99; fi
rm -f "$out"
exit "$rc"
