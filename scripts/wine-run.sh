#!/usr/bin/env bash
# Runs one Windows program under wine64 for ctest. A program that crashes under
# Wine can still exit 0, so Wine's own crash line fails the run as well.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
kestra_prepare_prefix
kestra_ensure_display
out=$(mktemp)
"$KESTRA_WINE" "$@" 2>&1 | tee "$out"
rc=${PIPESTATUS[0]}
if grep -q "wine: Unhandled" "$out"; then rc=99; fi
rm -f "$out"
exit "$rc"
