#include "thumbnail/Thumbnailer.h"

#include "media/FileContent.h"
#include "media/ContentCopy.h"
#include "thumbnail/FrameGrabber.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// A medium larger than this gets no picture from a copy: the copy would cost more than the picture is worth.
constexpr qint64 kMaxCopyBytes = qint64(512) * 1024 * 1024;

// The file the framework can play for the medium at path: the file itself when its content is the whole
// file, else a copy of the bytes there are at copy. Empty when neither.
QString PlayableFile(const QString& path, const QString& copy) {
    const ContentReader reader(path);
    if (!reader.isOpen()) return {};
    const MediumLayout& medium = reader.medium();
    if (!reader.entry().isEntry() && medium.joinedPieces == 0 && medium.pieces.size() <= 1 &&
        medium.encoding.isEmpty())
        return path;
    if (reader.size() > kMaxCopyBytes) return {};
    const ContentCopyResult result =
        CopyContentFile(path, copy, ExistingTarget::Replace, {}, {}, MediumPart::UpToFirstGap);
    return result.copied() ? copy : QString();
}
} // namespace

Thumbnailer::Thumbnailer(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(kMaxRunning);
}

Thumbnailer::~Thumbnailer() {
    waiting_.clear();
    pool_.waitForDone();
}

QString Thumbnailer::KeyOf(const QString& path) {
    const QFileInfo info(path);
    return path + u'\n' + QString::number(info.size()) + u'\n' +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

QImage Thumbnailer::picture(const QString& path) {
    const QString key = KeyOf(path);
    QImage found = cache_.find(key);
    if (!found.isNull() || failed_.contains(key) || busy_.contains(key)) return found;
    for (auto at = waiting_.begin(); at != waiting_.end(); ++at) {
        if (at->key != key) continue;
        waiting_.erase(at);
        break;
    }
    waiting_.push_front({key, path});
    while (int(waiting_.size()) > kMaxWaiting)
        waiting_.pop_back();
    pump();
    return {};
}

bool Thumbnailer::failed(const QString& path) const {
    return failed_.contains(KeyOf(path));
}

void Thumbnailer::pump() {
    while (running_ < kMaxRunning && !waiting_.empty()) {
        const Job job = waiting_.front();
        waiting_.pop_front();
        busy_.insert(job.key);
        peak_ = std::max(peak_, ++running_);
        if (!copyFolder_)
            copyFolder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                          QStringLiteral("/Trovegleaner-frames-XXXXXX"));
        const QString copy =
            copyFolder_->isValid() ? copyFolder_->filePath(QString::number(++copies_)) : QString();
        // Reading the medium (and copying it) is the helper's; the framework's player lives on this thread.
        pool_.start([this, job, copy] {
            const QString playable = PlayableFile(job.path, copy);
            QMetaObject::invokeMethod(
                this, [this, job, playable, isCopy = playable == copy] { grab(job, playable, isCopy); },
                Qt::QueuedConnection);
        });
    }
}

void Thumbnailer::grab(const Job& job, const QString& playable, bool isCopy) {
    if (playable.isEmpty()) {
        done(job, {});
        return;
    }
    auto* grabber = new FrameGrabber(playable, kWidth, timeoutMs_, this);
    // The grabber is done with the file when it calls back; it goes away once that call has returned.
    grabber->start([this, job, playable, isCopy, grabber](const QImage& picture) {
        grabber->deleteLater();
        if (isCopy) QFile::remove(playable);
        done(job, picture);
    });
}

void Thumbnailer::done(const Job& job, const QImage& picture) {
    busy_.remove(job.key);
    --running_;
    if (picture.isNull()) {
        failed_.insert(job.key);
    } else {
        cache_.insert(job.key, picture);
    }
    if (ready) ready(job.path);
    pump();
}
