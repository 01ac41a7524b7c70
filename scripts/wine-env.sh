# Sourced by the scripts that run Windows programs: the Wine environment and,
# on first use, a prepared prefix (fonts, no window manager waits, no crash
# dialog, CJK font links).
# The shared prepared prefix lives in the user's cache; a run with a session of
# its own (kestra_begin_private_session) names a copy of it in
# KESTRA_WINEPREFIX and the cache one in KESTRA_WINEPREFIX_SEED.
kestra_shared_prefix="${XDG_CACHE_HOME:-$HOME/.cache}/kestra/wineprefix"
export WINEPREFIX="${KESTRA_WINEPREFIX:-$kestra_shared_prefix}"
# A system locale for Wine (its ANSI code page), in a prefix of its own: Wine
# rewrites a prefix's font links whenever its code page changes.
kestra_prefix_suffix=""
if [ -n "${KESTRA_WINE_LOCALE:-}" ]; then
  export LC_ALL="$KESTRA_WINE_LOCALE" 2>/dev/null
  kestra_prefix_suffix="-$KESTRA_WINE_LOCALE"
  WINEPREFIX="$WINEPREFIX$kestra_prefix_suffix"
fi
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
KESTRA_WINE=/usr/lib/wine/wine64
KESTRA_WINESERVER=/usr/lib/wine/wineserver64
[ -x "$KESTRA_WINESERVER" ] || KESTRA_WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# The time limits of one ctest entry nest. ctest stops an entry that outlives
# its limit (KESTRA_ENTRY_LIMIT, 600 s: KESTRA_TEST_TIMEOUT in
# cmake/test_entries.cmake and the --timeout of scripts/test.sh) by killing
# its whole process tree outright, and the output the entry gathered is lost;
# so every wait inside it ends first and says what it waited for:
#   the wait for the program's port (kestra_take_port_lock)   180 s
#   a screen and a Wine prefix made ready (kestra_prepare_*)    90 s
#   the program itself (scripts/wine-run.sh), its output
#   printed when it is stopped                                300 s + 10 s to go
# 580 s in all, and 20 s for the clean-up. The longest test program took
# 140 s on a machine busy with five builds and test runs: the program's time
# is twice that, and the rest goes to the wait for another run's entry on
# the port, which takes about as long.
KESTRA_ENTRY_LIMIT=600
KESTRA_PORT_LOCK_WAIT=${KESTRA_PORT_LOCK_WAIT:-180}
KESTRA_PREPARE_LIMIT=${KESTRA_PREPARE_LIMIT:-90}
KESTRA_PROGRAM_TIMEOUT=${KESTRA_PROGRAM_TIMEOUT:-300}

# Runs a command for at most $1 seconds; past them it is stopped (killed 5 s
# after its TERM) and a line says what was waited for ($2). Returns the
# command's exit code (124 when it was stopped). With -q first, the
# command's own output goes nowhere (the line still comes).
kestra_bounded() {
  local quiet=0 rc=0
  [ "$1" != -q ] || { quiet=1; shift; }
  local seconds=$1 what=$2
  shift 2
  [ "$seconds" -ge 1 ] 2>/dev/null || seconds=1
  if [ "$quiet" = 1 ]; then
    timeout -k 5 "$seconds" "$@" >/dev/null 2>&1 </dev/null || rc=$?
  else
    timeout -k 5 "$seconds" "$@" || rc=$?
  fi
  if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
    echo "wine-env: waited $seconds s for $what; stopped" >&2
    rc=124
  fi
  return "$rc"
}

# Asks a command again and again until it succeeds (0), for at most $1
# seconds; past them a line says what was waited for ($2) and it fails (1).
# The command bounds its own calls (kestra_bounded), so that one that hangs
# cannot hold the wait past its end. With -i SECONDS first, it is asked that
# often (0.1 s by default).
kestra_wait_until() {
  local every=0.1
  [ "$1" != -i ] || { every=$2; shift 2; }
  local seconds=$1 what=$2 deadline
  shift 2
  deadline=$(( $(date +%s) + seconds ))
  until "$@"; do
    if [ "$(date +%s)" -ge "$deadline" ]; then
      echo "wine-env: waited $seconds s for $what" >&2
      return 1
    fi
    sleep "$every"
  done
}

# Whether process $1 has ended (a condition for kestra_wait_until).
kestra_process_gone() { ! kill -0 "$1" 2>/dev/null; }

