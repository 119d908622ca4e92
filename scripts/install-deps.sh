#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need; does nothing when all are present.
set -euo pipefail
packages=(
    cmake g++ make ninja-build pkg-config
    qt6-base-dev qt6-multimedia-dev libqt6multimedia6 qt6-qpa-plugins libgl-dev
    libtag1-dev zlib1g-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
    desktop-file-utils appstream dpkg-dev file
    gstreamer1.0-plugins-ugly gstreamer1.0-alsa
    libgstreamer1.0-dev gstreamer1.0-plugins-bad
    zlib1g-dev libbrotli-dev libzstd-dev
    libsnappy-dev libqt6sql6-sqlite libsqlite3-dev
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    groff-base bash-completion lld
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
