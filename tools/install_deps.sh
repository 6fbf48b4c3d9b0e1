#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# clang and its runtime libraries (libFuzzer, sanitizers) build the fuzz
# targets; the program itself builds with g++.
set -euo pipefail
packages=(cmake ninja-build g++ qtbase5-dev libqt5opengl5-dev libgl1-mesa-dev libglu1-mesa-dev
          libgl1-mesa-dri xvfb xauth googletest libgtest-dev libgmock-dev libbenchmark-dev qhull-bin
          clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
