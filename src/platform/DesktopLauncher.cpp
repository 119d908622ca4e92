#include "platform/DesktopLauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Qt turns file names into bytes as UTF-8; a name that is not valid UTF-8 would come out changed.
bool RoundTrips(const QByteArray& bytes) {
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

QByteArray Absolute(const QByteArray& path) {
    if (path.startsWith('/')) return path;
    QByteArray base = QFile::encodeName(QDir::currentPath());
    if (!base.endsWith('/')) base += '/';
    return base + path;
}

QUrl FileUrl(const QByteArray& path) {
    const QByteArray absolute = Absolute(path);
    if (RoundTrips(absolute)) return QUrl::fromLocalFile(QFile::decodeName(absolute));
    // Percent-encoded bytes survive in the URL exactly, whatever they are.
    return QUrl::fromEncoded("file://" + absolute.toPercentEncoding("/"), QUrl::StrictMode);
}

// The same double fork QProcess uses for a detached start, for an argument Qt cannot carry as bytes.
// Everything the children need is prepared before the first fork; they only fork, exec and exit.
void SpawnDetached(const QByteArray& program, const QByteArray& argument) {
    QByteArray resolved = program;
    if (!program.contains('/')) {
        resolved = QFile::encodeName(QStandardPaths::findExecutable(QFile::decodeName(program)));
        if (resolved.isEmpty()) return;
    }
    QByteArray argumentCopy = argument;
    char* argv[] = {resolved.data(), argumentCopy.data(), nullptr};
    const pid_t child = ::fork();
    if (child < 0) return;
    if (child == 0) {
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

class SystemLauncher final : public DesktopLauncher {
public:
    void openByAssociation(const QByteArray& path) override { QDesktopServices::openUrl(FileUrl(path)); }

    void showFolder(const QByteArray& folder) override { QDesktopServices::openUrl(FileUrl(folder)); }

    void startApplication(const QByteArray& program, const QByteArray& argument) override {
        if (program.isEmpty()) return;
        if (RoundTrips(program) && RoundTrips(argument)) {
            QProcess::startDetached(QFile::decodeName(program), {QFile::decodeName(argument)});
            return;
        }
        SpawnDetached(program, argument);
    }
};

} // namespace

std::unique_ptr<DesktopLauncher> MakeSystemLauncher() {
    return std::make_unique<SystemLauncher>();
}