# Stops process $1 (named $2 in what it says): TERM, and KILL when it is still
# there after $3 seconds (5 by default); then it is waited for when it is
# this shell's child.
kestra_stop_process() {
  local pid=$1 what=$2 seconds=${3:-5} _
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq $((seconds * 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "wine-env: $what did not end within $seconds s of its TERM; killed" >&2
    kill -9 "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}

# The start time of process $1 (clock ticks since boot), empty when it is gone:
# with its id it names one process, whatever reuses the id later.
kestra_process_start() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  echo "${20}"
}

# A folder of this process's own for its temporary files, KESTRA_TMP, under
# ${TMPDIR:-/tmp}/kestra-runs. A script that ctest kills outright at its
# limit cannot remove what it made, so each start removes the folders of
# processes that are gone, with the wineservers of the prefixes in them and
# the X server they name.
kestra_temp_dir() {
  local base="${TMPDIR:-/tmp}/kestra-runs" dir id prefix xvfb
  mkdir -p "$base"
  for dir in "$base"/*; do
    [ -d "$dir" ] || continue
    id=${dir##*/}
    [ -n "$(kestra_process_start "${id%%-*}")" ] && [ "$(kestra_process_start "${id%%-*}")" = "${id#*-}" ] && continue
    for prefix in "$dir"/session.*/wineprefix*; do
      [ ! -d "$prefix" ] || WINEPREFIX=$prefix timeout 30 "$KESTRA_WINESERVER" -k >/dev/null 2>&1 </dev/null || true
    done
    xvfb=$(cat "$dir"/session.*/xvfb 2>/dev/null | head -n 1)
    if [ -n "$xvfb" ] && [ "$(kestra_process_start "${xvfb%% *}")" = "${xvfb#* }" ]; then kill "${xvfb%% *}" 2>/dev/null || true; fi
    rm -rf "$dir" 2>/dev/null || true
  done
  KESTRA_TMP="$base/$$-$(kestra_process_start $$)"
  mkdir -p "$KESTRA_TMP"
}

# Makes the prefix WINEPREFIX names ready, within KESTRA_PREPARE_LIMIT
# seconds for all its steps (KESTRA_PREPARE_DEADLINE, when a caller set one,
# is the end of that time).
kestra_prepare_prefix() {
  [ -f "$WINEPREFIX/.kestra-prepared-3" ] && return 0
  local KESTRA_PREPARE_DEADLINE=${KESTRA_PREPARE_DEADLINE:-$(( $(date +%s) + KESTRA_PREPARE_LIMIT ))}
  if [ -n "${KESTRA_WINEPREFIX_SEED:-}" ]; then
    kestra_copy_prepared_prefix "$KESTRA_WINEPREFIX_SEED$kestra_prefix_suffix"
    return
  fi
  # Two runs preparing the same prefix at once would both run wineboot in it.
  local lock rc=0
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec {lock}>"$WINEPREFIX.lock"
  if ! flock -w "$(kestra_prepare_left)" "$lock"; then
    echo "wine-env: waited $KESTRA_PREPARE_LIMIT s for another run preparing $WINEPREFIX ($WINEPREFIX.lock); not prepared" >&2
    exec {lock}>&-
    return 1
  fi
  kestra_build_prefix || rc=$?
  exec {lock}>&-
  return "$rc"
}

# Seconds left of the preparation's time (at least 1).
kestra_prepare_left() {
  local left=$(( KESTRA_PREPARE_DEADLINE - $(date +%s) ))
  echo $(( left < 1 ? 1 : left ))
}

# A run's own prefix (the one WINEPREFIX names), copied from the prepared
# prefix $1, which is prepared first when needed. A copy is a directory of its
# own, so Wine gives it a wineserver of its own.
kestra_copy_prepared_prefix() {
  local seed=$1
  ( WINEPREFIX=$seed; unset KESTRA_WINEPREFIX_SEED; kestra_prepare_prefix ) || return 1
  rm -rf "$WINEPREFIX.part"
  kestra_bounded "$(kestra_prepare_left)" "a copy of the prepared prefix $seed" cp -a "$seed" "$WINEPREFIX.part" &&
    mv "$WINEPREFIX.part" "$WINEPREFIX"
}

kestra_build_prefix() {
  local marker="$WINEPREFIX/.kestra-prepared-3"
  [ -f "$marker" ] && return 0
  mkdir -p "$WINEPREFIX"
  # Every step within what is left of the preparation's time: one that runs
  # out fails the preparation, and no marker says the prefix is ready. (Their
  # other failures are Wine's to report; the prefix works without them.)
  kestra_bounded -q "$(kestra_prepare_left)" "wineboot --init to make $WINEPREFIX" \
    "$KESTRA_WINE" wineboot --init || [ $? != 124 ] || return 1
  kestra_bounded -q "$(kestra_prepare_left)" "the wineserver of $WINEPREFIX to end after wineboot" \
    "$KESTRA_WINESERVER" -w || [ $? != 124 ] || return 1
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  local wqy=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
  [ -f "$wqy" ] && cp -n "$wqy" "$WINEPREFIX/drive_c/windows/Fonts/" || true
  local reg="$WINEPREFIX/kestra-setup.reg"
  {
    printf 'REGEDIT4\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n"Decorated"="N"\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"LogPixels"=dword:00000060\r\n\r\n'
    printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
    local face
    for face in "Tahoma" "Tahoma Bold" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "SimSun" "黑体"; do
      # REG_MULTI_SZ as hex(7): UTF-16LE "wqy-microhei.ttc,WenQuanYi Micro Hei" NUL NUL
      printf '"%s"=hex(7):%s\r\n' "$face" \
        "$(printf 'wqy-microhei.ttc,WenQuanYi Micro Hei' | iconv -f utf-8 -t utf-16le | od -An -tx1 -v | tr -s ' \n' ',' | sed 's/^,//;s/,$//'),00,00,00,00"
    done
    printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
    printf '"黑体"="WenQuanYi Micro Hei"\r\n"SimHei"="WenQuanYi Micro Hei"\r\n'
  } | iconv -f utf-8 -t utf-16le | { printf '\xff\xfe'; cat; } > "$reg"
  local rc=0
  kestra_bounded -q "$(kestra_prepare_left)" "regedit to set up $WINEPREFIX" \
    "$KESTRA_WINE" regedit /S "$reg" || rc=$?
  [ "$rc" != 124 ] || return 1
  if [ "$rc" != 0 ]; then
    kestra_bounded -q "$(kestra_prepare_left)" "regedit to set up $WINEPREFIX" \
      "$KESTRA_WINE" regedit "$reg" || [ $? != 124 ] || return 1
  fi
  kestra_bounded -q "$(kestra_prepare_left)" "the wineserver of $WINEPREFIX to end after regedit" \
    "$KESTRA_WINESERVER" -w || [ $? != 124 ] || return 1
  touch "$marker"
}

# Every wait on Wine or X here is bounded: a server that accepts and never
# answers fails the step that asked, with the run's log saying which.
kestra_display_answers() { timeout 10 xdpyinfo -display "$1" >/dev/null 2>&1; }

# Whether a program can run on the X screen DISPLAY names: 0 yes, 1 no screen
# (the caller makes a session of its own). Inside a run's session
# (KESTRA_WINEPREFIX set) it is the run's own screen, which a busy machine
# may keep from answering for a moment: it is asked again for up to 30 s,
# and when it never answers the caller fails (2) rather than running in a
# new prefix of its own, where what the run prepared there (a mapped drive,
# a file in C:\) is missing.
kestra_display_ready() {
  [ -n "${DISPLAY:-}" ] || return 1
  kestra_display_answers "$DISPLAY" && return 0
  [ -n "${KESTRA_WINEPREFIX:-}" ] || return 1
  local _
  for _ in $(seq 60); do
    sleep 0.5
    kestra_display_answers "$DISPLAY" && return 0
  done
  echo "wine-env: this run's X screen $DISPLAY did not answer for 30 s" >&2
  return 2
}

# A screen and a prepared prefix for a program, within KESTRA_PREPARE_LIMIT
# seconds: inside a test run (or on a display someone gave) its screen and
# prefix; alone, a session of its own (kestra_begin_private_session), which
# an EXIT trap ends after the clean-up $1, when given. Where the caller
# runs its own clean-up with the caller's screen, $1 is its EXIT trap. Fails
# (1) saying why when there is neither.
kestra_screen_and_prefix() {
  local KESTRA_PREPARE_DEADLINE=$(( $(date +%s) + KESTRA_PREPARE_LIMIT )) display=0
  kestra_display_ready || display=$?
  case $display in
    0) [ -z "${1:-}" ] || trap "$1" EXIT
       kestra_prepare_prefix ;;
    2) return 1 ;;
    *) kestra_trap_private_session "${1:-}"
       kestra_begin_private_session ;;
  esac
}

