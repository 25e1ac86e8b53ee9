#!/usr/bin/env bash
# Checks the Windows build of scripts/build-windows.sh under Wine, against this machine's own
# build (build/, made by scripts/build.sh when missing):
#   - the installer installs silently, with its start-menu entries, and makes the aliases;
#   - the demo's road (init --demo, import, convert, export sage, report daily, backup create and
#     restore) gives the same rows (dumps of every table but the journal), the same Sage file and
#     the same report text as on Linux, and both roads are timed;
#   - chronodex.exe --screenshot shows the main window (on a virtual screen of its own);
#   - the test programs built for Windows pass;
#   - the uninstaller removes the programs and keeps the data.
# Not part of the default tests. Wine's own prefix and the scratch folders live in a temporary
# folder, removed at the end (KEEP=1 keeps it). DISPLAY_NUMBER (default 71) is the virtual screen.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
win_build="${BUILD_DIR:-build-windows}"
linux_build="${LINUX_BUILD_DIR:-build}"
display_number="${DISPLAY_NUMBER:-71}"
setup="$root/$win_build/chronodex-setup.exe"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
missing=()
for p in wine64 wine xvfb; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
wine="${WINE:-/usr/lib/wine/wine64}"
[ -f "$setup" ] || { echo "test-windows: no $setup; run scripts/build-windows.sh first" >&2; exit 1; }
[ -x "$linux_build/programs/cli/chronodex-cli" ] || BUILD_DIR="$linux_build" ./scripts/build.sh >/dev/null

