#!/usr/bin/env bash
# Runs a command holding the machine-wide lock on the program's TCP port
# (kestra_take_port_lock in wine-env.sh: a wait of at most
# KESTRA_PORT_LOCK_WAIT seconds, saying so; it fails naming the lock when it
# never came). The command finds the port in KESTRA_LOCKED_PORT.
#   with-port-lock.sh PORT COMMAND [ARGS...]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
port=$1
shift
kestra_take_port_lock "$port" "with-port-lock" || exit 1
# Wine's server and services, which outlive the command, must not hold it.
"$@" {KESTRA_PORT_LOCK_FD}>&-
