#!/usr/bin/env bash
# Installs the build as the package does (prefix /usr, into a scratch DESTDIR), checks what was
# installed, runs the installed programs from there without a display, then builds the Debian
# package into BUILD_DIR/package. scripts/test.sh runs it after the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "install-check: $*" >&2; exit 1; }

DESTDIR="$scratch/root" cmake --install "$build_dir" --prefix /usr >/dev/null
usr="$scratch/root/usr"
id=org.chronodex.Chronodex
programs=(chronodex chronodex-cli chronodex-pxread createalias clocksim backup poll)
expected=(
  share/applications/$id.desktop share/applications/$id.Poll.desktop share/applications/$id.Backup.desktop
  share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg
  share/doc/chronodex/copyright share/doc/chronodex/changelog.Debian.gz
)
for size in 16 22 24 32 48 64 128 256; do expected+=("share/icons/hicolor/${size}x$size/apps/$id.png"); done
for p in "${programs[@]}"; do expected+=("bin/$p" "share/man/man1/$p.1.gz"); done
for f in "${expected[@]}"; do [ -f "$usr/$f" ] || fail "not installed: /usr/$f"; done
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" >/dev/null ||
  fail "appstreamcli refuses $id.metainfo.xml"
desktop-file-validate "$usr"/share/applications/*.desktop || fail "a desktop entry is refused"

# The installed programs, as on a machine without a display, with settings of their own.
export CHRONODEX_CONFIG="$scratch/chronodex.ini"
headless=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
for p in "${programs[@]}"; do
  "${headless[@]}" "$usr/bin/$p" --version | grep -Eq '^[^ ]+ [0-9]+\.[0-9]+\.[0-9]+$' || fail "$p --version"
  "${headless[@]}" "$usr/bin/$p" --help | grep -q -- "$p" || fail "$p --help"
done
"${headless[@]}" "$usr/bin/createalias" "$scratch/data" "$scratch/export" || fail "createalias"
grep -q "PATH=$scratch/data" "$CHRONODEX_CONFIG" || fail "createalias made no alias QTA"
rm "$CHRONODEX_CONFIG"
"${headless[@]}" "$usr/bin/chronodex-cli" init "$scratch/data" --export "$scratch/export" --demo >/dev/null
"${headless[@]}" "$usr/bin/chronodex-cli" report employees --branch 1 --text >"$scratch/employees.txt"
grep -q "^page 1" "$scratch/employees.txt" || fail "the installed report printed no page"
QT_QPA_PLATFORM=offscreen "$usr/bin/chronodex" --screenshot "$scratch/main.png" 2>/dev/null
[ -s "$scratch/main.png" ] || fail "the installed main program showed no window"

(cd "$build_dir" && cpack -G DEB -B "$PWD/package" >/dev/null)
deb="$(ls "$build_dir"/package/chronodex_*.deb)"
# Errors fail; warnings are shown. The package is not meant for Debian's archive, so it closes
# no bug of Debian's.
if ! lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs "$deb" >"$scratch/lintian.txt" 2>&1; then
  cat "$scratch/lintian.txt" >&2
  fail "lintian finds errors in $deb"
fi
grep -v "root privileges" "$scratch/lintian.txt" || true
depends="$(dpkg-deb --field "$deb" Depends)"
for library in libqt6core6 libqt6widgets6 libsqlite3 libpq5 libshp pxlib zlib1g; do
  [[ "$depends" == *"$library"* ]] || fail "the package does not depend on $library: $depends"
done
echo "Installed and packaged: $deb ($(du -k "$deb" | cut -f1) KB)"
