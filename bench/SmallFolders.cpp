/*
 * Writes trees of many small folders for the benchmarks: each folder fNNN under the root gets a
 * run of generated media bodies. These are either wrapped as Chromium cache entries with an
 * address or written as plain files. Each body comes from a generator seeded by the file's index
 * across the whole tree, so the same arguments rebuild the same tree. The index also picks the
 * type head and the extension in turn.
 */
#include "SmallFolders.h"

#include "CacheTreeWriter.h"

#include <QDir>
#include <QFile>

namespace {

// A medium of its own for each index, starting as its type does (MP3, MP4, WebM, Ogg in turn).
QByteArray MediumBytes(int index) {
    // Seeding by index makes each body differ from its neighbours yet stay the same from run to
    // run; sizes fall between 600 and 2,999 bytes.
    BenchRandom random(quint64(index) * 131 + 7);
    QByteArray data = random.bytes(600 + int(random.next() % 2400));
    static const QByteArray heads[] = {QByteArray("\xFF\xFB\x90\x64", 4),
                                       QByteArray("\x00\x00\x00\x20"
                                                  "ftypisom",
                                                  12),
                                       QByteArray("\x1A\x45\xDF\xA3\x87\x42\x82\x84webm", 12),
                                       QByteArray("OggS")};
    const QByteArray& head = heads[index % 4];
    // The head overwrites the first bytes instead of being put in front, so the body keeps the
    // size drawn; index 6 takes the third head (6 % 4 == 2).
    data.replace(0, head.size(), head);
    return data;
}

} // namespace

bool BuildSmallFolders(const QString& root, int folders, int each, bool entries) {
    static const char* const extensions[] = {".mp3", ".mp4", ".webm", ".ogg"};
    for (int f = 0; f < folders; ++f) {
        // Folder numbers are padded to three digits, so folder 7 becomes f007; from 1000 on the
        // name grows wider.
        const QByteArray folder = QFile::encodeName(root + QStringLiteral("/f%1").arg(f, 3, 10, QChar(u'0')));
        if (!QDir().mkpath(QFile::decodeName(folder))) return false;
        for (int e = 0; e < each; ++e) {
            // The index runs across all folders: with each == 10 the third file of folder 2 is
            // index 22, so bodies, addresses and hash names differ across the whole tree.
            const int i = f * each + e;
            const QByteArray body = MediumBytes(i);
            bool ok = false;
            if (entries) {
                const QByteArray address =
                    "http://127.0.0.1:43613/m/" + QByteArray::number(i) + extensions[i % 4];
                ok =
                    WriteBenchFile(folder + '/' + ChromiumHashName(quint64(i)) + "_0",
                                   ChromiumEntryFile(ChromiumKey(address), body, "HTTP/1.1 200 OK",
                                                     {"Content-Type: application/octet-stream",
                                                      "Content-Length: " + QByteArray::number(body.size())}));
            } else {
                // Odd indexes get an extension and even ones none, so index 5 becomes file5.mp4
                // and index 6 just file6.
                ok = WriteBenchFile(
                    folder + "/file" + QByteArray::number(i) + (i % 2 ? extensions[i % 4] : ""), body);
            }
            // The first failed write stops the build; files already written stay where they are.
            if (!ok) return false;
        }
    }
    return true;
}
