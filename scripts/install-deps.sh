#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
# Quick when everything is present: it only asks dpkg.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  clang libclang-rt-14-dev       # sanitizer build and the libFuzzer targets
  qt6-base-dev                   # Qt 6 Widgets, with the offscreen platform for tests
  libftdi1-dev                   # the USB adapter: FT232R bit-bang
  libgtest-dev libgmock-dev
  scdoc groff-base man-db        # manual pages: written in scdoc, checked with groff
  bash-completion                # the completion test
  dpkg-dev file                  # the Debian package: dependencies from dpkg-shlibdeps
  lintian appstream desktop-file-utils  # and its checks
  xvfb                           # the test whose X server goes away under the program
)
if [ "${1:-}" = "--run" ]; then
  packages+=(xauth)              # only for screenshots under a virtual display
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