# The screen size of an Xvfb started here: KESTRA_XVFB_SCREEN (WxHxDepth),
# 2560x1600x24 unless set.
kestra_xvfb_screen() { echo "${KESTRA_XVFB_SCREEN:-2560x1600x24}"; }

# A screen of our own on the first free display number, which Xvfb picks
# itself; KESTRA_XVFB_PID names it for kestra_stop_private_xvfb, which stops
# that server and no other. An argument WxHxDepth sets its size.
kestra_start_private_xvfb() {
  local numfile n="" screen="${1:-$(kestra_xvfb_screen)}"
  [ -n "${KESTRA_TMP:-}" ] || kestra_temp_dir
  numfile=$(mktemp "$KESTRA_TMP/display.XXXXXX")
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  KESTRA_XVFB_PID=$!
  # For the next start to stop it when this one was killed outright.
  [ -z "${KESTRA_SESSION_DIR:-}" ] ||
    echo "$KESTRA_XVFB_PID $(kestra_process_start "$KESTRA_XVFB_PID")" >"$KESTRA_SESSION_DIR/xvfb"
  for _ in $(seq 100); do
    n=$(tr -d '[:space:]' <"$numfile")
    if [ -n "$n" ] && kestra_display_answers ":$n"; then break; fi
    kill -0 "$KESTRA_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$numfile"
  if [ -z "$n" ] || ! kestra_display_answers ":$n"; then
    echo "wine-env: could not start an X server (Xvfb) of our own" >&2
    kestra_stop_private_xvfb
    return 1
  fi
  export DISPLAY=":$n"
}

