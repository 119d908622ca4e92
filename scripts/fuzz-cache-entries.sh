#!/usr/bin/env bash
# Builds the libFuzzer target for the cache entry parser with clang in build-fuzz/ and runs it, seeded
# with the browser cache fixtures. Usage: scripts/fuzz-cache-entries.sh [seconds, default 600]
# Findings land in build-fuzz/findings/; keep each as tests/data/cache/fuzz/<name> once it is fixed.
# Needs: clang libclang-rt-14-dev (Debian packages).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
build="$here/build-fuzz"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTROVEGLEANER_FUZZ=ON -DTROVEGLEANER_BUILD_TESTS=OFF -DTROVEGLEANER_BUILD_BENCH=OFF
cmake --build "$build" -j2 --target trovegleaner_fuzz_cache_entry
corpus="$build/corpus"
mkdir -p "$corpus" "$build/findings"
find "$here/tests/data/cache/chromium" "$here/tests/data/cache/chromium-played" "$here/tests/data/cache/firefox" \
    "$here/tests/data/cache/firefox-played" "$here/tests/data/cache/chromium-streams" \
    "$here/tests/data/cache/firefox-streams" "$here/tests/data/cache/fuzz" "$here/tests/data/cache/chromium-serviceworker" \
    "$here/tests/data/cache/firefox-serviceworker/storage" \
    -type f -size -64k -exec cp -n {} "$corpus/" \; 2>/dev/null || true
"$build/fuzz/trovegleaner_fuzz_cache_entry" "$corpus" -max_total_time="$seconds" -max_len=65536 \
    -artifact_prefix="$build/findings/" -print_final_stats=1
