#!/usr/bin/env bash
# Takes the README's pictures again as a user sees them: the demo on a virtual screen of
# 1280x800 with the openbox window manager, so that windows have their frames and maximised
# windows their size. Needs a build (scripts/build.sh) and the packages xvfb and openbox.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)/demo"
export CHRONODEX_CONFIG="$root/chronodex.ini"
if [ ! -f "$root/data/chronodex.sqlite" ]; then
  mkdir -p "$root"
  ./build/programs/cli/chronodex-cli init "$root/data" --export "$root/export" --demo
fi
screen="${SCREENSHOT_DISPLAY:-:97}"
Xvfb "$screen" -screen 0 1280x800x24 -nolisten tcp &
xvfb=$!
trap 'kill "${wm:-}" "$xvfb" 2>/dev/null || true' EXIT
sleep 1
DISPLAY="$screen" openbox &
wm=$!
sleep 1
program=./build/programs/chronodex/chronodex
DISPLAY="$screen" "$program" --screenshot docs/screenshots/main-window.png --menu MTblDept
DISPLAY="$screen" "$program" --screenshot-period docs/screenshots/period-dialog.png
echo "docs/screenshots/main-window.png and period-dialog.png written"