kestra_stop_private_xvfb() {
  kestra_stop_process "${KESTRA_XVFB_PID:-}" "this run's X server (Xvfb)"
  KESTRA_XVFB_PID=""
}

# A session of this run's own: a copy of the prepared prefix in a folder of
# its own (so its own wineserver, which sees no other run's programs) and an
# Xvfb of its own, screen $1 (WxHxDepth) or kestra_xvfb_screen. Both are
# exported (KESTRA_WINEPREFIX, KESTRA_WINEPREFIX_SEED, DISPLAY), so the
# scripts this run starts use them too. kestra_end_private_session undoes it
# all; call it from an EXIT trap (kestra_trap_private_session sets one).
kestra_begin_private_session() {
  local screen=${1:-$(kestra_xvfb_screen)}
  export KESTRA_WINEPREFIX_SEED=${KESTRA_WINEPREFIX_SEED:-${KESTRA_WINEPREFIX:-$kestra_shared_prefix}}
  [ -n "${KESTRA_TMP:-}" ] || kestra_temp_dir
  KESTRA_SESSION_DIR=$(mktemp -d "$KESTRA_TMP/session.XXXXXX") || return 1
  export KESTRA_WINEPREFIX="$KESTRA_SESSION_DIR/wineprefix"
  export WINEPREFIX="$KESTRA_WINEPREFIX$kestra_prefix_suffix"
  kestra_prepare_prefix || { echo "wine-env: could not make a Wine prefix of our own" >&2; return 1; }
  kestra_start_private_xvfb "$screen"
}

# The session's persistent wineserver, and Wine's services, started before
# its first program. wineserver puts itself in the background once its socket
# is up, so it is started in the foreground: started beside the first program,
# it could lose the race to a server of that program's own, which ends a few
# seconds after the last program. Every program would then pay for Wine's
# start-up again, and each new server would take the screen size from the X
# screen its first program happened to run on. The services inherit the
# output of the program that starts them: theirs goes nowhere, so that it
# never holds a test runner's pipe open.
kestra_start_wineserver() {
  local rc=0
  timeout 120 "$KESTRA_WINESERVER" -p >/dev/null 2>&1 </dev/null || rc=$?
  [ "$rc" != 124 ] || echo "wine-env: the wineserver did not come up within 120 s" >&2
  rc=0
  timeout 300 "$KESTRA_WINE" cmd /c exit >/dev/null 2>&1 </dev/null || rc=$?
  [ "$rc" != 124 ] || echo "wine-env: Wine's services did not start within 300 s" >&2
  true
}

