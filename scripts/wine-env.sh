# Sourced by the scripts that run Windows programs: the Wine environment and,
# on first use, a prepared prefix (fonts, no window manager waits, no crash
# dialog, CJK font links).
export WINEPREFIX="${KESTRA_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/kestra/wineprefix}"
# A system locale for Wine (its ANSI code page), in a prefix of its own: Wine
# rewrites a prefix's font links whenever its code page changes.
if [ -n "${KESTRA_WINE_LOCALE:-}" ]; then
  export LC_ALL="$KESTRA_WINE_LOCALE" 2>/dev/null
  WINEPREFIX="$WINEPREFIX-$KESTRA_WINE_LOCALE"
fi
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
KESTRA_WINE=/usr/lib/wine/wine64
KESTRA_WINESERVER=/usr/lib/wine/wineserver64
[ -x "$KESTRA_WINESERVER" ] || KESTRA_WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)

kestra_prepare_prefix() {
  local marker="$WINEPREFIX/.kestra-prepared-3"
  [ -f "$marker" ] && return 0
  mkdir -p "$WINEPREFIX"
  "$KESTRA_WINE" wineboot --init >/dev/null 2>&1 || true
  "$KESTRA_WINESERVER" -w 2>/dev/null || true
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
  "$KESTRA_WINE" regedit /S "$reg" >/dev/null 2>&1 || "$KESTRA_WINE" regedit "$reg" >/dev/null 2>&1 || true
  "$KESTRA_WINESERVER" -w 2>/dev/null || true
  touch "$marker"
}

kestra_display_answers() { xdpyinfo -display "$1" >/dev/null 2>&1; }

# The screen size of an Xvfb started here: KESTRA_XVFB_SCREEN (WxHxDepth),
# 2560x1600x24 unless set.
kestra_xvfb_screen() { echo "${KESTRA_XVFB_SCREEN:-2560x1600x24}"; }

# The display for window tests: the current one if it answers, else the
# shared test screen :$KESTRA_XVFB_DISPLAY (97 by default), started here when
# nothing answers there. A socket file alone proves nothing: it may be left
# over from a server that died, and Xvfb clears such leftovers itself.
kestra_ensure_display() {
  if [ -n "${DISPLAY:-}" ] && kestra_display_answers "$DISPLAY"; then return 0; fi
  local n=${KESTRA_XVFB_DISPLAY:-97}
  if ! kestra_display_answers ":$n"; then
    Xvfb ":$n" -screen 0 "$(kestra_xvfb_screen)" -nolisten tcp >/dev/null 2>&1 &
    for _ in $(seq 50); do kestra_display_answers ":$n" && break; sleep 0.1; done
  fi
  if ! kestra_display_answers ":$n"; then
    echo "wine-env: X display :$n does not answer and no Xvfb could start there" >&2
    return 1
  fi
  export DISPLAY=":$n"
}

# A screen of our own on the first free display number, which Xvfb picks
# itself; KESTRA_XVFB_PID names it for kestra_stop_private_xvfb, which stops
# that server and no other. An argument WxHxDepth sets its size.
kestra_start_private_xvfb() {
  local numfile n="" screen="${1:-$(kestra_xvfb_screen)}"
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  KESTRA_XVFB_PID=$!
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
  if [ -n "${KESTRA_XVFB_PID:-}" ]; then
    kill "$KESTRA_XVFB_PID" 2>/dev/null || true
    wait "$KESTRA_XVFB_PID" 2>/dev/null || true
    KESTRA_XVFB_PID=""
  fi
}
