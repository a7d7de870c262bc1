# Shared by scripts/test.sh, scripts/bench.sh and scripts/run.sh (sourced, never run): the build
# directory and its configuration, a work directory ended with everything started in it, a
# private X server, and the Wine template prefix that scripts/wine-run.sh clones for each run.
#
# Sourcing sets
#   root   the checkout
#   build  the build directory: $BUILD_DIR (made absolute), default build/ in the checkout
#   me     the sourcing script's name, for messages
# and the functions below set
#   work   the work directory (wine_env_work), removed on exit
#   xvfb_pid, end_prefixes  what the exit trap ends
#
# Nothing here touches ~/.wine or the user's display; every process started through these
# functions is ended on exit.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
case $build in /*) ;; *) build=$PWD/$build ;; esac
me=${0##*/}

# Installs what is missing and configures the build directory (the cross toolchain on the
# first configuration).
wine_env_configure() {
  "$root/scripts/setup.sh"
  if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" >/dev/null
  else
    cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
  fi
}

# Ends every Wine process whose environment names the prefix, then its server. This shell and
# the X server (started with the prefix in its environment, by run.sh) are spared: a killed
# Xvfb leaves its lock and socket behind.
wine_env_end_prefix() {
  local p=$1 f pids=()
  for f in $(grep -lzxF "WINEPREFIX=$p" /proc/[0-9]*/environ 2>/dev/null); do
    f=${f#/proc/}; f=${f%/environ}
    [ "$f" = $$ ] || [ "$f" = "$xvfb_pid" ] || pids+=("$f")
  done
  [ ${#pids[@]} -gt 0 ] && kill -KILL "${pids[@]}" 2>/dev/null
  WINEPREFIX=$p wineserver -k </dev/null >/dev/null 2>&1 || true
  WINEPREFIX=$p wineserver -w </dev/null >/dev/null 2>&1 || true
}

xvfb_pid=
end_prefixes=()
work=

_wine_env_cleanup() {
  local rc=$? p
  set +e
  trap '' INT TERM HUP
  # The prefixes named (a template while it was made, a script's own), those a killed wrapper
  # could not end, a stray one.
  for p in "${end_prefixes[@]}" "$work"/run/p.* "$work/stray"; do
    [ -d "$p" ] && wine_env_end_prefix "$p"
  done
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
  exit $rc
}

# wine_env_work <tag>: a fresh work directory, and the traps that end everything on exit.
wine_env_work() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/pelms-$1.XXXXXX")
  trap _wine_env_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM HUP
}

# wine_env_xvfb [log]: a private X server on a free display, exported as DISPLAY. The server's
# output goes to the log (default: in the work directory).
wine_env_xvfb() {
  local log=${1:-$work/xvfb.log}
  Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$work/display" \
    </dev/null >"$log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$log" >&2; echo "$me: Xvfb failed" >&2; exit 1; }
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "$me: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(head -n1 "$work/display")
  unset WAYLAND_DISPLAY
}

# The template prefix. Changing how it is made: bump the recipe.
_wine_env_recipe=2

# Manifest of the template's files: a run that rewrote a shared file in place shows up here.
_wine_env_manifest() {
  (cd "$1" && find . -path ./wineserver -prune -o -type f -printf '%P %s %T@\n' | LC_ALL=C sort | md5sum)
}

# wine_env_fonts <prefix>: Wine's own fonts (fonts-wine: MS Sans Serif, Tahoma, Marlett...)
# into the prefix's Windows fonts directory, the only place this Wine looks for them; without
# them a wider font stands in. Does nothing when they are there already.
wine_env_fonts() {
  local fonts=/usr/share/wine/fonts dest=$1/drive_c/windows/Fonts
  [ -f "$dest/tahoma.ttf" ] && return 0
  if [ -f "$fonts/tahoma.ttf" ]; then
    mkdir -p "$dest"
    cp "$fonts"/*.ttf "$fonts"/*.fon "$dest/" 2>/dev/null || true
  else
    echo "$me: Wine's fonts are missing ($fonts); dialogs will show a stand-in font" >&2
  fi
}

_wine_env_make_template() {
  local t=$1
  end_prefixes+=("$t")
  mkdir -p "$work/home"
  # No Mono/Gecko installers, no menu entries; HOME kept away from the user's.
  HOME=$work/home WINEPREFIX=$t WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
    wineboot -i </dev/null >"$work/wineboot.log" 2>&1 \
    || { cat "$work/wineboot.log" >&2; echo "$me: wineboot failed" >&2; return 1; }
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
    || { cat "$work/wineboot.log" >&2; echo "$me: template settings not written" >&2; return 1; }
  wine_env_fonts "$t"
  # Shell folders linked to $HOME become plain directories of the prefix.
  local l
  for l in "$t"/drive_c/users/*/*; do
    if [ -L "$l" ]; then rm "$l" && mkdir "$l"; fi
  done
  rm -f "$t/wineserver"
}

# wine_env_template [fresh]: the Wine environment of the runs and the template prefix they
# clone, exported as KIV_WINE_TEMPLATE and KIV_WINE_RUNDIR for scripts/wine-run.sh. The
# template is cached in the build directory (and reused while Wine and the recipe stay the
# same and its files are unchanged); with "fresh" it is made afresh and not cached.
wine_env_template() {
  local fresh=${1:-}
  export WINEARCH=win32 WINEDEBUG=-all
  # Anything that runs wine outside the wrapper lands here, never in ~/.wine.
  export WINEPREFIX=$work/stray

  local wine_id cache=$build/wine-template template
  # The prefix caches the fonts it found: a change of Wine's fonts makes a new template.
  wine_id="$(wine --version)-$(dpkg-query -W -f='${Version}' wine32:i386 2>/dev/null)"
  wine_id="$wine_id-fonts$(dpkg-query -W -f='${Version}' fonts-wine 2>/dev/null)-r$_wine_env_recipe"
  if [ -z "$fresh" ] && [ -f "$cache/id" ] && [ "$(cat "$cache/id")" = "$wine_id" ] \
     && [ -f "$cache/manifest" ] && [ "$(_wine_env_manifest "$cache/prefix")" = "$(cat "$cache/manifest")" ]; then
    template=$cache/prefix
  else
    echo "$me: preparing the Wine template prefix" >&2
    _wine_env_make_template "$work/template"
    template=$work/template
    if [ -z "$fresh" ]; then
      rm -rf "$cache" "$cache.new.$$"
      mkdir -p "$cache.new.$$"
      cp -al "$template" "$cache.new.$$/prefix" 2>/dev/null || cp -a "$template" "$cache.new.$$/prefix"
      _wine_env_manifest "$cache.new.$$/prefix" >"$cache.new.$$/manifest"
      echo "$wine_id" >"$cache.new.$$/id"
      mv -T "$cache.new.$$" "$cache" 2>/dev/null || rm -rf "$cache.new.$$"
    fi
  fi

  mkdir "$work/run"
  # Per-run prefixes are hard-link clones: they need the template on the same file system.
  if [ "$(stat -c %d "$template")" != "$(stat -c %d "$work/run")" ]; then
    cp -a "$template" "$work/template-copy"
    template=$work/template-copy
  fi
  export KIV_WINE_TEMPLATE=$template KIV_WINE_RUNDIR=$work/run
}
