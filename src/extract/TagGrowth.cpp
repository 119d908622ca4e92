#include "extract/TagGrowth.h"

#include "media/FileContent.h"
#include "names/TagFromName.h"

#include <QByteArray>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The ends copied into the stand-in: an ID3v2 tag at the start is read whole up to this size, the ID3v1
// and any other tag at the end lie within the last block.
constexpr qint64 kEndBlock = 64 * 1024;
constexpr qint64 kLeadingTagLimit = qint64(16) << 20;

qint64 LeadingTagSize(const ContentReader& content) {
    char header[10];
    if (!content.readAt(0, 10, header) || QByteArray(header, 3) != "ID3") return 0;
    qint64 size = 0;
    for (int i = 6; i < 10; ++i)
        size = size << 7 | (uchar(header[i]) & 0x7f);
    return size + 20; // header and a possible footer
}

bool CopyRange(const ContentReader& content, int fd, qint64 offset, qint64 count) {
    QByteArray bytes(count, Qt::Uninitialized);
    if (!content.readAt(offset, count, bytes.data())) return false;
    for (qint64 done = 0; done < count;) {
        const ssize_t put =
            ::pwrite(fd, bytes.constData() + done, size_t(count - done), off_t(offset + done));
        if (put <= 0) return false;
        done += put;
    }
    return true;
}

} // namespace

qint64 TaggedCopyGrowth(Id3v1Tag& tag, const QString& openPath, const QString& newName) {
    const ContentReader content(openPath);
    if (!content.isOpen()) return 0;
    const qint64 size = content.size();
    const int fd = ::memfd_create("trovegleaner-dry-run", MFD_CLOEXEC);
    if (fd < 0) return 0;
    qint64 growth = 0;
    const qint64 head =
        std::min(size, std::min(std::max(LeadingTagSize(content), kEndBlock), kLeadingTagLimit));
    const qint64 tail = std::min(size - head, kEndBlock);
    struct stat st {};
    if (::ftruncate(fd, off_t(size)) == 0 && CopyRange(content, fd, 0, head) &&
        CopyRange(content, fd, size - tail, tail) && WriteTagFromNameInto(tag, fd, newName) == 0 &&
        ::fstat(fd, &st) == 0) {
        growth = qint64(st.st_size) - size;
    }
    ::close(fd);
    return growth;
}
