#!/usr/bin/env bash
# Backs up a folder of table-like data (200 MB by default) at level max with our archive engine
# and compresses the same bytes with `gzip -9`, in one run, and prints both throughputs.
#   bench/backup/compare_gzip.sh [MEGABYTES]
# Uses build/programs/cli/chronodex-cli (or $CHRONODEX_CLI); the data goes to a temporary folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cli="${CHRONODEX_CLI:-$root/build/programs/cli/chronodex-cli}"
megabytes="${1:-200}"
[ -x "$cli" ] || { echo "build chronodex-cli first ($cli)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/chronodex-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"

# Eight tables of equal size: rows of punch records, cards and punch days, with the spread of
# values (employees, dates, times, codes) that a year of attendance data shows.
files=8
per_file=$(( megabytes * 1024 * 1024 / files ))
for i in $(seq 1 "$files"); do
  awk -v seed="$i" -v limit="$per_file" 'BEGIN {
    srand(seed); size = 0
    while (size < limit) {
      emp = int(rand() * 400) + 1; card = 100000 + emp * 7
      d = int(rand() * 365); month = int(d / 31) % 12 + 1; day = d % 28 + 1
      h = 6 + int(rand() * 12); m = int(rand() * 60); s = int(rand() * 60)
      line = sprintf("\"%d\",\"%d\",\"%d\",\"%02d/%02d/24\",\"%02d:%02d:%02d\",\"%s\",\"%d\",\"%d\",\"%.2f\",\"%.2f\",\"%s\",\"%d\",\"%s\",\"%s\"\r\n",
                     int(emp % 3) + 1, emp, card, day, month, h, m, s, (rand() < 0.9 ? "@" : "A"),
                     int(rand() * 16), emp % 12 + 100, 7.5 + rand() * 2, rand() * 1.5,
                     (rand() < 0.97 ? "" : "E"), int(rand() * 4), "Dept" (emp % 9), "Modele" (emp % 3))
      printf "%s", line; size += length(line)
    }
  }' > "$work/data/table$i.db"
done
bytes=$(cat "$work"/data/* | wc -c)
cat "$work"/data/* > /dev/null  # both runs read from the page cache

now() { date +%s.%N; }
t0=$(now)
"$cli" backup create "$work/out.bck" --folder "$work/data" --level max > /dev/null
t1=$(now)
cat "$work"/data/* | gzip -9 > "$work/out.gz"
t2=$(now)

awk -v b="$bytes" -v ours="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" \
    -v gz="$(awk -v a="$t1" -v b="$t2" 'BEGIN { print b - a }')" \
    -v asize="$(stat -c %s "$work/out.bck")" -v gsize="$(stat -c %s "$work/out.gz")" 'BEGIN {
  mb = b / 1048576
  printf "data: %.1f MB in 8 tables, %d cores\n", mb, '"$(nproc)"'
  printf "archive engine, level max: %6.2f s  %7.1f MB/s  ratio %.2f\n", ours, mb / ours, b / asize
  printf "gzip -9                  : %6.2f s  %7.1f MB/s  ratio %.2f\n", gz, mb / gz, b / gsize
  printf "throughput of the engine / gzip -9: %.2f\n", gz / ours
}'