scratch="$(mktemp -d "${TMPDIR:-/tmp}/chronodex-wine.XXXXXX")"
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  WINEPREFIX="$scratch/prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  if [ -z "${KEEP:-}" ]; then rm -rf "$scratch"; else echo "kept $scratch"; fi
}
trap cleanup EXIT
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
drive_c="$WINEPREFIX/drive_c"
failures=0 passes=0
pass() { echo "ok   $*"; passes=$((passes + 1)); }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
check() {
  local what="$1"
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
# A Windows program's output, its line ends as here; a program that hangs fails its step. The
# output goes through a file, not a pipe: a Wine service that the program starts (winedevice)
# inherits it and would hold a pipe open long after the program ended.
win() {
  local status=0
  timeout 300 "$wine" "$@" >"$scratch/win.out" || status=$?
  tr -d '\r' <"$scratch/win.out"
  return "$status"
}
now_ms() { date +%s%3N; }

# The virtual screen first: the prefix's desktop process, started with the prefix, serves every
# later window of the prefix, and one started without a screen never shows any (the main window's
# picture then waited for good).
Xvfb ":$display_number" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display_number"
echo "== Wine prefix in $WINEPREFIX"
"$wine" wineboot -i >/dev/null 2>&1

echo "== installer ($(du -h "$setup" | cut -f1))"
# Installed in French, the clerks' language: Windows' language under Wine follows LANG, and a
# French locale of its own (LOCPATH) keeps the accented names of the menu writable.
mkdir -p "$scratch/locale"
localedef -i fr_FR -f UTF-8 "$scratch/locale/fr_FR.UTF-8" 2>/dev/null || true
french=(env LOCPATH="$scratch/locale" LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8)
data_dir='C:\ChronodexDemo'
data_unix="$drive_c/ChronodexDemo"
# Without /D=: the default folder (Wine would quote a /D= with a space, which NSIS does not read).
check "the installer ends with status 0" "${french[@]}" "$wine" "$setup" /S "/DATA=$data_dir"
programs="$drive_c/Program Files/Chronodex"
for p in chronodex chronodex-cli poll backup createalias uninstall; do
  check "installed $p.exe" test -f "$programs/$p.exe"
done
check "installed Qt's French texts" test -f "$programs/translations/qtbase_fr.qm"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Chronodex"
check "French start-menu entries" test -f "$menu/Chronodex.lnk" -a -f "$menu/Horloges Chronodex.lnk" \
  -a -f "$menu/Sauvegarde Chronodex.lnk" -a -f "$menu/Désinstaller Chronodex.lnk"
settings="$(find "$drive_c/users" -path '*AppData/Roaming/Chronodex/chronodex.ini' -print -quit)"
check "the settings file is under %APPDATA%" test -n "$settings"
check "createalias made QTA for the chosen folder" grep -qF 'PATH=C:\\ChronodexDemo"' "$settings"
cli="$programs/chronodex-cli.exe"

# A step of the road that fails ends it (errexit does not hold inside a check).
step() {
  "$@" || { echo "test-windows: the step failed: $*" >&2; exit 1; }
}

# The same road on both systems; each step's output goes to a log, the dumps to a folder.
# Arguments: system (linux|windows), a runner, the data folder, the export folder.
road() {
  local system="$1" out="$scratch/$1" run
  mkdir -p "$out"
  if [ "$system" = linux ]; then
    run() { "$root/$linux_build/programs/cli/chronodex-cli" "$@"; }
    export CHRONODEX_CONFIG="$out/chronodex.ini"
    local data="$out/data" export_dir="$out/export" archive="$out/demo.bck" restored="$out/restored"
    local work="$out"
  else
    run() { win "$cli" "$@"; }
    unset CHRONODEX_CONFIG
    local data="$data_dir" export_dir="$data_dir\\Export" archive='C:\demo.bck' restored='C:\Restored'
    local work="$data_unix"
  fi
  (
    cd "$work" || exit 1
    step run init "$data" --export "$export_dir" --demo >"$out/init.log"
    local t0
    t0=$(now_ms)
    if [ "$system" = linux ]; then
      step run import "$data"/Archive/*.dat >"$out/import.log"
    else
      step run import "$data\\Archive\\*.dat" >"$out/import.log"
    fi
    step run convert >"$out/convert.log"
    step run export sage --branch 1 >"$out/export.log"
    step run report daily --branch 1 --pdf daily.pdf >"$out/report.log"
    echo $(($(now_ms) - t0)) >"$out/road-ms"
    step run report daily --branch 1 --text >"$out/daily.txt"
    mkdir -p "$out/dumps"
    for t in System Lang Card Departement Code Model punch Import Retard Hrsdept Budget Poll_setup Cloture; do
      step run dump "$t.db" --csv >"$out/dumps/$t.csv"
    done
    step run backup create "$archive" >"$out/backup.log"
    step run backup info "$archive" >"$out/backup-info.log"
    step run backup restore "$archive" --to "$restored" >"$out/restore.log"
    step run alias set QTA "$restored" >/dev/null
    mkdir -p "$out/restored-dumps"
    for t in System Card punch Import Retard Hrsdept; do
      step run dump "$t.db" --csv >"$out/restored-dumps/$t.csv"
    done
    step run alias set QTA "$data" >/dev/null
  )
}

echo "== the demo's road on Linux"
check "the road runs on Linux" road linux
echo "== the demo's road under Wine"
check "the road runs under Wine" road windows
L="$scratch/linux" W="$scratch/windows"
for dump in "$L"/dumps/*.csv; do
  t="$(basename "$dump" .csv)"
  check "same rows in $t" cmp -s "$dump" "$W/dumps/$t.csv"
done
check "same Sage file (poin01.dbf)" cmp -s "$L/export/poin01.dbf" "$data_unix/Export/poin01.dbf"
check "same daily report text" cmp -s "$L/daily.txt" "$W/daily.txt"
check "same daily report pages and lines" test "$(grep -o '([0-9]* pages, [0-9]* lignes)' "$L/report.log")" = \
  "$(grep -o '([0-9]* pages, [0-9]* lignes)' "$W/report.log")"
check "the daily report is a PDF" test "$(head -c 4 "$data_unix/daily.pdf")" = "%PDF"
check "the archive stores Windows paths" grep -qi 'c:\\chronodexdemo\\' "$W/backup-info.log"
for dump in "$W"/restored-dumps/*.csv; do
  t="$(basename "$dump" .csv)"
  check "restored $t as backed up" cmp -s "$dump" "$W/dumps/$t.csv"
  check "restored $t the same as on Linux" cmp -s "$dump" "$L/restored-dumps/$t.csv"
done
for f in "$W"/dumps/*.csv; do
  cmp -s "$f" "$L/dumps/$(basename "$f")" || diff "$L/dumps/$(basename "$f")" "$f" | head -5
done
cmp -s "$L/daily.txt" "$W/daily.txt" || diff "$L/daily.txt" "$W/daily.txt" | head -10

echo "== the main window"
shot="$drive_c/main-window.png"
# The first window of a new Wine prefix may come before Wine is ready to draw it (a black
# picture, a program that does not end): a second try follows.
for attempt in 1 2; do
  rm -f "$shot"
  # Started in the data folder, as its start-menu entry starts it.
  (cd "$data_unix" && DISPLAY=":$display_number" timeout 120 "$wine" "$programs/chronodex.exe" \
    --screenshot 'C:\main-window.png' >/dev/null 2>&1) || true
  [ "$(stat -c %s "$shot" 2>/dev/null || echo 0)" -gt 8000 ] && break
done
check "chronodex.exe --screenshot wrote the main window" test "$(stat -c %s "$shot" 2>/dev/null || echo 0)" -gt 8000
[ -s "$shot" ] && cp "$shot" "$root/$win_build/main-window-wine.png"

echo "== test programs"
dll_path="Z:$(echo "$root/$win_build/dist" | tr / '\\')"
for t in "$root/$win_build"/tests/*/*_test.exe; do
  check "$(basename "$t")" env WINEPATH="$dll_path" "$wine" "$t" --gtest_brief=1
done

echo "== uninstaller"
# The uninstaller runs a copy of itself and returns at once: wineserver -w waits for the copy.
uninstall() { "$wine" "$programs/uninstall.exe" /S && /usr/lib/wine/wineserver -w; }
check "the uninstaller ends with status 0" uninstall
check "the programs are gone" test ! -e "$programs/chronodex.exe"
check "the start-menu entries are gone" test ! -e "$menu"
check "the data folder stays" test -f "$data_unix/chronodex.sqlite"
check "installed again, in English" "$wine" "$setup" /S "/DATA=$data_dir"
check "English start-menu entries" test -f "$menu/Chronodex.lnk" -a -f "$menu/Chronodex Clocks.lnk" \
  -a -f "$menu/Chronodex Backup.lnk" -a -f "$menu/Uninstall Chronodex.lnk"
check "uninstalled again" uninstall

echo "Daily road (import, convert, export sage, daily report): Linux $(cat "$L/road-ms") ms, Wine $(cat "$W/road-ms") ms"
echo "windows: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
