#!/usr/bin/env bash
# Runs the fuzz harnesses for as long as asked: tools/fuzz.sh [seconds each] [harness ...]
# (all harnesses by default, side by side). Corpora grow in build-fuzz/fuzz-corpus/<harness>,
# findings land in build-fuzz/fuzz-findings/<harness>; each run's executions are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
seconds=${1:-600}
shift || true
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISKO_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_all
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  harnesses=($(ls build-fuzz/fuzz-seeds))
fi
for h in "${harnesses[@]}"; do
  corpus=build-fuzz/fuzz-corpus/$h findings=build-fuzz/fuzz-findings/$h
  mkdir -p "$corpus" "$findings"
  kept=()
  [ -d "fuzz/reproducers/$h" ] && kept=("fuzz/reproducers/$h")
  ( build-fuzz/fuzz/fuzz_"$h" "$corpus" build-fuzz/fuzz-seeds/"$h" "${kept[@]}" \
      -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 -artifact_prefix="$findings/" \
      >"$findings/log.txt" 2>&1 || true
    runs=$(grep -o 'Done [0-9]* runs' "$findings/log.txt" | tail -1 || true)
    found=$(find "$findings" -type f ! -name log.txt | wc -l)
    echo "$h: ${runs:-no summary (see $findings/log.txt)}, $found finding(s)" ) &
done
wait
