#include "cache/FirefoxCacheStorage.h"

#include "base/FileNameCodec.h"

#include "base/KeepGoing.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace {

QByteArray Stamp(const QString& path) {
    struct stat st;
    if (::stat(FileNameCodec::encode(path).constData(), &st) != 0) return QByteArrayLiteral("-;");
    return QByteArray::number(qint64(st.st_size)) + ',' + QByteArray::number(qint64(st.st_mtim.tv_sec)) +
           ',' + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ',' +
           QByteArray::number(quint64(st.st_ino)) + ';';
}

// What one folder's database said, while its files stay as they were when read.
struct FolderIndex {
    QString folder;
    QByteArray stamp; // the size, time and inode of the database and its "-wal" file when read
    CacheStorageAddresses addresses;
};

// The few folders read last, for the bodies of the same folder that follow; a search reads a folder's
// bodies one after another. Reads happen outside the lock: a thread that needs a folder another thread is
// reading waits for it in slices (hearing its own stop), and one that is reading it already (a search
// started again from inside the read) reads it again.
struct Indexes {
    std::mutex lock;
    std::condition_variable read;
    std::list<std::shared_ptr<const FolderIndex>> recent; // the latest first
    QHash<QString, std::thread::id> reading;
    std::chrono::milliseconds deadline = CacheStorageDatabase::kDeadline;
};
constexpr size_t kRecentFolders = 4;

Indexes& TheIndexes() {
    static Indexes indexes;
    return indexes;
}

std::shared_ptr<const FolderIndex> IndexOf(const QString& folder, const QByteArray& stamp) {
    Indexes& all = TheIndexes();
    std::unique_lock<std::mutex> lock(all.lock);
    for (;;) {
        for (auto at = all.recent.begin(); at != all.recent.end(); ++at) {
            if ((*at)->folder != folder || (*at)->stamp != stamp) continue;
            auto found = *at;
            all.recent.splice(all.recent.begin(), all.recent, at);
            return found;
        }
        const auto reader = all.reading.constFind(folder);
        if (reader == all.reading.constEnd() || *reader == std::this_thread::get_id()) break;
        all.read.wait_for(lock, std::chrono::milliseconds(20));
        if (!KeepGoingScope::KeepGoing()) return {};
    }
    const bool first = !all.reading.contains(folder);
    all.reading.insert(folder, std::this_thread::get_id());
    const std::chrono::milliseconds deadline = all.deadline;
    lock.unlock();

    auto index = std::make_shared<FolderIndex>();
    index->folder = folder;
    index->stamp = stamp;
    try {
        index->addresses = CacheStorageDatabase::Read(folder, deadline);
    } catch (const std::exception&) {
        index->addresses = CacheStorageAddresses(); // out of memory: its bodies go without an address
    }

    lock.lock();
    if (first) all.reading.remove(folder);
    // A stopped read tells nothing of the database: the next search reads it again.
    if (index->addresses.result != CacheStorageAddresses::Result::Stopped) {
        all.recent.remove_if([&](const auto& known) { return known->folder == folder; });
        all.recent.push_front(index);
        while (all.recent.size() > kRecentFolders)
            all.recent.pop_back();
    }
    all.read.notify_all();
    return index;
}

} // namespace

namespace {
// Whether the path is a file in "morgue/<digits>/" named "{...}" and the ending.
bool IsMorgueFile(const QString& path, const QString& ending) {
    const QStringList parts = path.split(u'/');
    if (parts.size() < 4 || parts.at(parts.size() - 3) != QStringLiteral("morgue")) return false;
    const QString& number = parts.at(parts.size() - 2);
    if (number.isEmpty() || !std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    const QString& name = parts.last();
    return name.startsWith(u'{') && name.endsWith(u'}' + ending);
}
} // namespace

bool IsFirefoxCacheStorageBody(const QString& path) {
    return IsMorgueFile(path, QStringLiteral(".final"));
}

namespace {

// A file opened through its folder's descriptor ("/proc/self/fd/<n>/name") gets its folder's real path.
QString NamedPath(const QString& path) {
    static const QString descriptors = QStringLiteral("/proc/self/fd/");
    if (!path.startsWith(descriptors)) return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    char real[PATH_MAX];
    if (!::realpath(FileNameCodec::encode(path.left(slash)).constData(), real)) return {};
    return FileNameCodec::decode(QByteArray(real)) + path.mid(slash);
}

} // namespace

FirefoxStoredBody FirefoxCacheStorageLookup(const QString& openPath) {
    const QString path = NamedPath(openPath);
    if (!IsFirefoxCacheStorageBody(path)) {
        FirefoxStoredBody body;
        body.unfinished = IsMorgueFile(path, QStringLiteral(".tmp"));
        return body;
    }
    const QStringList parts = path.split(u'/');
    const QString folder = parts.mid(0, parts.size() - 3).join(u'/');
    const QString body = parts.last().chopped(int(sizeof(".final") - 1));
    const QString database = folder + QStringLiteral("/caches.sqlite");
    const QByteArray stamp = Stamp(database) + Stamp(database + QStringLiteral("-wal"));
    const auto index = IndexOf(folder, stamp);
    FirefoxStoredBody stored;
    if (!index) {
        stored.databaseRead = CacheStorageAddresses::Result::Stopped;
        return stored;
    }
    const CacheStorageRow row = index->addresses.bodies.value(body);
    stored.address = row.address;
    stored.diskSize = row.diskSize;
    stored.databaseRead = index->addresses.result;
    return stored;
}

void FirefoxCacheStorageForget() {
    Indexes& all = TheIndexes();
    const std::lock_guard<std::mutex> lock(all.lock);
    all.recent.clear();
}

void SetCacheStorageDeadline(std::chrono::milliseconds deadline) {
    Indexes& all = TheIndexes();
    const std::lock_guard<std::mutex> lock(all.lock);
    all.deadline = deadline.count() > 0 ? deadline : CacheStorageDatabase::kDeadline;
}
