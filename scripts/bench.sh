#!/bin/bash
# The benchmarks: builds, then runs the bench/ programs under Wine on a private X server and
# prints a short table. Not part of the tests or of CI (CI only builds the programs).
#
#   BUILD_DIR  build directory (default: build/ in the checkout)
#   ROUNDS     rounds of every measurement (default 3); the table gives medians and ranges
#   REPEATS    start-up runs of each saver per round (default 10)
#   SECONDS_STEADY  length of each steady-run measurement (default 10)
#   PARTS      the measurements to make (default "tick startup steady memory")
#   PELMS      the saver to run for start-up, end of run, steady run and memory (default: the
#              build's build/app/Pelms.scr; another build's, to compare)
#
# Each program runs in a fresh clone of the Wine template prefix through scripts/wine-run.sh.
# Nothing here touches ~/.wine or the user's display; every process started here is ended on
# exit. The steady runs are measured from outside the emulation with perf (task-clock and
# the raw_syscalls:sys_enter tracepoint of the saver's process, task-clock of its prefix's
# wineserver), which needs perf and the permission to count another process's events.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
rounds=${ROUNDS:-3}
repeats=${REPEATS:-10}
steady_seconds=${SECONDS_STEADY:-10}
parts=" ${PARTS:-tick startup steady memory} "
want() { [[ $parts == *" $1 "* ]]; }

wine_env_configure
cmake --build "$build" -j"$(nproc)" --target tick_bench mini_saver floor_saver saver_driver >&2
# The saver itself: without it (not in the tree, or not building) its start-up, end of run,
# steady run and memory are skipped. (The whole target list is read: grep -q would end the
# pipe early, and the build tool's broken pipe would fail the test under pipefail.)
have_pelms=0
if cmake --build "$build" --target help 2>/dev/null | grep -w Pelms >/dev/null; then
  if cmake --build "$build" -j"$(nproc)" --target Pelms >&2; then
    have_pelms=1
  else
    echo "bench.sh: Pelms.scr does not build" >&2
  fi
fi
if want steady && ! perf stat -e task-clock,raw_syscalls:sys_enter -- true >/dev/null 2>&1; then
  echo "bench.sh: perf cannot count system calls here: steady runs skipped" >&2
  parts=${parts/ steady / }
fi

wine_env_work bench
wine_env_xvfb
# The same template and cache as scripts/test.sh, so either script reuses the other's.
wine_env_template
export KIV_TEST_TIMEOUT=600

# Runs one program in a fresh prefix and keeps its figures, tagged with the round; a failure
# is reported and the run goes on with the next program.
failed=0
round=0
run() {
  if "$root/scripts/wine-run.sh" "$@" >"$work/out" 2>"$work/err"; then
    sed "s/^/$round /" "$work/out" >>"$work/results"
  else
    cat "$work/out" "$work/err" >&2
    echo "bench.sh: $* failed" >&2
    failed=1
  fi
}
winpath() { local p=$1; echo "Z:${p//\//\\}"; }

# The process of the run's prefix whose name is $1 (the saver's file name, or wineserver).
prefix_process() {
  local f p
  for f in $(grep -lzF "WINEPREFIX=$work/run/" /proc/[0-9]*/environ 2>/dev/null); do
    p=${f#/proc/}; p=${p%/environ}
    case $(cat "/proc/$p/comm" 2>/dev/null) in "$1"|"$1"64) echo "$p"; return 0 ;; esac
  done
  return 1
}

