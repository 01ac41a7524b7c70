#!/usr/bin/env bash
# Runs a command holding the machine-wide lock on the program's TCP port,
# which every run on this machine shares (tests that start the program or
# serve a processor there, and the run command while the program runs).
# Waits for the lock at most KESTRA_PORT_LOCK_WAIT seconds (300), saying so,
# and fails saying who it waited for when it never came.
#   with-port-lock.sh PORT COMMAND [ARGS...]
set -u
port=$1
shift
wait_s=${KESTRA_PORT_LOCK_WAIT:-300}
lock=/tmp/kestra-tcp-port-$port.lock
exec {fd}>>"$lock"
if ! flock -n "$fd"; then
  echo "port $port is in use by another run on this machine ($lock): waiting up to $wait_s s"
  if ! flock -w "$wait_s" "$fd"; then
    echo "port $port still in use after $wait_s s ($lock); not run" >&2
    exit 1
  fi
fi
# The lock is this shell's: Wine's server and services, which outlive the
# command, must not hold it.
"$@" {fd}>&-
