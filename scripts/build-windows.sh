#!/usr/bin/env bash
# Cross-builds the suite for 64-bit Windows with Debian's MinGW-w64, and its installer.
#
# Qt and the libraries the suite links do not come for Windows as Debian packages: they are built
# here from Debian's own source packages (a deb-src line is added for them), Qt as a cross-build
# that uses this machine's Qt as its host tools (moc, rcc, uic). What was built is kept in
# ${XDG_CACHE_HOME:-~/.cache}/chronodex-windows, in a folder named after the source versions, so a
# second run rebuilds only the suite. The result goes to build-windows/ (BUILD_DIR): the programs
# with their DLLs in build-windows/dist and the installer build-windows/chronodex-setup.exe.
# Not part of the default tests (scripts/test.sh): scripts/test-windows.sh checks it under Wine.
#
#   JOBS=N     parallel compile jobs (default 8)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
jobs="${JOBS:-8}"
build_dir="${BUILD_DIR:-build-windows}"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/chronodex-windows"
host=x86_64-w64-mingw32
toolchain="$root/cmake/windows/mingw-w64.cmake"
started=$SECONDS

say() { printf '== %s\n' "$*"; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_tools() {
  local wanted=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools nsis dpkg-dev
    cmake ninja-build tclsh qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-l10n-tools
    qt6-translations-l10n pkg-config make bison flex perl python3 googletest)
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  # Debian's sources, for apt-get source, next to the binary lines of the machine.
  local list=/etc/apt/sources.list.d/chronodex-windows-src.sources
  local updated=
  if [ ! -f "$list" ]; then
    as_root tee "$list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    as_root apt-get update -qq
    updated=1
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    [ -n "$updated" ] || as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

# The version Debian's sources offer for a source package ("6.4.2+dfsg-10").
source_version() {
  apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -1
}

# Unpacks a source package (with Debian's patches) under $cache/src once; prints its folder.
fetch_source() {
  local pkg="$1" version="$2" dir="$cache/src/$1-${2#*:}"
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" "$cache/src/dl-$pkg"
    mkdir -p "$cache/src/dl-$pkg"
    (cd "$cache/src/dl-$pkg" && apt-get source -qq --download-only "$pkg=$version" >/dev/null 2>&1 &&
      dpkg-source --no-check -x ./*.dsc "$dir" >/dev/null)
    rm -rf "$cache/src/dl-$pkg"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# Runs a component's build once per sysroot: a stamp says it was done, so an interrupted run
# starts again at the component that had not finished.
component() {
  local name="$1"
  shift
  if [ -f "$sysroot/.done-$name" ]; then
    say "$name: cached"
    return
  fi
  say "$name: building"
  local t0=$SECONDS
  "$@"
  touch "$sysroot/.done-$name"
  say "$name: built in $((SECONDS - t0)) s"
}

cross_env=(CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib
  WINDRES=$host-windres STRIP=$host-strip)

# Debian's zlib source leaves out its Windows folder (resource file, makefile): the DLL is linked
# here from the library's sources with the export names zlib's own Windows build gives it.
build_zlib() {
  local src work="$cache/work/zlib" f
  src="$(fetch_source zlib "${versions[zlib]}")"
  rm -rf "$work" && mkdir -p "$work" "$sysroot/bin" "$sysroot/lib" "$sysroot/include" "$sysroot/lib/pkgconfig"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil; do
    $host-gcc-posix -O2 -c "$src/$f.c" -o "$work/$f.o" || return 1
  done
  $host-gcc-posix -shared -o "$sysroot/bin/zlib1.dll" "$work"/*.o \
    -Wl,--out-implib,"$sysroot/lib/libz.dll.a" || return 1
  cp "$src/zlib.h" "$src/zconf.h" "$sysroot/include/"
  write_pc zlib "${versions[zlib]}" -lz
}

# A pkg-config file for a library built here without one of its own.
write_pc() {
  cat >"$sysroot/lib/pkgconfig/$1.pc" <<EOF
prefix=$sysroot
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $1
Description: $1 for Windows
Version: $2
Libs: -L\${libdir} $3
Cflags: -I\${includedir}
EOF
}

# Configures, builds and installs a CMake project of the sources into the sysroot.
cmake_component() {
  local name="$1" src="$2" work="$cache/work/$1"
  shift 2
  # A step interrupted before goes on from its build folder.
  mkdir -p "$work"
  cmake -S "$src" -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCHRONODEX_WINDOWS_SYSROOT="$sysroot" -DCMAKE_INSTALL_PREFIX="$sysroot" \
    -DCMAKE_PREFIX_PATH="$sysroot" -DCMAKE_BUILD_TYPE=Release "$@" >"$work.log" 2>&1 &&
    cmake --build "$work" --parallel "$jobs" >>"$work.log" 2>&1 &&
    cmake --install "$work" >>"$work.log" 2>&1 || { failed "$work.log"; return 1; }
}

failed() {
  grep -m8 -B2 -A6 -E 'error|Error' "$1" >&2 || true
  tail -15 "$1" >&2
  echo "build-windows: the step failed; its log is $1" >&2
}

build_qtbase() {
  local src
  src="$(fetch_source qt6-base "${versions[qt6-base]}")"
  # The modules the suite uses (Core, Gui, Widgets, PrintSupport, and Test for its test programs)
  # and nothing more (OpenGL stays: Qt's Windows platform plugin does not build without it).
  # Debian's source leaves out the tablet library's header (wintab), so tablet events are off; Qt's own copies of zlib, libpng, PCRE2 and HarfBuzz are built in.
  cmake_component qtbase "$src" -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_opengl=ON -DFEATURE_vulkan=OFF -DFEATURE_direct2d=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF -DFEATURE_jpeg=OFF \
    -DFEATURE_gif=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_system_zlib=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_glib=OFF -DFEATURE_sql_sqlite=OFF
}

main() {
  install_tools
  declare -gA versions
  local p
  for p in zlib qt6-base qt6-serialport qt6-translations sqlite3 shapelib pxlib postgresql-15 googletest; do
    versions[$p]="$(source_version "$p")"
    [ -n "${versions[$p]}" ] || { echo "build-windows: Debian's sources offer no $p" >&2; exit 1; }
  done
  # One sysroot per set of source versions and compiler: another version builds a new one.
  local key compiler
  compiler="$($host-g++-posix -dumpversion)"
  key="$(for p in "${!versions[@]}"; do echo "$p=${versions[$p]}"; done | sort; echo "mingw=$compiler")"
  sysroot="$cache/sysroot-$(echo "$key" | sha256sum | cut -c1-12)"
  mkdir -p "$sysroot" "$cache/work" "$cache/src"
  echo "$key" >"$sysroot/versions.txt"
  say "libraries for Windows in $sysroot"
  component qtbase build_qtbase
  component zlib build_zlib
  say "done in $((SECONDS - started)) s"
}

main "$@"
