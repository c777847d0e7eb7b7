#!/usr/bin/env bash
# Installs the Debian packages mintline builds and runs with, when any is missing.
# Sourced by ./play and ./check; exits 1 with the exact command when it cannot install.
# `deps.sh fuzz` adds clang with libFuzzer, for ./check --fuzz; `deps.sh window` adds a virtual X
# display and an input driver, for scripts/window-try.sh.
set -euo pipefail

MINTLINE_PACKAGES=(
  build-essential cmake pkg-config
  libsqlite3-dev nlohmann-json3-dev libbullet-dev
  libsdl2-dev libepoxy-dev libstb-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libegl-dev libgl1-mesa-dri libegl-mesa0
  fonts-dejavu-core fonts-comfortaa
)
if [ "${1:-}" = fuzz ]; then
  MINTLINE_PACKAGES+=(clang libclang-rt-14-dev)
fi
if [ "${1:-}" = window ]; then
  MINTLINE_PACKAGES+=(xvfb xdotool)
fi

missing=()
for p in "${MINTLINE_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "mintline: installing missing packages: ${missing[*]}"
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "mintline: cannot install packages; run:"
    echo "  sudo apt-get install ${missing[*]}"
    exit 1
  fi
fi
