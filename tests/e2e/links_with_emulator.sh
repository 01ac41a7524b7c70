#!/usr/bin/env bash
# Runs a command beside the native emulator: starts it on a free loopback port
# (16 outputs, factory state), hands the port to the command in
# KESTRA_E2E_EMULATOR_PORT, and stops it afterwards. The Windows build's
# end-to-end test runs this way under wine64, its Winsock link talking to the
# native emulator over loopback.
#   links_with_emulator.sh EMULATOR -- COMMAND [ARGS...]
# The command has a time of its own below the entry's (scripts/wine-run.sh),
# so this script ends, and stops the emulator, before ctest's limit, past
# which ctest kills the whole tree without a signal this script could catch.
# What it writes is in its temporary folder, which the next start removes
# when a run was killed that way (scripts/wine-env.sh, kestra_temp_dir).
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/wine-env.sh"
emulator=$1
shift
[ "${1:-}" = "--" ] && shift
[ -x "$emulator" ] || { echo "no emulator at $emulator" >&2; exit 2; }
kestra_temp_dir
out="$KESTRA_TMP/emulator.out"
# The emulator's own time ends with the entry's, so that not even a killed
# run leaves it serving.
timeout "$KESTRA_ENTRY_LIMIT" "$emulator" --port 0 --device 16ch --log /dev/null >"$out" 2>&1 </dev/null &
pid=$!
child=""
cleanup() {
  kestra_stop_process "$child" "the command beside the emulator"
  kestra_stop_process "$pid" "the emulator"
  rm -rf "$KESTRA_TMP"
}
trap cleanup EXIT
# An INT or TERM (a user's) ends the script through its clean-up.
trap 'exit 130' INT
trap 'exit 143' TERM
port=
for _ in $(seq 200); do
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$out")
  [ -n "$port" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$port" ]; then
  echo "waited 10 s for the emulator to say its port; it said:" >&2
  cat "$out" >&2
  exit 2
fi
# A child waited for with `wait`, so that an INT or TERM runs the clean-up at
# once instead of after the command.
KESTRA_E2E_EMULATOR_PORT=$port "$@" &
child=$!
rc=0
wait "$child" || rc=$?
child=""
exit "$rc"
