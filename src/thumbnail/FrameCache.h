#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <list>

// Pictures of media by key, in memory, at most a budget of bytes: adding beyond it drops the pictures
// used longest ago. A picture larger than the whole budget is not kept.
class FrameCache final {
public:
    explicit FrameCache(qint64 budgetBytes) : budget_(budgetBytes) {}

    // The picture, marked as just used; null when not kept.
    QImage find(const QString& key);
    bool contains(const QString& key) const { return byKey_.contains(key); }
    void insert(const QString& key, const QImage& picture);
    qint64 bytes() const { return bytes_; }
    qint64 budget() const { return budget_; }
    void setBudget(qint64 budgetBytes);
    int count() const { return int(byKey_.size()); }

private:
    struct Entry {
        QString key;
        QImage picture;
    };
    void dropTo(qint64 budget);

    qint64 budget_;
    qint64 bytes_ = 0;
    std::list<Entry> used_; // the latest used first
    QHash<QString, std::list<Entry>::iterator> byKey_;
};
