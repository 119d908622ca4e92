#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A copy is written to a temporary file that gets its name only when complete. Where the file system
// cannot make unnamed files, the temporary has a hidden name for a while; an interrupt (SIGINT, SIGTERM,
// SIGHUP) must not leave it behind. And a write past the file size limit must fail with EFBIG, reported
// like a full disk, instead of ending the process through SIGXFSZ.
namespace InterruptCleanup {

// Once per process: ignores SIGXFSZ, and handles SIGINT, SIGTERM and SIGHUP by removing every named
// temporary file and folder that is registered and then ending the process as the signal would have. A
// signal the process was started ignoring stays ignored. A handler installed later in place of these
// (the window quits through its event loop) leaves the removal to the temporaries' owners, whose
// destructors remove them on a normal end.
void Install();

// For the window, which ends through its event loop: from now on the first SIGINT, SIGTERM or SIGHUP only
// writes one byte to fd (a pipe's non-blocking write end) and returns, so that the loop reading it ends the
// program the normal way (settings saved, temporaries removed); a second one while that has not happened
// removes what is registered and ends the process at once. May be called before Install.
void WakeInsteadOfEnding(int fd);

} // namespace InterruptCleanup

// Keeps a temporary folder that holds only files registered for removal, files and all, on an interrupt
// while it lives. Removing it otherwise is its owner's business.
class RegisteredFolder final {
public:
    explicit RegisteredFolder(QByteArray path);
    ~RegisteredFolder();
    RegisteredFolder(const RegisteredFolder&) = delete;
    RegisteredFolder& operator=(const RegisteredFolder&) = delete;

private:
    QByteArray path_;
    int slot_ = -1;
};

// Keeps a named temporary file registered for removal on an interrupt while it lives, and removes the
// file itself when it goes unless it was kept.
class NamedTemporary final {
public:
    // Registered before the file is made, so that no moment is left where it exists unregistered.
    explicit NamedTemporary(QByteArray path);
    ~NamedTemporary();
    NamedTemporary(const NamedTemporary&) = delete;
    NamedTemporary& operator=(const NamedTemporary&) = delete;

    const QByteArray& path() const { return path_; }
    // The file got its final name (or was never made): nothing to remove.
    void keep();

private:
    QByteArray path_;
    int slot_ = -1;
};

// A private folder in the temporary folder (QDir::tempPath()) for files a library writes under names of
// its own choosing (a database and the "-wal", "-shm" and "-journal" files SQLite makes beside it). The
// folder and the files named when it is made are registered before they exist; on an interrupt these
// are removed, and when the object goes the folder is removed with whatever it holds.
class TemporaryFolder final {
public:
    explicit TemporaryFolder(const QStringList& fileNames);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool isValid() const { return !path_.isEmpty(); }
    // The folder's path, without a trailing "/"; empty when it could not be made.
    const QString& path() const { return path_; }
    QString filePath(const QString& name) const { return path_ + u'/' + name; }

private:
    QString path_;
    std::vector<std::unique_ptr<NamedTemporary>> files_;
    std::unique_ptr<NamedTemporary> folder_;
};
