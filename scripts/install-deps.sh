#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing need.
# Idempotent: packages already present are skipped by apt-get.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6svg6 libgl-dev
  libjpeg62-turbo-dev libsqlite3-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth x11-apps x11-utils imagemagick xdotool libx11-dev libxdamage-dev libxtst-dev
  fonts-dejavu-core fonts-liberation
  fp-utils appstream desktop-file-utils dpkg-dev file
  libchm-dev lintian clang-format-14 qt6-base-private-dev libglib2.0-dev
  qt6-wayland weston openbox at-spi2-core python3-pyatspi dbus-x11
  poppler-utils unzip qt6-translations-l10n
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
