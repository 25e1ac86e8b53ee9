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
# pxlib is not built: its only user, the Paradox reader of the migration (chronodex-pxread), is a
# POSIX child process that the Windows build leaves out.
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
    cmake ninja-build tcl qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-l10n-tools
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
  # and nothing more (OpenGL and Direct2D stay: the Windows platform plugin and the print engine
  # do not build without them).
  # Debian's source leaves out the tablet library's header (wintab), so tablet events are off; Qt's own copies of zlib, libpng, PCRE2 and HarfBuzz are built in.
  cmake_component qtbase "$src" -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_opengl=ON -DFEATURE_vulkan=OFF -DFEATURE_direct2d=ON \
    -DFEATURE_tabletevent=OFF -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF -DFEATURE_jpeg=OFF \
    -DFEATURE_gif=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_system_zlib=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_glib=OFF -DFEATURE_sql_sqlite=OFF
}

build_qtserialport() {
  local src
  src="$(fetch_source qt6-serialport "${versions[qt6-serialport]}")"
  cmake_component qtserialport "$src" -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
}

# Qt's own French texts (the dialogs' buttons, the print dialog), compiled by the host's lrelease.
build_translations() {
  local src
  src="$(fetch_source qt6-translations "${versions[qt6-translations]}")"
  mkdir -p "$sysroot/translations"
  local ts
  for ts in qtbase_fr qtserialport_fr; do
    [ -f "$src/translations/$ts.ts" ] || continue
    /usr/lib/qt6/bin/lrelease -silent "$src/translations/$ts.ts" -qm "$sysroot/translations/$ts.qm" || return 1
  done
  [ -f "$sysroot/translations/qtbase_fr.qm" ]
}

# SQLite's one-file form is made from its sources by a build for this machine (with its tclsh:
# the file is the same for every system, which it tells apart when compiled), then compiled for
# Windows with the options of Debian's own build that change what a program sees (threads, URIs,
# limits).
build_sqlite() {
  local src work="$cache/work/sqlite"
  src="$(fetch_source sqlite3 "${versions[sqlite3]}")"
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && "$src/configure" --disable-tcl --disable-readline >"$work.log" 2>&1 &&
    make sqlite3.c >>"$work.log" 2>&1) || { failed "$work.log"; return 1; }
  $host-gcc-posix -O2 -shared -o "$sysroot/bin/libsqlite3-0.dll" "$work/sqlite3.c" \
    -DSQLITE_THREADSAFE=1 -DSQLITE_USE_URI=1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_UNLOCK_NOTIFY \
    -DSQLITE_ENABLE_JSON1 -DSQLITE_LIKE_DOESNT_MATCH_BLOBS -DSQLITE_MAX_SCHEMA_RETRY=25 \
    -DSQLITE_MAX_VARIABLE_NUMBER=250000 -DSQLITE_SECURE_DELETE -DSQLITE_OMIT_LOOKASIDE=1 \
    "-DSQLITE_API=__declspec(dllexport)" \
    -Wl,--out-implib,"$sysroot/lib/libsqlite3.dll.a" >>"$work.log" 2>&1 || { failed "$work.log"; return 1; }
  cp "$work/sqlite3.h" "$src/src/sqlite3ext.h" "$sysroot/include/" 2>/dev/null ||
    cp "$work/sqlite3.h" "$sysroot/include/"
  write_pc sqlite3 "${versions[sqlite3]}" -lsqlite3
}

build_shapelib() {
  local src
  src="$(fetch_source shapelib "${versions[shapelib]}")"
  cmake_component shapelib "$src" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF -DUSE_RPATH=OFF
  write_pc shapelib "${versions[shapelib]}" -lshp
}

# libpq alone, of PostgreSQL's sources: the client library and its headers, without TLS (an
# address's sslmode=require is then refused by libpq with its own message).
build_libpq() {
  local src work="$cache/work/libpq"
  src="$(fetch_source postgresql-15 "${versions[postgresql-15]}")"
  rm -rf "$work" && cp -a "$src" "$work"
  (cd "$work" && env "${cross_env[@]}" ./configure --host=$host --prefix="$sysroot" --without-readline \
    --without-zlib --without-icu --without-openssl --without-gssapi --without-ldap --without-llvm \
    >"$work.log" 2>&1 &&
    make -C src/include -j"$jobs" >>"$work.log" 2>&1 &&
    make -C src/common -j"$jobs" >>"$work.log" 2>&1 &&
    make -C src/port -j"$jobs" >>"$work.log" 2>&1 &&
    make -C src/interfaces/libpq -j"$jobs" >>"$work.log" 2>&1 &&
    make -C src/interfaces/libpq install >>"$work.log" 2>&1 &&
    make -C src/include install >>"$work.log" 2>&1) || { failed "$work.log"; return 1; }
}

