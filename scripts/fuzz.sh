#!/usr/bin/env bash
# Builds one libFuzzer target with clang in build-fuzz/ and runs it on a working copy of its seeds.
# Usage: scripts/fuzz.sh <target> [seconds, default 600] [more libFuzzer options]
# Targets: inifile, id3v1, extensionmask, proposedname, id3v2, streamlists, mediafacts (seeds in tests/data/fuzz/<target>/),
# cache_entry (runs scripts/fuzz-cache-entries.sh). Every target runs under a memory limit: no single
# allocation above 64 MB, no more than 512 MB resident. Findings land in build-fuzz/findings/<target>/; once fixed, keep each
# in tests/data/fuzz/<target>/, where tst_fuzz_findings replays it.
# Needs: clang libclang-rt-14-dev (Debian packages).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:-}"
seconds="${2:-600}"
case "$target" in
cache_entry) exec "$here/scripts/fuzz-cache-entries.sh" "$seconds" ;;
inifile | id3v1 | extensionmask | proposedname | id3v2 | streamlists | mediafacts) ;;
*)
    echo "usage: $0 inifile|id3v1|extensionmask|proposedname|id3v2|streamlists|mediafacts|cache_entry [seconds] [libFuzzer options]" >&2
    exit 2
    ;;
esac
shift $(($# < 2 ? $# : 2))
build="$here/build-fuzz"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTROVEGLEANER_FUZZ=ON -DTROVEGLEANER_BUILD_TESTS=OFF -DTROVEGLEANER_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target "trovegleaner_fuzz_$target"
corpus="$build/corpus/$target"
findings="$build/findings/$target"
mkdir -p "$corpus" "$findings"
cp -n "$here/tests/data/fuzz/$target"/* "$corpus/"
"$build/fuzz/trovegleaner_fuzz_$target" "$corpus" -max_total_time="$seconds" -max_len=4096 \
    -artifact_prefix="$findings/" -print_final_stats=1 -malloc_limit_mb=64 -rss_limit_mb=512 "$@"
