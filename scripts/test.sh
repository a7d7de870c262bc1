#!/bin/bash
# The test command: installs what is missing, configures and builds, then runs every test under
# Wine on a private X server. Extra arguments go to ctest (e.g. scripts/test.sh -R vcl).
#
#   BUILD_DIR  build directory (default: build/ in the checkout)
#   CI         when set, the Wine template prefix is made afresh and not cached
#
# Each test runs in its own copy of one template prefix (scripts/wine-run.sh), on an X server
# of its own; the one started here serves runs with KIV_SHARED_DISPLAY=1. Nothing here touches
# ~/.wine or the user's display; every process started here is ended on exit.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
jobs=$(nproc)

wine_env_configure
cmake --build "$build" -j"$jobs"

wine_env_work test
wine_env_xvfb
wine_env_template ${CI:+fresh}

rc=0
ctest --test-dir "$build" -j"$jobs" --output-on-failure "$@" || rc=$?
exit $rc
