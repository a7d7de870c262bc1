#!/bin/bash
# The benchmarks: builds, then runs the bench/ programs under Wine on a private X server and
# prints a short table. Not part of the tests or of CI (CI only builds the programs).
#
#   BUILD_DIR  build directory (default: build/ in the checkout)
#   REPEATS    start-up runs of each saver (default 10)
#
# Each program runs in a fresh clone of the Wine template prefix through scripts/wine-run.sh.
# Nothing here touches ~/.wine or the user's display; every process started here is ended on
# exit.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
repeats=${REPEATS:-10}

wine_env_configure
cmake --build "$build" -j"$(nproc)" --target tick_bench mini_saver saver_driver >&2
# The saver itself: without it (not in the tree, or not building) its start-up, end of run and
# memory are skipped. (The whole target list is read: grep -q would end the pipe early, and the
# build tool's broken pipe would fail the test under pipefail.)
have_pelms=0
if cmake --build "$build" --target help 2>/dev/null | grep -w Pelms >/dev/null; then
  if cmake --build "$build" -j"$(nproc)" --target Pelms >&2; then
    have_pelms=1
  else
    echo "bench.sh: Pelms.scr does not build" >&2
  fi
fi

wine_env_work bench
wine_env_xvfb
# The same template and cache as scripts/test.sh, so either script reuses the other's.
wine_env_template
export KIV_TEST_TIMEOUT=600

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
