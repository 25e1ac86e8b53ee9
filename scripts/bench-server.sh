#!/usr/bin/env bash
# Runs benchmark programs against a throwaway PostgreSQL server, for their cases on a server store
# (they read the server's address from CHRONODEX_TEST_PGURL):
#   scripts/bench-server.sh PROGRAM [ARGUMENTS...] [-- PROGRAM [ARGUMENTS...]]...
#   scripts/bench-server.sh --all [BUILD_DIR]   every server case, each beside its embedded or
#                                               psql counterpart (BUILD_DIR: build/ by default)
# for example
#   scripts/bench-server.sh build/bench/db/db_bench --benchmark_filter=Server
#   taskset -c 0-2 scripts/bench-server.sh --all   (the server and the programs on the same cores)
# The server (scripts/testserver.sh) is started once for all the programs and stopped and removed
# on every way out, a failure or Ctrl-C too. The exit status is the first failing program's.
set -euo pipefail
if [ $# -eq 0 ] || [ "$1" = "--help" ] || [ "$1" = "-h" ]; then
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
  [ $# -eq 0 ] && exit 2 || exit 0
fi
here="$(cd "$(dirname "$0")" && pwd)"
if [ "$1" = "--all" ]; then
  build="${2:-$here/../build}"
  set -- "$build/bench/db/db_bench" '--benchmark_filter=(Server|Psql|Embedded)' \
    -- "$build/bench/punch/punch_bench" '--benchmark_filter=BM_ConvertBothStores|BM_ConvertOnServer' \
    -- "$build/bench/import/import_bench" '--benchmark_filter=OnServer' \
    -- "$build/bench/punch/authorisation_bench" \
    -- "$build/bench/deletion/deletepunch_bench" '--benchmark_filter=BothStores' \
    -- "$build/bench/export/export_bench" \
    -- "$build/bench/reports/report_bench" '--benchmark_filter=BothStores' \
    -- "$build/bench/punch/punchwindow_bench" '--benchmark_filter=OpenOnTheLastDay|SearchByEmployee' \
    -- "$build/bench/masterdata/retardwindow_bench" \
    -- "$build/bench/import/importreview_bench"
fi
# shellcheck source=scripts/testserver.sh
. "$here/testserver.sh"
trap stop_test_server EXIT
trap 'exit 130' INT TERM
start_test_server
if [ -z "${CHRONODEX_TEST_PGURL:-}" ]; then
  echo "*** No test server: the benchmark cases on a server store will report that and end." >&2
fi
status=0
run=()
run_one() {
  [ ${#run[@]} -eq 0 ] && return 0
  echo "== ${run[*]}"
  local rc=0
  "${run[@]}" || rc=$?
  if [ "$status" -eq 0 ]; then status=$rc; fi
  run=()
}
for a in "$@"; do
  if [ "$a" = "--" ]; then
    run_one
  else
    run+=("$a")
  fi
done
run_one
exit "$status"
