// libFuzzer target: the cache entry parser (from memory and from a file, which must agree), the type
// recognition of the content head, and the name taken from the entry's address.

#include "base/ByteSource.h"
#include "base/CacheEntry.h"
#include "base/FileHead.h"
#include "base/ProposedName.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {
bool Same(const CacheEntry& a, const CacheEntry& b) {
    return a.kind == b.kind && a.bodyOffset == b.bodyOffset && a.bodySize == b.bodySize &&
           a.address == b.address;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    MemorySource memory(bytes);
    const CacheEntry entry = ParseCacheEntry(memory);
    if (entry.isEntry()) {
        if (entry.bodyOffset < 0 || entry.bodySize < 0 || entry.bodyOffset > qint64(size) ||
            entry.bodySize > qint64(size) - entry.bodyOffset)
            std::abort();
        const QByteArray head = memory.bytesAt(entry.bodyOffset, std::min<qint64>(entry.bodySize, kModernHeadSize));
        const QString type = RecogniseType(head);
        if (!type.isEmpty()) TypedFileName(QStringLiteral("entry_0"), entry.address, type);
    }
    RecogniseType(bytes.left(kModernHeadSize));

    // The same bytes as a file: the buffered reader must see exactly what memory sees.
    static const int fd = ::memfd_create("entry", 0);
    if (fd >= 0 && ::ftruncate(fd, 0) == 0 && ::pwrite(fd, data, size, 0) == ssize_t(size)) {
        FileSource file(fd, qint64(size));
        if (!Same(ParseCacheEntry(file), entry)) std::abort();
    }
    return 0;
}
