#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the programs need.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-serialport-dev
  libqt6opengl6-dev libgl-dev
  libsqlite3-dev sqlite3 zlib1g-dev libshp-dev pxlib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  dbview xvfb xauth fonts-dejavu-core fonts-liberation2 poppler-utils socat openbox
  qt6-translations-l10n
  libpq-dev postgresql
  help2man librsvg2-bin appstream desktop-file-utils lintian
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
