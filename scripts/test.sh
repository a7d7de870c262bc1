#!/bin/bash
# The test command: installs what is missing, configures and builds, then runs every test under
# Wine on a private X server. Extra arguments go to ctest (e.g. scripts/test.sh -R vcl).
#
#   BUILD_DIR  build directory (default: build/ in the checkout)
#   CI         when set, the Wine template prefix is made afresh and not cached
#
# Each test runs in its own copy of one template prefix (scripts/wine-run.sh). Nothing here
# touches ~/.wine or the user's display; every process started here is ended on exit.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
case $build in /*) ;; *) build=$PWD/$build ;; esac
jobs=$(nproc)

"$root/scripts/setup.sh"

if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" >/dev/null
else
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
fi
cmake --build "$build" -j"$jobs"

work=$(mktemp -d "${TMPDIR:-/tmp}/pelms-test.XXXXXX")
xvfb_pid=
made_prefixes=()

# Ends every Wine process whose environment names the prefix, then its server.
end_prefix() {
  local p=$1 f pids=()
  for f in $(grep -lzxF "WINEPREFIX=$p" /proc/[0-9]*/environ 2>/dev/null); do
    f=${f#/proc/}; f=${f%/environ}
    [ "$f" = $$ ] || pids+=("$f")
  done
  [ ${#pids[@]} -gt 0 ] && kill -KILL "${pids[@]}" 2>/dev/null
  WINEPREFIX=$p wineserver -k </dev/null >/dev/null 2>&1 || true
  WINEPREFIX=$p wineserver -w </dev/null >/dev/null 2>&1 || true
}

cleanup() {
  local rc=$? p
  set +e
  trap '' INT TERM HUP
  # Prefixes a killed wrapper could not end, the template while it was made, a stray one.
  for p in "${made_prefixes[@]}" "$work"/run/p.* "$work/stray"; do
    [ -d "$p" ] && end_prefix "$p"
  done
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
  exit $rc
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# A private X server on a free display.
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$work/display" \
  </dev/null >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "test.sh: Xvfb failed" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "test.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
unset WAYLAND_DISPLAY

export WINEARCH=win32 WINEDEBUG=-all
# Anything that runs wine outside the wrapper lands here, never in ~/.wine.
export WINEPREFIX=$work/stray

# The template prefix. Changing how it is made: bump recipe.
recipe=1
wine_id="$(wine --version)-$(dpkg-query -W -f='${Version}' wine32:i386 2>/dev/null)-r$recipe"

# Manifest of the template's files: a test that rewrote a shared file in place shows up here.
manifest() {
  (cd "$1" && find . -path ./wineserver -prune -o -type f -printf '%P %s %T@\n' | LC_ALL=C sort | md5sum)
}

make_template() {
  local t=$1
  made_prefixes+=("$t")
  mkdir -p "$work/home"
  # No Mono/Gecko installers, no menu entries; HOME kept away from the user's.
  HOME=$work/home WINEPREFIX=$t WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
    wineboot -i </dev/null >"$work/wineboot.log" 2>&1 \
    || { cat "$work/wineboot.log" >&2; echo "test.sh: wineboot failed" >&2; return 1; }
  cat >"$work/template.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\DllOverrides]
"winemenubuilder.exe"=""

[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\Eventlog]
"Start"=dword:00000003

[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\NDIS]
"Start"=dword:00000003

[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\nsiproxy]
"Start"=dword:00000003

[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Services\PlugPlay]
"Start"=dword:00000003
REG
  local regfile="Z:${work//\//\\}\\template.reg"
  HOME=$work/home WINEPREFIX=$t wine regedit /S "$regfile" \
    </dev/null >>"$work/wineboot.log" 2>&1
  # The registry files are written when the server ends.
  WINEPREFIX=$t wineserver -w
  grep -q '"Managed"="N"' "$t/user.reg" && grep -q '"ShowCrashDialog"=dword:00000000' "$t/user.reg" \
    || { cat "$work/wineboot.log" >&2; echo "test.sh: template settings not written" >&2; return 1; }
  # Shell folders linked to $HOME become plain directories of the prefix.
  local l
  for l in "$t"/drive_c/users/*/*; do
    if [ -L "$l" ]; then rm "$l" && mkdir "$l"; fi
  done
  rm -f "$t/wineserver"
}

cache=$build/wine-template
template=
if [ -z "${CI:-}" ] && [ -f "$cache/id" ] && [ "$(cat "$cache/id")" = "$wine_id" ] \
   && [ -f "$cache/manifest" ] && [ "$(manifest "$cache/prefix")" = "$(cat "$cache/manifest")" ]; then
  template=$cache/prefix
else
  echo "test.sh: preparing the Wine template prefix" >&2
  make_template "$work/template"
  template=$work/template
  if [ -z "${CI:-}" ]; then
    rm -rf "$cache" "$cache.new.$$"
    mkdir -p "$cache.new.$$"
    cp -al "$template" "$cache.new.$$/prefix" 2>/dev/null || cp -a "$template" "$cache.new.$$/prefix"
    manifest "$cache.new.$$/prefix" >"$cache.new.$$/manifest"
    echo "$wine_id" >"$cache.new.$$/id"
    mv -T "$cache.new.$$" "$cache" 2>/dev/null || rm -rf "$cache.new.$$"
  fi
fi

mkdir "$work/run"
# Per-test prefixes are hard-link clones: they need the template on the same file system.
if [ "$(stat -c %d "$template")" != "$(stat -c %d "$work/run")" ]; then
  cp -a "$template" "$work/template-copy"
  template=$work/template-copy
fi
export KIV_WINE_TEMPLATE=$template KIV_WINE_RUNDIR=$work/run

rc=0
ctest --test-dir "$build" -j"$jobs" --output-on-failure "$@" || rc=$?
exit $rc
