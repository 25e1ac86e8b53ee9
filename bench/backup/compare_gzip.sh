#!/usr/bin/env bash
# Backs up a data folder of table-like data (200 MB by default) at level max with our archive engine
# and compresses the same bytes with `gzip -9`, in one run, and prints both throughputs.
#   bench/backup/compare_gzip.sh [MEGABYTES]
# Uses build/programs/cli/chronodex-cli (or $CHRONODEX_CLI) and the sqlite3 shell; the data goes to a
# temporary folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cli="${CHRONODEX_CLI:-$root/build/programs/cli/chronodex-cli}"
megabytes="${1:-200}"
[ -x "$cli" ] || { echo "build chronodex-cli first ($cli)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/chronodex-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"

# A data folder as an installation has it: the store "chronodex.sqlite" (about three quarters:
# punch days and imported punches with their indexes) and punch data files (the rest), with the
# spread of values (employees, dates, times, codes) that a year of attendance shows.
punch_rows=$(( megabytes * 2727 ))
import_rows=$(( megabytes * 5454 ))
sqlite3 "$work/data/chronodex.sqlite" > /dev/null <<SQL
PRAGMA journal_mode=WAL;
CREATE TABLE punch(Num_succ INTEGER, Date_trav TEXT, Succ_rsp INTEGER, Num_emp INTEGER, Num_dep INTEGER,
  Modele TEXT, Deb_jour REAL, Dep1 REAL, Ret1 REAL, Dep2 REAL, Ret2 REAL, Fin_jour REAL, Hrs_trav REAL,
  Hrs_prime REAL, CAuthorisation INTEGER, PRIMARY KEY(Num_succ, Date_trav, Succ_rsp, Num_emp, Num_dep));
CREATE TABLE Import(Num_succ INTEGER, Card_id INTEGER, Date_trav TEXT, Punch_time REAL, Code_val TEXT,
  Super_id INTEGER, Field14 TEXT);
CREATE INDEX ixImportPunchTime ON Import(Num_succ, Date_trav, Punch_time);
WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT $punch_rows)
INSERT OR IGNORE INTO punch SELECT x % 3 + 1, date('2020-01-01', '+' || (x / 400) || ' days'), x % 3 + 1,
  x % 400 + 1, x % 9 + 100, 'MOD' || (x % 3), 0.25 + (abs(random()) % 60) / 1440.0,
  0.4 + (abs(random()) % 30) / 1440.0, 0.42 + (abs(random()) % 30) / 1440.0, 0.5, 0.52,
  0.7 + (abs(random()) % 60) / 1440.0, 7.5 + (abs(random()) % 120) / 60.0, (abs(random()) % 90) / 60.0, x % 2
  FROM c;
WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT $import_rows)
INSERT INTO Import SELECT x % 3 + 1, 100000 + (x % 400) * 7, date('2020-01-01', '+' || (x / 1600) || ' days'),
  (abs(random()) % 86400) / 86400.0, CASE WHEN x % 10 = 0 THEN 'A' ELSE '@' END,
  CASE WHEN x % 10 = 0 THEN 100007 ELSE 0 END, CASE WHEN x % 50 = 0 THEN 'E' ELSE '' END FROM c;
PRAGMA wal_checkpoint(TRUNCATE);
SQL
files=2
per_file=$(( megabytes * 1024 * 1024 / 4 / files ))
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
  }' > "$work/data/punch$i.dat"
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
  printf "data: %.1f MB (store and punch data files), %d cores\n", mb, '"$(nproc)"'
  printf "archive engine, level max: %6.2f s  %7.1f MB/s  ratio %.2f\n", ours, mb / ours, b / asize
  printf "gzip -9                  : %6.2f s  %7.1f MB/s  ratio %.2f\n", gz, mb / gz, b / gsize
  printf "throughput of the engine / gzip -9: %.2f\n", gz / ours
}'
