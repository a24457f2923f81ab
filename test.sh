#!/usr/bin/env bash
# Builds and runs every test: a normal build, an address+undefined sanitizer build, a
# thread sanitizer build of the threading tests, and the fuzz harnesses over their corpora.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

run_build() {  # dir, sanitizer, ctest args...
  local dir=$1 san=$2; shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISKO_SANITIZE="$san" -DBRISKO_WERROR=ON >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
}

run_build build "" 
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_build build-asan asan
TSAN_OPTIONS=halt_on_error=1 run_build build-tsan tsan -L threads --no-tests=ignore
# Every fuzz harness over its seeds and kept reproducers (tools/fuzz.sh runs them for longer).
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISKO_FUZZ=ON \
  -DBRISKO_WERROR=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_all
ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -L fuzz
