#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing (as root, else through sudo).
set -euo pipefail
PACKAGES=(cmake ninja-build g++ pkg-config
  libsdl2-dev libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libgtest-dev libgmock-dev libbenchmark-dev libosmesa6-dev
  gcc-mingw-w64-i686 binutils-mingw-w64-i686 libstb-dev libtinygltf-dev nlohmann-json3-dev
  clang libclang-rt-14-dev
  python3)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
