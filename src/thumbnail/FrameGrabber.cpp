#include "thumbnail/FrameGrabber.h"

#include "base/FileNameCodec.h"

#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

namespace {
QUrl FileUrl(const QString& path) {
    return QUrl::fromEncoded(QByteArrayLiteral("file://") +
                             FileNameCodec::encode(path).toPercentEncoding("/"));
}

// A seek may land on the key frame before the place asked for, and the frames from there come at the
// pace of playing: a frame from at least half way to the place is taken, or else the first one this long
// after the seek.
constexpr qint64 kSettleMs = 400;
} // namespace

FrameGrabber::FrameGrabber(const QString& path, int maxWidth, int timeoutMs, QObject* parent)
    : QObject(parent), path_(path), maxWidth_(maxWidth), timeoutMs_(timeoutMs) {
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] { finish({}); });
}

FrameGrabber::~FrameGrabber() {
    if (player_) player_->stop();
}

void FrameGrabber::start(Done done) {
    done_ = std::move(done);
    player_ = new QMediaPlayer(this);
    sink_ = new QVideoSink(this);
    player_->setVideoOutput(sink_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia && targetMs_ < 0) loaded();
        if (status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::EndOfMedia) {
            // A medium that ends before the place asked for gives the last picture it showed.
            finish(status == QMediaPlayer::EndOfMedia ? sink_->videoFrame().toImage() : QImage());
        }
    });
    connect(player_, &QMediaPlayer::errorOccurred, this, [this] { finish({}); });
    connect(sink_, &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame& frame) { frameArrived(frame); });
    timeout_.start(timeoutMs_);
    player_->setSource(FileUrl(path_));
}

void FrameGrabber::loaded() {
    if (finished_) return;
    const qint64 length = player_->duration();
    targetMs_ = length > 0 ? length / 10 : 0;
    sinceSeek_.start();
    player_->play();
    if (targetMs_ > 0) player_->setPosition(targetMs_);
}

void FrameGrabber::frameArrived(const QVideoFrame& frame) {
    if (finished_ || targetMs_ < 0 || !frame.isValid()) return;
    const qint64 frameMs = frame.startTime() / 1000;
    if (frameMs < targetMs_ / 2 && sinceSeek_.elapsed() < kSettleMs) return;
    QImage picture = frame.toImage();
    if (picture.isNull()) return;
    if (picture.width() > maxWidth_) picture = picture.scaledToWidth(maxWidth_, Qt::SmoothTransformation);
    finish(picture.convertToFormat(QImage::Format_RGB32));
}

void FrameGrabber::finish(const QImage& picture) {
    if (finished_) return;
    finished_ = true;
    timeout_.stop();
    if (player_) {
        player_->stop();
        // The framework lets go of the file (a copy made for the picture may be removed then).
        player_->setSource(QUrl());
    }
    if (done_) done_(picture);
}
