#!/usr/bin/env bash
# Builds only the game and the demo install (not the tests), then plays it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target brisko demo_install
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found, running headless" >&2
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
fi
export BRISKO_DIR="${BRISKO_DIR:-$PWD/build/demo}"
cd "$BRISKO_DIR"
exec "$OLDPWD/build/brisko" "$@"
