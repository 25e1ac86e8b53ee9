#!/usr/bin/env bash
# Sets up the machine, builds everything with warnings as errors and runs every test.
#   --sanitize   builds into build-sanitize with the address and undefined-behaviour sanitizers
#                and runs the tests there (slower; see README.md)
# After the tests, the ordinary build is installed into a scratch folder, its installed programs
# run from there, and the Debian package is built (scripts/install-check.sh).
# Other arguments go to ctest. A throwaway PostgreSQL server runs for the tests on a server store
# (scripts/testserver.sh); without the server's programs those tests are skipped with a message,
# and CTest counts each such case as skipped. On a machine of more than two CPUs the tests run a
# second time pinned to two of them.
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=build
export CMAKE_EXTRA_ARGS="-DCHRONODEX_WERROR=ON -DCHRONODEX_SANITIZE=OFF"
ctest_args=()
for a in "$@"; do
  case "$a" in
    --sanitize)
      BUILD_DIR=build-sanitize
      # The benchmarks time nothing under the sanitizers; Qt's own leaks are not ours.
      # Warnings are not errors here: the instrumentation makes GCC warn falsely inside Qt's
      # headers (maybe-uninitialized, stringop-overread); the ordinary build checks the warnings.
      CMAKE_EXTRA_ARGS="-DCHRONODEX_WERROR=OFF -DCHRONODEX_SANITIZE=ON -DCHRONODEX_BUILD_BENCH=OFF"
      export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
      export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
      ;;
    *) ctest_args+=("$a") ;;
  esac
done
./scripts/build.sh
# shellcheck source=scripts/testserver.sh
. ./scripts/testserver.sh
trap stop_test_server EXIT
start_test_server
cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "${ctest_args[@]}"

# The first two CPUs this script may run on ("0-3,8" gives "0,1"), empty when it has fewer than
# three: a machine of many cores runs the suite once more on two, as a small machine runs it,
# so that a test that holds only with many threads or much speed fails here too.
two_of_many_cpus() {
  local allowed ranges cpus=() range from to c
  allowed="$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status 2>/dev/null)"
  IFS=',' read -ra ranges <<<"$allowed"
  for range in "${ranges[@]}"; do
    from="${range%-*}" to="${range#*-}"
    for ((c = from; c <= to && ${#cpus[@]} < 3; c++)); do cpus+=("$c"); done
  done
  [ ${#cpus[@]} -ge 3 ] && echo "${cpus[0]},${cpus[1]}"
  return 0
}
pinned="$(two_of_many_cpus)"
if [ -n "$pinned" ] && command -v taskset >/dev/null; then
  echo "Once more on two CPUs only ($pinned):"
  QT_QPA_PLATFORM=offscreen taskset -c "$pinned" ctest --output-on-failure --parallel 2 "${ctest_args[@]}"
fi

if [ "$BUILD_DIR" = build ]; then
  cd ..
  ./scripts/install-check.sh
fi
