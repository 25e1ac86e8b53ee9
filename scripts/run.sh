#!/usr/bin/env bash
# Sets up the machine, builds the suite, creates the demo data folder once (demo/) with
# aliases in its own settings file, and starts the suite on it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
root="$(pwd)/demo"
export CHRONODEX_CONFIG="$root/chronodex.ini"
if [ ! -f "$root/data/chronodex.sqlite" ]; then
  mkdir -p "$root"
  ./build/programs/cli/chronodex-cli init "$root/data" --export "$root/export" --demo
fi
if [ -x ./build/programs/chronodex/chronodex ]; then
  exec ./build/programs/chronodex/chronodex "$@"
fi
echo "Demo data folder: $root/data (settings: $CHRONODEX_CONFIG)"
./build/programs/cli/chronodex-cli alias list
