#include "player/QtMediaDevice.h"

#include "base/FileNameCodec.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace {
// The file's own bytes in the address, so that names that are not UTF-8 reach the right file.
QUrl FileUrl(const QString& path) {
    return QUrl::fromEncoded(QByteArrayLiteral("file://") +
                             FileNameCodec::encode(path).toPercentEncoding("/"));
}

// Less than this played before the end counts as nothing played.
constexpr qint64 kNothingPlayedMs = 50;

bool IsLoaded(QMediaPlayer::MediaStatus status) {
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia ||
           status == QMediaPlayer::BufferedMedia;
}
} // namespace

QtMediaDevice::QtMediaDevice(int openTimeoutMs) : openTimeoutMs_(openTimeoutMs) {
    output_ = new QAudioOutput(this);
    makePlayer();
}

void QtMediaDevice::makePlayer() {
    delete player_;
    player_ = new QMediaPlayer(this);
    player_->setAudioOutput(output_);
    player_->setVideoOutput(videoOutput_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) endOfMedia();
    });
}

QtMediaDevice::~QtMediaDevice() {
    Close();
}

bool QtMediaDevice::Open(QString& error) {
    Close();
    // After a video the framework goes on saying that the next file has a picture too; a new player knows
    // only the file it opens.
    if (pictureSeen_ || player_->hasVideo()) {
        makePlayer();
        pictureSeen_ = false;
    }
    QString firstError;
    bool finished = false;
    QEventLoop loop;
    // The framework reports a failure as an error and then as invalid media; the first text is the cause.
    const auto failed =
        connect(player_, &QMediaPlayer::errorOccurred, &loop, [&](QMediaPlayer::Error, const QString& text) {
            if (firstError.isEmpty()) firstError = text;
            finished = true;
            loop.quit();
        });
    const auto changed =
        connect(player_, &QMediaPlayer::mediaStatusChanged, &loop, [&](QMediaPlayer::MediaStatus status) {
            if (IsLoaded(status) || status == QMediaPlayer::InvalidMedia) {
                finished = true;
                loop.quit();
            }
        });
    player_->setSource(FileUrl(fileName_));
    if (!finished && !IsLoaded(player_->mediaStatus()) &&
        player_->mediaStatus() != QMediaPlayer::InvalidMedia) {
        QTimer::singleShot(openTimeoutMs_, &loop, [&] { loop.quit(); });
        // The user's clicks wait until the file is open; timers and the framework's messages go on.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    disconnect(failed);
    disconnect(changed);

    const QMediaPlayer::MediaStatus status = player_->mediaStatus();
    if (firstError.isEmpty() && IsLoaded(status)) {
        open_ = true;
        halted_ = false;
        return true;
    }
    if (!firstError.isEmpty()) {
        error = firstError;
    } else if (!player_->errorString().isEmpty()) {
        error = player_->errorString();
    } else if (status == QMediaPlayer::InvalidMedia) {
        error = tr("Не удалось открыть файл %1").arg(fileName_);
    } else {
        error = tr("Файл %1 не открылся за %2 с").arg(fileName_).arg(openTimeoutMs_ / 1000);
    }
    // A failed pipeline goes on reporting its failure for a while; a new player hears none of that.
    makePlayer();
    return false;
}

void QtMediaDevice::Close() {
    open_ = false;
    halted_ = false;
    restartIfCutShort_ = false;
    if (player_->source().isEmpty()) return;
    player_->stop();
    // An empty source makes the framework let go of the file.
    player_->setSource(QUrl());
}

void QtMediaDevice::Play() {
    const bool fromStart =
        player_->mediaStatus() == QMediaPlayer::EndOfMedia || player_->position() < kNothingPlayedMs;
    if (player_->mediaStatus() == QMediaPlayer::EndOfMedia) player_->setPosition(0);
    halted_ = false;
    restartIfCutShort_ = fromStart;
    player_->play();
}

// The framework's seeks end the stream at the length it knows at that moment, and loading a file seeks to
// the start. When that seek comes after the stream is set up but before the length is known (now and then,
// on a busy machine, for an MP3 without a length header), the stream is cut to nothing: the first play ends
// at once without a sound. Playing again seeks anew, with the length known by then.
void QtMediaDevice::endOfMedia() {
    if (!restartIfCutShort_) return;
    restartIfCutShort_ = false;
    if (player_->position() < kNothingPlayedMs && player_->duration() >= 2 * kNothingPlayedMs)
        player_->play();
}

void QtMediaDevice::Pause() {
    switch (mode()) {
    case Mode::Playing:
        restartIfCutShort_ = false;
        player_->pause();
        break;
    case Mode::Paused: player_->play(); break;
    default: break;
    }
}

void QtMediaDevice::halt() {
    restartIfCutShort_ = false;
    if (player_->playbackState() == QMediaPlayer::PlayingState) player_->pause();
    if (player_->playbackState() == QMediaPlayer::PausedState) halted_ = true;
}

void QtMediaDevice::Stop() {
    halt();
}

void QtMediaDevice::Rewind() {
    halt();
    player_->setPosition(0);
}

bool QtMediaDevice::atEnd() const {
    return player_->mediaStatus() == QMediaPlayer::EndOfMedia &&
           player_->playbackState() == QMediaPlayer::StoppedState;
}

qint64 QtMediaDevice::Position() const {
    if (!open_) return 0;
    // At the end the position stands at the length: the player knows the end by that.
    if (atEnd()) return Length();
    return player_->position();
}

void QtMediaDevice::setPosition(qint64 ms) {
    halt();
    player_->setPosition(ms);
}

qint64 QtMediaDevice::Length() const {
    if (!open_) return 0;
    // At the end the stream's own end is its length: for a file without a length header the framework's
    // length is a guess from the first frames' rate, which may fall short of the end or far beyond it.
    if (atEnd() && player_->position() > 0) return player_->position();
    return player_->duration();
}

MediaDevice::Mode QtMediaDevice::mode() const {
    if (!open_) return Mode::NotReady;
    switch (player_->playbackState()) {
    case QMediaPlayer::PlayingState: return Mode::Playing;
    case QMediaPlayer::PausedState: return halted_ ? Mode::Stopped : Mode::Paused;
    case QMediaPlayer::StoppedState: break;
    }
    return Mode::Stopped;
}

void QtMediaDevice::setVolume(int volume) {
    output_->setVolume(float(volume) / 1000.0f);
}

void QtMediaDevice::setVideoOutput(QObject* output) {
    videoOutput_ = output;
    player_->setVideoOutput(output);
}

bool QtMediaDevice::hasVideo() const {
    const bool picture = open_ && player_->hasVideo();
    if (picture) pictureSeen_ = true;
    return picture;
}
