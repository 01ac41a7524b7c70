#!/usr/bin/env bash
# Runs a command beside the native emulator: starts it on a free loopback port
# (16 outputs, factory state), hands the port to the command in
# KESTRA_E2E_EMULATOR_PORT, and stops it afterwards. The Windows build's
# end-to-end test runs this way under wine64, its Winsock link talking to the
# native emulator over loopback.
#   links_with_emulator.sh EMULATOR -- COMMAND [ARGS...]
set -u
emulator=$1
shift
[ "${1:-}" = "--" ] && shift
[ -x "$emulator" ] || { echo "no emulator at $emulator" >&2; exit 2; }
out=$(mktemp)
"$emulator" --port 0 --device 16ch --log /dev/null >"$out" 2>&1 </dev/null &
pid=$!
child=""
# Bounded: an emulator that does not end at TERM within 5 s is killed.
cleanup() {
  if [ -n "$child" ]; then kill "$child" 2>/dev/null; wait "$child" 2>/dev/null; fi
  kill "$pid" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "links_with_emulator: the emulator did not end at TERM within 5 s; killed" >&2
    kill -9 "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  rm -f "$out"
}
trap cleanup EXIT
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
  echo "the emulator did not say its port within 10 s:" >&2
  cat "$out" >&2
  exit 2
fi
# A child waited for with `wait`, so that a TERM (ctest's time-out) runs the
# clean-up at once instead of after the command, and no emulator is left behind.
KESTRA_E2E_EMULATOR_PORT=$port "$@" &
child=$!
rc=0
wait "$child" || rc=$?
child=""
exit "$rc"
