#!/bin/bash
# CTest emulator: runs one Windows executable under Wine, in a fresh prefix of its own, on a
# private X display of its own (tests move the mouse, press keys and take the foreground, so
# tests running side by side must not share a screen).
#
#   wine-run.sh <program.exe> [args...]
#
# Needs from the environment (scripts/test.sh exports them):
#   KIV_WINE_TEMPLATE  the prepared template prefix
#   KIV_WINE_RUNDIR    directory for the per-run prefixes (same file system as the template)
#   DISPLAY            the run's X server (used only with KIV_SHARED_DISPLAY=1)
# Optional: KIV_TEST_TIMEOUT (seconds, default 50; kiv_add_gtest sets it below CTest's TIMEOUT),
#   KIV_WINEDEBUG (passed as WINEDEBUG, default -all),
#   KIV_WINE_LOGPIXELS (the screen resolution the prefix's system reports, e.g. 120 for "large
#   fonts": HKCU\Control Panel\Desktop LogPixels, read by every program the run starts).
#
# The program sees WINEPREFIX and KIV_TEST_PREFIX (the prefix, a Unix path), KIV_TEST_TMP
# (C:\kivtest, an empty directory of its own), DISPLAY and WINEDEBUG.
#
# Wine gets files, never pipes, for its output: its background processes inherit them, and a
# pipe reader (CTest) would wait for them. The files are printed once everything has ended.
# Exit code: the program's; 124 when it ran out of time.
set -u

die() { echo "wine-run.sh: $*" >&2; exit 2; }
[ $# -ge 1 ] || die "usage: wine-run.sh <program.exe> [args...]"
template=${KIV_WINE_TEMPLATE:-}
rundir=${KIV_WINE_RUNDIR:-}
[ -n "$template" ] && [ -f "$template/system.reg" ] || die "KIV_WINE_TEMPLATE is not a prepared prefix; run tests through scripts/test.sh"
[ -n "$rundir" ] && [ -d "$rundir" ] || die "KIV_WINE_RUNDIR is not set; run tests through scripts/test.sh"
limit=${KIV_TEST_TIMEOUT:-50}

prefix=$(mktemp -d "$rundir/p.XXXXXX") || die "cannot create a prefix in $rundir"

# Every process of this prefix, found by its environment (the server too); never ourselves.
prefix_pids() {
  local f pid
  for f in $(grep -lzxF "WINEPREFIX=$prefix" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${f#/proc/}; pid=${pid%/environ}
    [ "$pid" = $$ ] || [ "$pid" = "${BASHPID:-}" ] || echo "$pid"
  done
}

# Ends the prefix's processes: killing them outright takes milliseconds, while the server's own
# shutdown gives them half a second of grace. The registry is thrown away with the prefix.
teardown() {
  trap '' INT TERM HUP
  local pids
  pids=$(prefix_pids)
  [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
  WINEPREFIX=$prefix wineserver -k </dev/null >/dev/null 2>&1
  WINEPREFIX=$prefix wineserver -w </dev/null >/dev/null 2>&1
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
}

finish() {
  local rc=$?
  teardown
  [ -f "$prefix/stdout" ] && cat "$prefix/stdout"
  [ -f "$prefix/stderr" ] && cat "$prefix/stderr" >&2
  rm -rf "$prefix"
  exit $rc
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# Clone the template: the large, read-only part by hard links; everything a program may rewrite
# in place (registry files, profile, .ini files) as real copies, so the template stays intact.
t=$template
cp -al "$t/drive_c" "$prefix/" || die "cannot clone $t (template and run directory must share a file system)"
rm -rf "$prefix/drive_c/users" "$prefix/drive_c/ProgramData"
cp -a "$t/drive_c/users" "$t/drive_c/ProgramData" "$prefix/drive_c/"
for f in "$t"/drive_c/windows/*.ini; do
  [ -e "$f" ] || continue
  rm -f "$prefix/drive_c/windows/${f##*/}"
  cp -p "$f" "$prefix/drive_c/windows/"
done
cp -a "$t/dosdevices" "$t/system.reg" "$t/user.reg" "$t/userdef.reg" "$t/.update-timestamp" "$prefix/"
mkdir "$prefix/drive_c/kivtest"

# The resolution goes into the clone's registry file before the server reads it: after the
# key's header and its time stamp, or as a key of its own when the template has none.
if [ -n "${KIV_WINE_LOGPIXELS:-}" ]; then
  case $KIV_WINE_LOGPIXELS in *[!0-9]*|'') die "KIV_WINE_LOGPIXELS is not a number: $KIV_WINE_LOGPIXELS" ;; esac
  value=$(printf '"LogPixels"=dword:%08x' "$KIV_WINE_LOGPIXELS")
  awk -v value="$value" '
    done != 1 && header && /^#time=/ { print; print value; header = 0; done = 1; next }
    done != 1 && header { print value; header = 0; done = 1 }
    /^\[Control Panel\\\\Desktop\] / { header = 1 }
    /^"LogPixels"=/ && inside { next }
    /^\[/ { inside = ($0 ~ /^\[Control Panel\\\\Desktop\] /) }
    { print }
    END { if (done != 1) { print ""; print "[Control Panel\\\\Desktop]"; print value } }
  ' "$prefix/user.reg" >"$prefix/user.reg.new" && mv "$prefix/user.reg.new" "$prefix/user.reg" \
    || die "cannot set the resolution in $prefix/user.reg"
fi

# A display of our own: Xvfb picks a free number and writes it when it is ready.
if [ "${KIV_SHARED_DISPLAY:-0}" != 1 ]; then
  Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$prefix/display" \
    </dev/null >"$prefix/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do
    [ -s "$prefix/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.02
  done
  [ -s "$prefix/display" ] || { cat "$prefix/xvfb.log" >&2; die "Xvfb did not start"; }
  export DISPLAY=:$(head -n1 "$prefix/display")
fi
[ -n "${DISPLAY:-}" ] || die "DISPLAY is not set; run tests through scripts/test.sh"

WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=${KIV_WINEDEBUG:--all} \
  KIV_TEST_PREFIX=$prefix KIV_TEST_TMP='C:\kivtest' \
  timeout --kill-after=2 "$limit" wine "$@" </dev/null >"$prefix/stdout" 2>"$prefix/stderr" &
# Waiting in the background keeps the wrapper responsive to signals; the traps end the prefix.
wait $!
rc=$?
if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
  echo "wine-run.sh: $1 ran out of time (${limit} s)" >>"$prefix/stderr"
  rc=124
fi
# A stack overflow ends the program through Wine's crash path with exit code 0, not 5.
if [ $rc -eq 0 ] && grep -q '^wine: Unhandled stack overflow' "$prefix/stderr"; then
  echo "wine-run.sh: $1 overflowed its stack" >>"$prefix/stderr"
  rc=5
fi
exit $rc
