/*
 * Walks the source tree in SourceWalk's order, one folder per next() call. It fills a
 * ReadAheadFolder with the names of files that may be cache entries, plus the open descriptor for
 * them. A stack of Frames replaces recursion; each frame holds a duplicated folder descriptor and
 * its sorted subfolder names. walked_ and skipped_ mirror the walk's rules for revisits and the
 * destination.
 */
#include "extract/SourceLookahead.h"

#include "base/FileNameCodec.h"
#include "extract/SourceWalk.h"
#include "media/StreamAssembly.h"
#include "names/FileNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A function-local static, so the hook exists before first use and is shared by every instance.
SourceLookahead::Hook& ListedHook() {
    static SourceLookahead::Hook hook;
    return hook;
}
} // namespace

void SourceLookahead::setTestHook(Hook hook) {
    ListedHook() = std::move(hook);
}

SourceLookahead::SourceLookahead(QByteArray root, const QString& rootText,
                                 std::pair<quint64, quint64> skipped)
    : root_(std::move(root)), rootText_(WithTrailingBackslash(rootText)), skipped_(skipped) {}

SourceLookahead::~SourceLookahead() {
    for (const Frame& frame : stack_)
        if (frame.fd >= 0) ::close(frame.fd);
}

void SourceLookahead::visit(int fd, const QString& text, ReadAheadFolder& out) {
    out.path = text;
    out.prefix.clear();
    out.names.clear();
    out.analyse.clear();
    out.fd = -1;
    if (fd < 0) return;
    // If fstat fails, the folder is not checked against skipped_ or walked_ and is listed anyway,
    // as SourceWalk::walk does.
    struct stat self {};
    if (::fstat(fd, &self) == 0) {
        const std::pair<quint64, quint64> id{self.st_dev, self.st_ino};
        if (id == skipped_ || !walked_.insert(id).second) {
            ::close(fd);
            return;
        }
    }
    SourceListing listing = ListSourceFolder(fd, text, rootReal_, true);
    if (listing.error != 0) {
        ::close(fd);
        return;
    }
    for (const SourceListing::File& file : listing.files) {
        // Only names StreamAssembly accepts as possible cache entries are handed over, each with
        // an analyse flag of 1.
        if (!StreamAssembly::MayBeCacheEntry(FileNameCodec::decode(file.name))) continue;
        out.names.push_back(file.name);
        out.analyse.push_back(1);
    }
    if (!listing.folders.empty()) {
        Frame frame;
        // The descriptor in out goes to the walk, so the frame keeps a duplicate for opening
        // subfolders later.
        frame.fd = ::dup(fd);
        frame.text = text;
        frame.folders = std::move(listing.folders);
        // Without a descriptor of its own its subfolders are not come to: the walks part there.
        if (frame.fd >= 0) stack_.push_back(std::move(frame));
    }
    out.prefix = SourceWalk::OpenPrefix(fd, text);
    out.fd = fd;
    if (ListedHook()) ListedHook()(text);
}

bool SourceLookahead::next(ReadAheadFolder& out) {
    if (!started_) {
        started_ = true;
        rootReal_ = RealFolderPath(root_);
        visit(::open(root_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), rootText_, out);
        return true;
    }
    while (!stack_.empty()) {
        Frame& top = stack_.back();
        if (top.next >= top.folders.size()) {
            ::close(top.fd);
            stack_.pop_back();
            continue;
        }
        // top.next is advanced before visit, because visit may push a frame and invalidate top.
        const QByteArray& name = top.folders[top.next++];
        const QString text = top.text + FileNameCodec::decode(name) + u'/';
        const int child = ::openat(top.fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        visit(child, text, out); // top may be gone: stack_ grew
        return true;
    }
    return false;
}