# GoogleTest from Debian's source in /usr/src/googletest, for the test programs that run there.
build_googletest() {
  cmake_component googletest /usr/src/googletest -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

# The suite itself, with the same warnings-as-errors as the default build, without the benchmarks.
build_suite() {
  local t0=$SECONDS launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  say "suite: building into $build_dir"
  mkdir -p "$build_dir"
  PKG_CONFIG_LIBDIR="$sysroot/lib/pkgconfig" PKG_CONFIG_PATH= cmake -S "$root" -B "$build_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCHRONODEX_WINDOWS_SYSROOT="$sysroot" \
    -DCMAKE_PREFIX_PATH="$sysroot" -DCMAKE_BUILD_TYPE=Release \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DPKG_CONFIG_EXECUTABLE=/usr/bin/pkg-config -DCHRONODEX_WERROR=ON -DCHRONODEX_BUILD_BENCH=OFF \
    "${launcher[@]}" >"$build_dir/configure-windows.log" 2>&1 || { failed "$build_dir/configure-windows.log"; return 1; }
  PKG_CONFIG_LIBDIR="$sysroot/lib/pkgconfig" cmake --build "$build_dir" --parallel "$jobs" >"$build_dir/build-windows.log" 2>&1 ||
    { failed "$build_dir/build-windows.log"; return 1; }
  say "suite: built in $((SECONDS - t0)) s"
}

# The DLLs a program or DLL loads, by name, as its import table lists them.
imported_dlls() {
  $host-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'
}

# The programs, every DLL they load that is not Windows' own, Qt's plugins and French texts,
# in $build_dir/dist: the folder the installer installs and the tests under Wine run from.
stage_dist() {
  local dist="$build_dir/dist" p
  rm -rf "$dist" && mkdir -p "$dist/plugins/platforms" "$dist/plugins/styles" "$dist/translations"
  for p in chronodex chronodex-cli poll backup createalias; do
    cp "$(find "$build_dir/programs" -name "$p.exe" -print -quit)" "$dist/"
  done
  # qminimal: the windowless platform of chronodex-cli's reports.
  cp "$sysroot/plugins/platforms/qwindows.dll" "$sysroot/plugins/platforms/qminimal.dll" "$dist/plugins/platforms/"
  cp "$sysroot"/plugins/styles/*.dll "$dist/plugins/styles/" 2>/dev/null || true
  cp "$sysroot"/translations/*.qm "$dist/translations/"
  # Qt finds its plugins and texts beside the programs.
  printf '[Paths]\nPrefix=.\nPlugins=plugins\nTranslations=translations\n' >"$dist/qt.conf"
  local search=("$sysroot/bin" "$sysroot/lib" /usr/lib/gcc/$host/"$($host-g++-posix -dumpversion)" /usr/$host/lib)
  local queue=("$dist"/*.exe "$dist"/plugins/*/*.dll) seen=" " file dll dir found
  while [ ${#queue[@]} -gt 0 ]; do
    file="${queue[0]}"
    queue=("${queue[@]:1}")
    for dll in $(imported_dlls "$file"); do
      case "$seen" in *" ${dll,,} "*) continue ;; esac
      seen+="${dll,,} "
      found=
      # Windows finds a DLL whatever the case of its name ("LIBPQ.dll" is libpq.dll).
      for dir in "${search[@]}"; do
        found="$(find "$dir" -maxdepth 1 -iname "$dll" -print -quit 2>/dev/null)"
        [ -n "$found" ] && break
      done
      # Not among the built ones: one of Windows' own (KERNEL32.dll ...).
      [ -n "$found" ] || continue
      cp "$found" "$dist/"
      queue+=("$dist/$(basename "$found")")
    done
  done
  # Without their debugging symbols (the C++ library alone carries 20 MB of them).
  find "$dist" \( -name '*.exe' -o -name '*.dll' \) -exec $host-strip --strip-unneeded {} +
  say "programs and DLLs in $dist ($(du -sh "$dist" | cut -f1))"
}

# The installer, from dist/windows/chronodex.nsi.
build_installer() {
  local t0=$SECONDS version
  version="$(sed -n 's/^project(Chronodex VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
  makensis -V2 -INPUTCHARSET UTF8 -DDIST="$PWD/$build_dir/dist" -DOUTFILE="$PWD/$build_dir/chronodex-setup.exe" \
    -DVERSION="$version" "$root/dist/windows/chronodex.nsi" >"$build_dir/installer.log" 2>&1 ||
    { failed "$build_dir/installer.log"; return 1; }
  say "installer: $build_dir/chronodex-setup.exe ($(du -h "$build_dir/chronodex-setup.exe" | cut -f1)) in $((SECONDS - t0)) s"
}

main() {
  install_tools
  declare -gA versions
  local p
  for p in zlib qt6-base qt6-serialport qt6-translations sqlite3 shapelib postgresql-15 googletest; do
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
  component qtserialport build_qtserialport
  component translations build_translations
  component sqlite build_sqlite
  component shapelib build_shapelib
  component libpq build_libpq
  component googletest build_googletest
  build_suite
  stage_dist
  build_installer
  say "done in $((SECONDS - started)) s"
}

main "$@"
