#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QTimer>

#include <functional>

class QMediaPlayer;
class QVideoFrame;
class QVideoSink;

// One frame of a video file, taken by the media framework: the file is loaded without sound into a
// QVideoSink, the player seeks to about a tenth of its length and plays until a picture from there
// arrives, which becomes an image no wider than maxWidth. done is called once, with a null image when the
// file does not play or shows no picture in time; the grabber can be deleted from there on.
class FrameGrabber final : public QObject {
public:
    using Done = std::function<void(const QImage&)>;

    FrameGrabber(const QString& path, int maxWidth, int timeoutMs, QObject* parent = nullptr);
    ~FrameGrabber() override;
    void start(Done done);

private:
    void loaded();
    void frameArrived(const QVideoFrame& frame);
    void finish(const QImage& picture);

    QString path_;
    int maxWidth_;
    int timeoutMs_;
    Done done_;
    QMediaPlayer* player_ = nullptr;
    QVideoSink* sink_ = nullptr;
    QTimer timeout_;
    QElapsedTimer sinceSeek_;
    qint64 targetMs_ = -1; // -1 until the seek is made
    bool finished_ = false;
};
