#!/usr/bin/env bash
# Runs benchmark programs against a throwaway PostgreSQL server, for their cases on a server store
# (named .../Server; they read the server's address from CHRONODEX_TEST_PGURL):
#   scripts/bench-server.sh PROGRAM [ARGUMENTS...] [-- PROGRAM [ARGUMENTS...]]...
# for example
#   scripts/bench-server.sh build/bench/db/db_bench --benchmark_filter=Server
#   scripts/bench-server.sh build/bench/db/db_bench -- build/bench/punch/convert_bench
# The server (scripts/testserver.sh) is started once for all the programs and stopped and removed
# on every way out, a failure or Ctrl-C too. The exit status is the first failing program's.
set -euo pipefail
if [ $# -eq 0 ] || [ "$1" = "--help" ] || [ "$1" = "-h" ]; then
  sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
  [ $# -eq 0 ] && exit 2 || exit 0
fi
here="$(cd "$(dirname "$0")" && pwd)"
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
