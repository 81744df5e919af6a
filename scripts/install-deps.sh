#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (no-op when all are present).
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config ccache libgtest-dev libbenchmark-dev clang-14 libclang-rt-14-dev
    juce-modules-source-data libasound2-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev
    xvfb xauth xdotool imagemagick x11-utils fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
