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

# The process named $1 (a file name, or wineserver) of the prefix given as $2 (a path), or of
# any prefix of this script's runs. (The kernel keeps the first 15 characters of the name.)
prefix_process() {
  local f p want=${2:-$work/run/} name=${1:0:15}
  for f in $(grep -lzF "WINEPREFIX=$want" /proc/[0-9]*/environ 2>/dev/null); do
    p=${f#/proc/}; p=${p%/environ}
    case $(cat "/proc/$p/comm" 2>/dev/null) in "$name"|"$name"64) echo "$p"; return 0 ;; esac
  done
  return 1
}
prefix_of() { tr '\0' '\n' <"/proc/$1/environ" | sed -n 's/^WINEPREFIX=//p'; }

# One steady run of the floor and the saver side by side, at the same time, each in its own
# prefix on its own X server (wine-run.sh), so that both see the same load: settings $1
# (empty: the defaults). From 1 s after both first painted ticks, perf counts for
# $steady_seconds s. Keeps, for each: steady <name> <setting> <cpu ms> <syscalls per 100 ms>
# <server cpu ms>.
steady() {
  local setting=$1 label k ok=1 saver name pid server
  local -a drv=() pids=() perfs=()
  label=${setting:-defaults}; label=${label// /x}
  for k in 0 1; do
    rm -f "$work/ready.$k" "$work/perf.$k".*
    if [ $k = 0 ]; then
      # shellcheck disable=SC2086
      set -- "$(winpath "$floor")" ${setting:+$setting args}
    else
      # shellcheck disable=SC2086
      set -- "$(winpath "$pelms")" $setting
    fi
    "$root/scripts/wine-run.sh" "$bench/saver_driver.exe" steady "$(winpath "$work/ready.$k")" \
      "$steady_seconds" "$@" >"$work/out.$k" 2>"$work/err.$k" &
    drv+=($!)
  done
  for _ in $(seq 1200); do
    [ -e "$work/ready.0" ] && [ -e "$work/ready.1" ] && break
    kill -0 "${drv[0]}" 2>/dev/null && kill -0 "${drv[1]}" 2>/dev/null || break
    sleep 0.05
  done
  for k in 0 1; do
    saver=$([ $k = 0 ] && echo "$floor" || echo "$pelms")
    if [ -e "$work/ready.$k" ] && pid=$(prefix_process "$(basename "$saver")") &&
       server=$(prefix_process wineserver "$(prefix_of "$pid")"); then
      pids+=("$pid" "$server")
    else
      ok=0
    fi
  done
  if [ $ok = 1 ]; then
    for k in 0 1; do
      perf stat -x, -e task-clock,raw_syscalls:sys_enter -p "${pids[$((2 * k))]}" \
        -o "$work/perf.$k.saver" -- sleep "$steady_seconds" &
      perfs+=($!)
      perf stat -x, -e task-clock -p "${pids[$((2 * k + 1))]}" -o "$work/perf.$k.server" \
        -- sleep "$steady_seconds" &
      perfs+=($!)
    done
    for k in "${perfs[@]}"; do wait "$k" || ok=0; done
  fi
  for k in 0 1; do wait "${drv[$k]}" || ok=0; done
  if [ $ok = 1 ]; then
    for k in 0 1; do
      name=$([ $k = 0 ] && echo FloorSaver || echo Pelms)  # (PELMS may name another build)
      awk -F, -v r="$round" -v n="$name" -v s="$label" -v secs="$steady_seconds" '
        FILENAME ~ /saver$/ && $3 ~ /task-clock/ { cpu = $1 }
        FILENAME ~ /saver$/ && $3 ~ /sys_enter/ { calls = $1 }
        FILENAME ~ /server$/ && $3 ~ /task-clock/ { srv = $1 }
        END { printf "%s steady %s %s %.1f %.1f %.1f\n", r, n, s, cpu, calls / (secs * 10), srv }
      ' "$work/perf.$k.saver" "$work/perf.$k.server" >>"$work/results"
    done
  else
    cat "$work"/out.? "$work"/err.? >&2
    echo "bench.sh: steady run ($label) failed" >&2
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
    echo "bench.sh: steady run (${steady_seconds} s, the floor and the saver side by side)" >&2
    steady ""
    steady "120 100 200"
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
