#!/usr/bin/env bash
# Configures and builds the whole project with both cores.
# BUILD_DIR (default build) and CMAKE_EXTRA_ARGS (e.g. -DCHRONODEX_WERROR=ON) adjust the build.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build_dir="${BUILD_DIR:-build}"
# shellcheck disable=SC2086
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_EXTRA_ARGS:-} >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
