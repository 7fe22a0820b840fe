#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Everything it prints goes to standard error: callers' output stays clean.
set -euo pipefail
exec >&2
packages=(cmake ninja-build g++ pkg-config googletest libgtest-dev libgmock-dev liblzo2-dev zlib1g-dev
          zip clang libclang-rt-dev lld libbenchmark-dev libboost-dev libxml2-utils python3
          libsdl2-dev libepoxy-dev libtheora-dev libvorbis-dev libogg-dev libopenal-dev libgl1-mesa-dri libegl-mesa0 xvfb xauth xdotool x11-apps x11-utils
          iproute2 nftables vde-switch vde-wirefilter)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  $sudo_cmd apt-get install -y "${missing[@]}"
fi