# One steady run: the saver $1 (a path) with settings $2 (empty: its defaults; "args" after
# them: given on its command line too). From 1 s after its first painted tick, perf counts
# for $steady_seconds s. Keeps: steady <name> <setting> <cpu ms> <syscalls per 100 ms>
# <server cpu ms>.
steady() {
  local saver=$1 setting=$2 name label drv pid server ok=1
  name=$(basename "$saver")
  label=${setting% args}; label=${label:-defaults}; label=${label// /x}
  rm -f "$work/ready" "$work/perf.saver" "$work/perf.server"
  # shellcheck disable=SC2086
  "$root/scripts/wine-run.sh" "$bench/saver_driver.exe" steady "$(winpath "$work/ready")" \
    "$steady_seconds" "$(winpath "$saver")" $setting >"$work/out" 2>"$work/err" &
  drv=$!
  for _ in $(seq 600); do
    [ -e "$work/ready" ] && break
    kill -0 "$drv" 2>/dev/null || break
    sleep 0.05
  done
  if [ -e "$work/ready" ] && pid=$(prefix_process "$name") && server=$(prefix_process wineserver); then
    perf stat -x, -e task-clock,raw_syscalls:sys_enter -p "$pid" -o "$work/perf.saver" \
      -- sleep "$steady_seconds" &
    local p1=$!
    perf stat -x, -e task-clock -p "$server" -o "$work/perf.server" -- sleep "$steady_seconds" &
    local p2=$!
    wait "$p1" || ok=0
    wait "$p2" || ok=0
  else
    ok=0
  fi
  wait "$drv" || ok=0
  if [ $ok = 1 ]; then
    awk -F, -v r="$round" -v n="${name%.*}" -v s="$label" -v secs="$steady_seconds" '
      FILENAME ~ /saver$/ && $3 ~ /task-clock/ { cpu = $1 }
      FILENAME ~ /saver$/ && $3 ~ /sys_enter/ { calls = $1 }
      FILENAME ~ /server$/ && $3 ~ /task-clock/ { srv = $1 }
      END { printf "%s steady %s %s %.1f %.1f %.1f\n", r, n, s, cpu, calls / (secs * 10), srv }
    ' "$work/perf.saver" "$work/perf.server" >>"$work/results"
  else
    cat "$work/out" "$work/err" >&2
    echo "bench.sh: steady run of $name ($label) failed" >&2
    failed=1
  fi
}

bench=$build/bench
pelms=${PELMS:-$build/app/Pelms.scr}
floor=$bench/FloorSaver.scr
settings=("20 30 60" "120 100 200" "10000 10 256")
touch "$work/results"

for round in $(seq "$rounds"); do
  echo "bench.sh: round $round of $rounds (load: $(cut -d' ' -f1-3 /proc/loadavg))" >&2
  if want tick; then
    echo "bench.sh: tick" >&2
    for s in "${settings[@]}"; do
      # shellcheck disable=SC2086
      run "$bench/tick_bench.exe" /s $s
    done
  fi
  [ "$have_pelms" = 1 ] || continue
  if want startup; then
    echo "bench.sh: start-up and end of run ($repeats runs each)" >&2
    run "$bench/saver_driver.exe" startup "$repeats" \
      "$(winpath "$bench/MiniSaver.scr")" "$(winpath "$pelms")"
  fi
  if want steady; then
    echo "bench.sh: steady run (${steady_seconds} s each)" >&2
    # The floor first in odd rounds, the saver first in even ones.
    for s in "" "120 100 200"; do
      if [ $((round % 2)) = 1 ]; then
        steady "$floor" "${s:+$s args}"; steady "$pelms" "$s"
      else
        steady "$pelms" "$s"; steady "$floor" "${s:+$s args}"
      fi
    done
  fi
  if want memory; then
    echo "bench.sh: memory" >&2
    run "$bench/saver_driver.exe" memory "$(winpath "$bench/MiniSaver.scr")"
    # The caps (10000 pelms) lie beyond the stored settings' ranges: tick_bench's figure only.
    for s in "${settings[@]:0:2}"; do
      # shellcheck disable=SC2086
      run "$bench/saver_driver.exe" memory "$(winpath "$pelms")" $s
    done
  fi
done
[ "$have_pelms" = 1 ] || echo "bench.sh: no Pelms.scr: start-up, end of run, steady run and the saver's memory skipped" >&2
echo "bench.sh: load at the end: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

# The table: for each figure the median over the rounds and, in brackets, their range. Ratios
# are taken within a round (the two measured side by side), then summarised the same way.
awk -v rounds="$rounds" '
  function add(key, v) { vals[key] = vals[key] " " v }
  function stat(key,   n, a, i, j, t, m) {
    n = split(vals[key], a, " ")
    if (!n) return "-"
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    m = n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    return n == 1 ? sprintf("%.4g", m) : sprintf("%.4g [%.4g-%.4g]", m, a[1], a[n])
  }
  $2 == "tick" {
    s = $3 " x " $4 ", " $5 " col"
    if (!(s in seen)) { seen[s] = 1; ticks[++nt] = s }
    add("tf" s, $7); add("tm" s, $8); add("tr" s, $8 / $7); add("ta" s, $10); add("t1" s, $12); add("tw" s, $13)
  }
  $2 == "startup" { if (!($3 in sname)) { sname[$3] = 1; sorder[++ns] = $3 } add("su" $3, $4); su[$1, $3] = $4 }
  $2 == "end" { add("en" $3, $4); add("ex" $3, $5); en[$1, $3] = $4 }
  $2 == "steady" {
    if (!($4 in stset)) { stset[$4] = 1; stord[++nst] = $4 }
    add("sc" $3 $4, $5); add("sy" $3 $4, $6); add("ss" $3 $4, $7)
    sc[$1, $3, $4] = $5; sy[$1, $3, $4] = $6; ss[$1, $3, $4] = $5 + $7
  }
  $2 == "memory" { mk = $3 " " ($4 == "-" ? "-" : $4 " x " $5 ", " $6 " col"); if (!(mk in mseen)) { mseen[mk] = 1; mord[++nm] = mk } add("mm" mk, $7) }
  END {
    printf "Medians over %d rounds, [range]\n", rounds
    if (nt) {
      print ""
      print "Tick (median of single ticks, microseconds)"
      printf "  %-22s %-24s %-24s %-22s %-8s %-22s %s\n", "setting", "floor", "form", "ratio", "allocs", "first tick", "peak WS KiB"
      for (i = 1; i <= nt; i++) { s = ticks[i]
        printf "  %-22s %-24s %-24s %-22s %-8s %-22s %s\n", s, stat("tf" s), stat("tm" s), stat("tr" s), stat("ta" s), stat("t1" s), stat("tw" s) }
    }
    if (ns == 2) {
      a = sorder[1]; b = sorder[2]
      for (r = 1; r <= rounds; r++) {
        if (su[r, a] > 0 && su[r, b] != "") add("sur", su[r, b] / su[r, a])
        if (en[r, a] > 0 && en[r, b] != "") add("enr", en[r, b] / en[r, a])
      }
      print ""
      print "Start-up: process start to first painted tick (ms; each round the median of its runs)"
      for (i = 1; i <= ns; i++) printf "  %-12s %s\n", sorder[i], stat("su" sorder[i])
      printf "  ratio %s / %s: %s\n", b, a, stat("sur")
      print ""
      print "End of run: mouse move beyond the threshold to process exit (ms; median of the runs, and their max)"
      for (i = 1; i <= ns; i++) printf "  %-12s %-26s max %s\n", sorder[i], stat("en" sorder[i]), stat("ex" sorder[i])
      printf "  ratio %s / %s: %s\n", b, a, stat("enr")
    }
    if (nst) {
      print ""
      print "Steady run, from 1 s after the first painted tick (CPU ms over the window; system calls per 100 ms;"
      print "the prefix wineserver\x27s CPU ms; ratios Pelms / FloorSaver within each round)"
      for (i = 1; i <= nst; i++) { s = stord[i]
        printf "  %s\n", s
        for (k = 1; k <= 2; k++) { n = k == 1 ? "FloorSaver" : "Pelms"
          printf "    %-11s cpu %-24s syscalls %-24s server %s\n", n, stat("sc" n s), stat("sy" n s), stat("ss" n s) }
        for (r = 1; r <= rounds; r++) if (sc[r, "FloorSaver", s] > 0 && sc[r, "Pelms", s] != "") {
          add("rc" s, sc[r, "Pelms", s] / sc[r, "FloorSaver", s])
          add("ry" s, sy[r, "Pelms", s] / sy[r, "FloorSaver", s])
          add("rt" s, ss[r, "Pelms", s] / ss[r, "FloorSaver", s])
        }
        printf "    ratios      cpu %-24s syscalls %-24s cpu with server %s\n", stat("rc" s), stat("ry" s), stat("rt" s)
      }
    }
    if (nm) {
      print ""
      print "Peak working set after 2 s of animation (KiB)"
      for (i = 1; i <= nm; i++) printf "  %-36s %s\n", mord[i], stat("mm" mord[i])
    }
  }' "$work/results"
exit $failed
