#pragma once

#include "thumbnail/FrameCache.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <memory>

// Pictures of videos for the result list: a frame of each medium, made in the background by the media
// framework, at most kMaxRunning at a time, kept in a bounded memory cache. A cache entry or a joined
// stream is first copied (the bytes there are) on a helper thread, since the framework plays files; the
// copy is removed once its frame is taken. Nobody waits: picture() answers at once, and ready tells when
// a picture asked for is there (or cannot be made).
class Thumbnailer final : public QObject {
public:
    static constexpr int kMaxRunning = 2;
    static constexpr int kWidth = 240;                      // pixels, at most
    static constexpr qint64 kCacheBytes = 24 * 1024 * 1024; // about a hundred pictures
    static constexpr int kMaxWaiting = 16;                  // requests beyond it drop the oldest

    explicit Thumbnailer(QObject* parent = nullptr);
    ~Thumbnailer() override;

    // The picture of the file's medium if it is made; otherwise it is asked for (the latest request goes
    // first) and a null image is returned. A file whose picture could not be made is not tried again
    // until it changes.
    QImage picture(const QString& path);
    bool failed(const QString& path) const;
    // Called on the window's thread with the path whose picture is ready or could not be made.
    std::function<void(const QString& path)> ready;

    FrameCache& cache() { return cache_; }
    // Tests: how many are being made now, and the most ever made at once.
    int running() const { return running_; }
    int peakRunning() const { return peak_; }
    int waiting() const { return int(waiting_.size()); }
    // Tests and the benchmark: how long one frame may take.
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }

private:
    struct Job {
        QString key;
        QString path;
    };
    static QString KeyOf(const QString& path);
    void pump();
    void grab(const Job& job, const QString& playable, bool isCopy);
    void done(const Job& job, const QImage& picture);

    FrameCache cache_{kCacheBytes};
    std::deque<Job> waiting_;
    QSet<QString> busy_;   // keys being made
    QSet<QString> failed_; // keys that gave no picture
    int running_ = 0;
    int peak_ = 0;
    int timeoutMs_ = 8000;
    int copies_ = 0;
    std::unique_ptr<QTemporaryDir> copyFolder_;
    QThreadPool pool_;
};
