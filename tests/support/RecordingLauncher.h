#pragma once

#include "platform/DesktopLauncher.h"

#include <QByteArray>
#include <QList>
#include <memory>

// Keeps every request instead of passing it to the desktop. The record list outlives the launcher, so a
// test can read it after handing the launcher to the window.
struct LaunchRecord {
    enum Kind { Open, ShowFolder, Start };
    Kind kind;
    QByteArray program; // Start only
    QByteArray path;
    bool operator==(const LaunchRecord&) const = default;
};

class RecordingLauncher final : public DesktopLauncher {
public:
    explicit RecordingLauncher(std::shared_ptr<QList<LaunchRecord>> records) : records_(std::move(records)) {}
    void openByAssociation(const QByteArray& path) override {
        records_->append({LaunchRecord::Open, {}, path});
    }
    void showFolder(const QByteArray& folder) override {
        records_->append({LaunchRecord::ShowFolder, {}, folder});
    }
    void startApplication(const QByteArray& program, const QByteArray& argument) override {
        records_->append({LaunchRecord::Start, program, argument});
    }

private:
    std::shared_ptr<QList<LaunchRecord>> records_;
};
