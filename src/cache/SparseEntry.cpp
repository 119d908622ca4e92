#include "cache/SparseEntry.h"

#include "cache/ByteSource.h"
#include "base/FileNameCodec.h"

#include <QHash>
#include <QMutex>

#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

namespace {

constexpr quint64 kChromiumInitialMagic = 0xfcfb6d1ba7725c30ULL;
constexpr quint64 kSparseRangeMagic = 0xeb97bf016553676bULL;
constexpr qint64 kHeaderSize = 24;
constexpr qint64 kRangeHeaderSize = 32;
// A key longer than this is no key Chromium wrote.
constexpr qint64 kKeyLimit = 1 << 20;
constexpr qint64 kCrcBlock = 1 << 16;

quint32 Le32(const char* p) {
    const auto* u = reinterpret_cast<const uchar*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}
quint64 Le64(const char* p) {
    return quint64(Le32(p)) | quint64(Le32(p + 4)) << 32;
}

bool IsHexHash(const QString& name) {
    if (name.size() != 18 || name.at(16) != u'_') return false;
    for (int i = 0; i < 16; ++i) {
        const QChar c = name.at(i);
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    }
    return true;
}

bool CrcMatches(ByteSource& source, qint64 offset, qint64 length, quint32 expected) {
    uLong crc = crc32(0, nullptr, 0);
    QByteArray block;
    for (qint64 done = 0; done < length;) {
        const qint64 n = std::min(kCrcBlock, length - done);
        block.resize(n);
        if (!source.readAt(offset + done, n, block.data())) return false;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.constData()), uInt(n));
        done += n;
    }
    return quint32(crc) == expected;
}

} // namespace

QByteArray ChromiumHeaderKey(ByteSource& source) {
    char header[kHeaderSize];
    if (!source.readAt(0, kHeaderSize, header) || Le64(header) != kChromiumInitialMagic) return {};
    const qint64 keyLength = Le32(header + 12);
    if (keyLength == 0 || keyLength > kKeyLimit) return {};
    return source.bytesAt(kHeaderSize, keyLength);
}

SparseFile ParseSparseFile(ByteSource& source) {
    SparseFile file;
    file.key = ChromiumHeaderKey(source);
    if (file.key.isEmpty()) return file;
    file.valid = true;
    const qint64 size = source.size();
    for (qint64 at = kHeaderSize + file.key.size(); at < size;) {
        char record[kRangeHeaderSize];
        if (!source.readAt(at, kRangeHeaderSize, record) || Le64(record) != kSparseRangeMagic) {
            file.damaged = true;
            break;
        }
        const qint64 offset = qint64(Le64(record + 8));
        const qint64 length = qint64(Le64(record + 16));
        const quint32 crc = Le32(record + 24);
        const qint64 data = at + kRangeHeaderSize;
        if (offset < 0 || length <= 0 || length > size - data || offset > std::numeric_limits<qint64>::max() - length) {
            file.damaged = true;
            break;
        }
        if (crc == 0 || CrcMatches(source, data, length, crc)) {
            file.ranges.push_back({offset, length, data});
        } else {
            file.damaged = true;
        }
        at = data + length;
    }
    return file;
}

namespace {

struct FileIdentity {
    quint64 device, inode;
    qint64 size, modifiedNs, changedNs;
    bool operator==(const FileIdentity&) const = default;
};
size_t qHash(const FileIdentity& id, size_t seed = 0) {
    return qHashMulti(seed, id.device, id.inode, id.size, id.modifiedNs, id.changedNs);
}

bool IdentityOf(int fd, FileIdentity& id) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    id = {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
          qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
    return true;
}

// More sparse entries than a search of a big cache meets (the stream assembly checks each before the
// analysis reads it again, so the memory must hold them all); a few hundred bytes each. Past it the
// memory starts afresh.
constexpr qsizetype kRememberedFiles = 65536;
// A ranges file up to this size is read in one call and checked in memory, instead of a read for each
// record's header and data.
constexpr qint64 kReadWholeLimit = qint64(4) << 20;

SparseFile ParseSparseFileRead(ByteSource& source) {
    if (source.size() > kReadWholeLimit) return ParseSparseFile(source);
    MemorySource whole(source.bytesAt(0, source.size()));
    // A file that shrank meanwhile is parsed from the file itself, which fails where the bytes end.
    return whole.size() == source.size() ? ParseSparseFile(whole) : ParseSparseFile(source);
}

struct CheckedFiles {
    QMutex mutex;
    QHash<FileIdentity, SparseFile> files;
};
CheckedFiles& Checked() {
    static CheckedFiles checked;
    return checked;
}

} // namespace

SparseFile ParseSparseFileOnce(int fd, ByteSource& source) {
    FileIdentity id{};
    if (!IdentityOf(fd, id)) return ParseSparseFileRead(source);
    CheckedFiles& checked = Checked();
    {
        const QMutexLocker lock(&checked.mutex);
        const auto known = checked.files.constFind(id);
        if (known != checked.files.constEnd()) return *known;
    }
    const SparseFile file = ParseSparseFileRead(source);
    // A file written while it was read (the browser is at it) is not remembered.
    FileIdentity after{};
    if (!IdentityOf(fd, after) || after != id) return file;
    const QMutexLocker lock(&checked.mutex);
    if (checked.files.size() >= kRememberedFiles) checked.files.clear();
    checked.files.insert(id, file);
    return file;
}

void ForgetCheckedSparseFiles() {
    const QMutexLocker lock(&Checked().mutex);
    Checked().files.clear();
}

QString SparseSiblingName(const QString& fileName) {
    if (!IsHexHash(fileName) || fileName.at(17) != u'0') return {};
    return fileName.left(17) + u's';
}

bool IsSparseRangesName(const QString& fileName) {
    return IsHexHash(fileName) && fileName.at(17) == u's';
}

bool IsSparseRangesPiece(const QString& folder, const QString& fileName) {
    if (!IsSparseRangesName(fileName)) return false;
    const QByteArray main = FileNameCodec::encode(folder + fileName.left(17) + u'0');
    return ::access(main.constData(), F_OK) == 0;
}
