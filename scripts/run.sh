#!/bin/bash
# Builds Pelms.scr and runs it under Wine with a screen-saver switch (default /s).
#
#   scripts/run.sh [switch [args...]]     e.g. scripts/run.sh /s, scripts/run.sh /c
#
#   BUILD_DIR  build directory (default: build/ in the checkout)
#
# With a reachable $DISPLAY the saver runs on that display, in a Wine prefix of its own under
# the build directory (never ~/.wine). Without one it runs on a private virtual display, saves a
# screenshot of the running saver to pelms.png in the checkout and ends the run by moving the
# mouse. Every process started here is ended on exit.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
[ $# -gt 0 ] || set -- /s

wine_env_configure
cmake --build "$build" --target Pelms -j"$(nproc)"
saver=$build/app/Pelms.scr

export WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
logs=$build/run-logs
mkdir -p "$logs"

headless=1
if [ -n "${DISPLAY:-}" ] && xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
  headless=0
fi

if [ $headless -eq 0 ]; then
  export WINEPREFIX=$build/run-prefix
else
  export WINEPREFIX=$build/run-prefix-xvfb
fi

wine_env_work run
end_prefixes+=("$WINEPREFIX")
if [ $headless -eq 1 ]; then
  wine_env_xvfb "$logs/xvfb.log"
fi

# A prefix of our own, made once; HOME stays out of it so that nothing lands in the user's.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "run.sh: preparing the Wine prefix $WINEPREFIX" >&2
  HOME=$work wineboot -i </dev/null >"$logs/wineboot.log" 2>&1
  if [ $headless -eq 1 ]; then
    # No window manager on the virtual display.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
      </dev/null >>"$logs/wineboot.log" 2>&1
  fi
  wineserver -w
fi
wine_env_fonts "$WINEPREFIX"

wineserver -p </dev/null >/dev/null 2>&1
echo "run.sh: Pelms.scr $*" >&2
if [ $headless -eq 0 ]; then
  wine "$saver" "$@" </dev/null >"$logs/pelms.out" 2>"$logs/pelms.err"
  exit 0
fi

wine "$saver" "$@" </dev/null >"$logs/pelms.out" 2>"$logs/pelms.err" &
wine_pid=$!
sleep 4
if kill -0 "$wine_pid" 2>/dev/null; then
  import -window root "$root/pelms.png"
  echo "run.sh: screenshot saved to $root/pelms.png" >&2
  # The first move after the start never counts; the second goes far beyond the threshold.
  xdotool mousemove 500 380
  sleep 0.5
  xdotool mousemove 900 700
  for _ in $(seq 50); do
    kill -0 "$wine_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$wine_pid" 2>/dev/null; then
    echo "run.sh: the saver did not end on the mouse move; ending it" >&2
  else
    echo "run.sh: the saver ended on the mouse move" >&2
  fi
else
  echo "run.sh: the saver ended before the screenshot" >&2
fi
