#!/bin/bash
# The benchmarks: builds, then runs the bench/ programs under Wine on a private X server and
# prints a short table. Not part of the tests or of CI (CI only builds the programs).
#
#   BUILD_DIR  build directory (default: build/ in the checkout)
#   REPEATS    start-up runs of each saver (default 10)
#
# Each program runs in a fresh clone of the Wine template prefix through scripts/wine-run.sh. Nothing here touches ~/.wine or the user's display; every process
# started here is ended on exit.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
case $build in /*) ;; *) build=$PWD/$build ;; esac
repeats=${REPEATS:-10}

"$root/scripts/setup.sh"

if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" >/dev/null
else
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target tick_bench mini_saver saver_driver >&2
# The saver itself: without it (not in the tree, or not building) its start-up, end of run and
# memory are skipped.
have_pelms=0
if cmake --build "$build" --target help 2>/dev/null | grep -qw Pelms; then
  if cmake --build "$build" -j"$(nproc)" --target Pelms >&2; then
    have_pelms=1
  else
    echo "bench.sh: Pelms.scr does not build" >&2
  fi
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/pelms-bench.XXXXXX")
xvfb_pid=
made_prefixes=()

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

Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$work/display" \
  </dev/null >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "bench.sh: Xvfb failed" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "bench.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
unset WAYLAND_DISPLAY
export WINEARCH=win32 WINEDEBUG=-all
export WINEPREFIX=$work/stray

# The template prefix, made and cached exactly as scripts/test.sh does (same recipe, same
# cache in the build directory, so either script reuses the other's); keep the two in step.
recipe=1
wine_id="$(wine --version)-$(dpkg-query -W -f='${Version}' wine32:i386 2>/dev/null)-r$recipe"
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
    || { cat "$work/wineboot.log" >&2; echo "bench.sh: wineboot failed" >&2; return 1; }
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
    || { cat "$work/wineboot.log" >&2; echo "bench.sh: template settings not written" >&2; return 1; }
  # Shell folders linked to $HOME become plain directories of the prefix.
  local l
  for l in "$t"/drive_c/users/*/*; do
    if [ -L "$l" ]; then rm "$l" && mkdir "$l"; fi
  done
  rm -f "$t/wineserver"
}

cache=$build/wine-template
if [ -f "$cache/id" ] && [ "$(cat "$cache/id")" = "$wine_id" ] \
   && [ -f "$cache/manifest" ] && [ "$(manifest "$cache/prefix")" = "$(cat "$cache/manifest")" ]; then
  template=$cache/prefix
else
  echo "bench.sh: preparing the Wine template prefix" >&2
  make_template "$work/template"
  template=$work/template
  rm -rf "$cache" "$cache.new.$$"
  mkdir -p "$cache.new.$$"
  cp -al "$template" "$cache.new.$$/prefix" 2>/dev/null || cp -a "$template" "$cache.new.$$/prefix"
  manifest "$cache.new.$$/prefix" >"$cache.new.$$/manifest"
  echo "$wine_id" >"$cache.new.$$/id"
  mv -T "$cache.new.$$" "$cache" 2>/dev/null || rm -rf "$cache.new.$$"
fi
mkdir "$work/run"
if [ "$(stat -c %d "$template")" != "$(stat -c %d "$work/run")" ]; then
  cp -a "$template" "$work/template-copy"
  template=$work/template-copy
fi
export KIV_WINE_TEMPLATE=$template KIV_WINE_RUNDIR=$work/run KIV_TEST_TIMEOUT=600

# Runs one program in a fresh prefix and keeps its figures; a failure is reported and the
# run goes on with the next program.
failed=0
run() {
  if "$root/scripts/wine-run.sh" "$@" >"$work/out" 2>"$work/err"; then
    cat "$work/out" >>"$work/results"
  else
    cat "$work/out" "$work/err" >&2
    echo "bench.sh: $* failed" >&2
    failed=1
  fi
}
winpath() { local p=$1; echo "Z:${p//\//\\}"; }

bench=$build/bench
pelms=$build/app/Pelms.scr
settings=("20 30 60" "120 100 200" "10000 10 256")
touch "$work/results"

echo "bench.sh: tick" >&2
for s in "${settings[@]}"; do
  # shellcheck disable=SC2086
  run "$bench/tick_bench.exe" /s $s
done
if [ "$have_pelms" = 1 ]; then
  echo "bench.sh: start-up and end of run ($repeats runs each)" >&2
  run "$bench/saver_driver.exe" startup "$repeats" \
    "$(winpath "$bench/MiniSaver.scr")" "$(winpath "$pelms")"
  echo "bench.sh: memory" >&2
  run "$bench/saver_driver.exe" memory "$(winpath "$bench/MiniSaver.scr")"
  # The caps (10000 pelms) lie beyond the stored settings' ranges: tick_bench's figure only.
  for s in "${settings[@]:0:2}"; do
    # shellcheck disable=SC2086
    run "$bench/saver_driver.exe" memory "$(winpath "$pelms")" $s
  done
else
  echo "bench.sh: no Pelms.scr: start-up, end of run and the saver's memory skipped" >&2
fi

# The table.
awk '
  $1 == "tick" {
    if (!tick++) {
      print "Tick (median of single ticks, microseconds)"
      printf "  %-24s %6s %10s %10s %7s %12s %12s %14s\n", "setting", "ticks", "floor", "form", "ratio", "allocs/tick", "first tick", "peak WS KiB"
    }
    printf "  %-24s %6s %10s %10s %7s %12s %12s %14s\n", $2 " x " $3 ", " $4 " col", $5, $6, $7, $8, $9, $11, $12
  }
  $1 == "startup" { su[$2] = $3; sumin[$2] = $4; order[++n] = $2 }
  $1 == "end" { en[$2] = $3; enmax[$2] = $4 }
  $1 == "memory" { mem[++m] = sprintf("  %-12s %-24s %10s", $2, ($3 == "-" ? "-" : $3 " x " $4 ", " $5 " col"), $6) }
  END {
    if (n) {
      print ""
      print "Start-up: process start to first painted tick (ms; median, min)"
      for (i = 1; i <= n; i++) printf "  %-12s %8s %8s\n", order[i], su[order[i]], sumin[order[i]]
      if (n == 2 && su[order[1]] > 0) printf "  ratio %s / %s: %.2f\n", order[2], order[1], su[order[2]] / su[order[1]]
      print ""
      print "End of run: mouse move beyond the threshold to process exit (ms; median, max)"
      for (i = 1; i <= n; i++) printf "  %-12s %8s %8s\n", order[i], en[order[i]], enmax[order[i]]
    }
    if (m) {
      print ""
      print "Peak working set after 2 s of animation (KiB)"
      for (i = 1; i <= m; i++) print mem[i]
    }
  }' "$work/results"
exit $failed