# Stops the session's wineservers (each with its own WINEPREFIX: a locale's
# prefix is one more), its Xvfb by the process id kept, and removes its
# prefixes. Nothing another run started is touched.
kestra_end_private_session() {
  # It runs from EXIT traps, often under `set -e`: one step failing must not
  # skip the others.
  local -
  set +e
  if [ -n "${KESTRA_CHILD:-}" ]; then kill "$KESTRA_CHILD" 2>/dev/null || true; fi
  local prefix
  if [ -n "${KESTRA_SESSION_DIR:-}" ] && [ -d "$KESTRA_SESSION_DIR" ]; then
    for prefix in "$KESTRA_SESSION_DIR"/wineprefix*; do
      [ -d "$prefix" ] || continue
      # -k fails when no server runs there: nothing to stop, not an error.
      WINEPREFIX=$prefix "$KESTRA_WINESERVER" -k >/dev/null 2>&1 </dev/null || true
      local rc=0
      WINEPREFIX=$prefix timeout 60 "$KESTRA_WINESERVER" -w >/dev/null 2>&1 </dev/null || rc=$?
      [ "$rc" != 124 ] || echo "wine-env: the wineserver of $prefix did not end within 60 s of its kill" >&2
    done
  fi
  kestra_stop_private_xvfb
  if [ -n "${KESTRA_SESSION_DIR:-}" ]; then rm -rf "$KESTRA_SESSION_DIR"; fi
  KESTRA_SESSION_DIR=""
  # This process's temporary folder goes too once nothing else is in it.
  [ -z "${KESTRA_TMP:-}" ] || rmdir "$KESTRA_TMP" 2>/dev/null
  true
}

# An EXIT trap that ends the session (after the script's own clean-up, $1 if
# given), and INT and TERM traps that exit through it.
kestra_trap_private_session() {
  trap "${1:+$1; }kestra_end_private_session" EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# Runs a command as a child the shell waits for with `wait`, so that an INT
# or TERM reaching the script runs its trap at once instead of after the
# command; the session's end stops the child (KESTRA_CHILD).
kestra_run() {
  local rc=0
  "$@" &
  KESTRA_CHILD=$!
  wait "$KESTRA_CHILD" || rc=$?
  KESTRA_CHILD=""
  return "$rc"
}

# Starts the processor emulator $1 on port $2, its output and log appended to
# the file $3, further arguments its own; KESTRA_EMULATOR_PID names it. Returns
# once it listens (0), or when it ended first or did not listen within 20 s
# (1; an emulator that ended has been waited for, its exit code in
# KESTRA_EMULATOR_RC, and KESTRA_EMULATOR_PID is empty).
kestra_start_emulator() {
  local emulator=$1 port=$2 log=$3
  shift 3
  "$emulator" --port "$port" "$@" >>"$log" 2>&1 </dev/null &
  KESTRA_EMULATOR_PID=$!
  KESTRA_EMULATOR_RC=""
  for _ in $(seq 200); do
    grep -q "listening on" "$log" && return 0
    kill -0 "$KESTRA_EMULATOR_PID" 2>/dev/null || break
    sleep 0.1
  done
  if ! kill -0 "$KESTRA_EMULATOR_PID" 2>/dev/null; then
    KESTRA_EMULATOR_RC=0
    wait "$KESTRA_EMULATOR_PID" || KESTRA_EMULATOR_RC=$?
    KESTRA_EMULATOR_PID=""
  fi
  return 1
}

# Takes the machine-wide lock on the program's TCP port $1, which every run
# on this machine shares (tests that start the program or serve a processor
# there, and the run command while the program runs), waiting for it at most
# KESTRA_PORT_LOCK_WAIT seconds and saying so; $2 names the caller in what it
# says. The lock is held by the file descriptor KESTRA_PORT_LOCK_FD of this
# shell: a command that outlives the caller (Wine's server and services) is
# started with it closed ({KESTRA_PORT_LOCK_FD}>&-). KESTRA_LOCKED_PORT,
# exported, names the port held. Fails (1) when the lock never came.
kestra_take_port_lock() {
  local port=$1 who=$2 lock=/tmp/kestra-tcp-port-$1.lock
  exec {KESTRA_PORT_LOCK_FD}>>"$lock"
  if ! flock -n "$KESTRA_PORT_LOCK_FD"; then
    echo "$who: port $port is in use by another run on this machine ($lock): waiting up to $KESTRA_PORT_LOCK_WAIT s"
    if ! flock -w "$KESTRA_PORT_LOCK_WAIT" "$KESTRA_PORT_LOCK_FD"; then
      echo "$who: port $port still in use after $KESTRA_PORT_LOCK_WAIT s ($lock); not run" >&2
      exec {KESTRA_PORT_LOCK_FD}>&-
      return 1
    fi
  fi
  export KESTRA_LOCKED_PORT=$port
}
