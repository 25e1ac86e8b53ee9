#!/usr/bin/env bash
# Sets up the machine, builds the suite, creates the demo once (demo/: its data folder, export
# folder and a settings file of its own) and starts the main program on it, in the demo's folder.
# The demo's three clocks are simulators on pseudo-terminals, started here with the punches the
# demo gave them and named in the demo's [Ports]; they are stopped when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
build="$(pwd)/build/programs"
root="$(pwd)/demo"
export CHRONODEX_CONFIG="$root/chronodex.ini"
if [ ! -f "$root/data/chronodex.sqlite" ]; then
  mkdir -p "$root"
  "$build/cli/chronodex-cli" init "$root/data" --export "$root/export" --demo
fi

clock_pids=()
stop_clocks() {
  local pid
  for pid in "${clock_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${clock_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
}
trap stop_clocks EXIT

# Starts one simulated clock from its records file (clocksim's format; the header line
# "# options:" gives its link's options) and adds "PORT=DEVICE" for the [Ports] section.
ports=()
start_clock() {
  local records="$1" port options device fd
  port="$(basename "$records" .txt)"
  options="$(sed -n 's/^# options://p' "$records")"
  # clocksim names its pseudo-terminal on its first line once the terminal is open.
  # shellcheck disable=SC2086
  exec {fd}< <(exec "$build/clocksim/clocksim" --records "$records" --sessions 0 $options 2>>"$root/clocksim.log")
  clock_pids+=("$!")
  if ! read -r -t 30 device <&"$fd" || [ -z "$device" ]; then
    echo "The simulated clock of $port did not start; see $root/clocksim.log" >&2
    exit 1
  fi
  ports+=("$port=$device")
}

for records in "$root"/data/Clocks/COM*.txt; do
  if [ -f "$records" ]; then
    start_clock "$records"
  fi
done
if [ ${#ports[@]} -eq 0 ]; then
  echo "This demo has no simulated clocks (made by an older version): delete $root to make it again." >&2
fi
# The other sections of the settings file stay as they are; [Ports] names the simulators.
settings_new="$CHRONODEX_CONFIG.new"
{
  awk '/^\[/ { skip = ($0 == "[Ports]") } !skip' "$CHRONODEX_CONFIG" 2>/dev/null || true
  echo "[Ports]"
  if [ ${#ports[@]} -gt 0 ]; then printf '%s\n' "${ports[@]}"; fi
} >"$settings_new"
mv "$settings_new" "$CHRONODEX_CONFIG"

# The punch data files of the polls, the import's Reject.dat and the backups go into the
# programs' current folder: the demo's, never the checkout.
cd "$root"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "No display (DISPLAY is not set): the windows need one; chronodex-cli works without." >&2
elif [ -x "$build/chronodex/chronodex" ]; then
  "$build/chronodex/chronodex" "$@"
  exit $?
fi
echo "Demo data folder: $root/data (settings: $CHRONODEX_CONFIG)"
"$build/cli/chronodex-cli" alias list
