#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test without a display in the normal build.
# With --sanitize, the tests run once more in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-sanitize/), where any report fails the test that made it.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=0
for argument in "$@"; do
    case "$argument" in
    --sanitize) sanitize=1 ;;
    *)
        echo "usage: $0 [--sanitize]" >&2
        exit 2
        ;;
    esac
done
scripts/install-deps.sh

# The benchmark is no test: the start command builds it; the test command leaves it out.
scripts/build.sh build -DTROVEGLEANER_BUILD_BENCH=OFF -DTROVEGLEANER_DEBUG_INFO=OFF
# Most tests wait on the programs and the media framework they drive: one more test than cores keeps the
# cores busy.
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(($(nproc) + 1))")
[ "$sanitize" -eq 1 ] || exit 0

scripts/build.sh build-sanitize -DTROVEGLEANER_SANITIZE=ON -DTROVEGLEANER_BUILD_BENCH=OFF
export ASAN_OPTIONS="abort_on_error=0:halt_on_error=1:detect_leaks=1:exitcode=86"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=87"
(cd build-sanitize && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)")
