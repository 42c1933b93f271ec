#!/usr/bin/env bash
# Installs the Debian packages the build, the program under Wine and the tests need.
# Does nothing when they are all present already.
set -euo pipefail

packages=(
    cmake ninja-build g++ perl libgtest-dev libgmock-dev googletest libbenchmark-dev
    clang libclang-rt-dev
    g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
    wine wine64 xvfb xserver-xephyr xdotool x11-utils imagemagick librsvg2-bin
    wixl msitools libxml2-utils
    # Authenticode signing of the programs and the MSI, and the tests' throwaway certificate.
    osslsigncode openssl
    # The faces Windows has, as Wine draws them: Wine's own (Tahoma, "MS Sans Serif"),
    # Arial's and Times New Roman's metrics, the scripts of Segoe UI and the East Asian
    # faces (Microsoft YaHei, Yu Gothic, Malgun Gothic).
    fonts-wine fonts-liberation2 fonts-noto-core fonts-noto-cjk
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
