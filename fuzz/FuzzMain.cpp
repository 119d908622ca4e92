// One libFuzzer target per check of FuzzChecks.h; FUZZ_CHECK names the check (set by CMake). A broken
// property aborts, so that libFuzzer keeps the input.

#include "FuzzChecks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString failure = FUZZ_CHECK(QByteArrayView(data, qsizetype(size)));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "property broken: %s\n", failure.toUtf8().constData());
        std::abort();
    }
    return 0;
}
