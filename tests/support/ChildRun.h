#pragma once

// Runs the built program in a child process whose limits, standard output and signals a test chooses,
// and gives back how it ended and what it used (wait4). No window system in its environment.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct ChildSetup {
    QStringList arguments;
    rlim_t fileSize = RLIM_INFINITY;
    rlim_t cpuSeconds = RLIM_INFINITY;
    rlim_t addressSpace = RLIM_INFINITY; // bytes
    bool namedTemporary = false; // the copies' temporaries get names, as on file systems without O_TMPFILE
    enum class Output { File, DevFull, ClosedPipe } output = Output::File;
    QString workDir;         // the child's working folder; the test's own when empty
    QStringList environment; // "NAME=value" entries added to the child's environment
};

struct ChildResult {
    int waitStatus = -1;
    QByteArray out;
    QByteArray err;
    rusage usage{};

    bool exited(int code) const { return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == code; }
    bool killedBy(int signalNumber) const {
        return WIFSIGNALED(waitStatus) && WTERMSIG(waitStatus) == signalNumber;
    }
    QList<QByteArray> lines() const {
        QList<QByteArray> all = out.split('\n');
        if (!all.isEmpty() && all.last().isEmpty()) all.removeLast();
        return all;
    }
    qint64 peakKiB() const { return qint64(usage.ru_maxrss); }
};

class Child final {
public:
    explicit Child(const ChildSetup& setup) {
        outFile_.open();
        errFile_.open();
        std::vector<QByteArray> args{QByteArray(TROVEGLEANER_BINARY)};
        for (const QString& a : setup.arguments)
            args.push_back(QFile::encodeName(a));
        std::vector<QByteArray> env{"PATH=/usr/bin:/bin", "HOME=/tmp", "LC_ALL=C.UTF-8", "TZ=UTC"};
        if (setup.namedTemporary) env.push_back("TROVEGLEANER_TEST_NAMED_TEMPORARY=1");
        for (const QString& e : setup.environment)
            env.push_back(QFile::encodeName(e));
        const QByteArray workDir = QFile::encodeName(setup.workDir);
        std::vector<char*> argv, envp;
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (QByteArray& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        int outFd = -1;
        switch (setup.output) {
        case ChildSetup::Output::File: outFd = ::dup(outFile_.handle()); break;
        case ChildSetup::Output::DevFull: outFd = ::open("/dev/full", O_WRONLY | O_CLOEXEC); break;
        case ChildSetup::Output::ClosedPipe: {
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) == 0) {
                ::close(ends[0]); // nobody will ever read
                outFd = ends[1];
            }
            break;
        }
        }
        const int errFd = ::dup(errFile_.handle());
        // A signal sent to the child before it runs the program must not reach the test's own handlers
        // (the test framework's crash handler would hang the forked copy): held until the program runs.
        sigset_t ending, before;
        sigemptyset(&ending);
        for (const int s : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&ending, s);
        ::pthread_sigmask(SIG_BLOCK, &ending, &before);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(outFd, 1);
            ::dup2(errFd, 2);
            if (!workDir.isEmpty() && ::chdir(workDir.constData()) != 0) ::_exit(126);
            const rlimit fileSize{setup.fileSize, setup.fileSize};
            const rlimit cpu{setup.cpuSeconds, setup.cpuSeconds};
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
            ::setrlimit(RLIMIT_CPU, &cpu);
            const rlimit memory{setup.addressSpace, setup.addressSpace};
            ::setrlimit(RLIMIT_AS, &memory);
            // The signals as a shell would leave them, whatever the test process does with them.
            for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGXCPU})
                ::signal(s, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        ::close(outFd);
        ::close(errFd);
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // What the child wrote so far, while it runs.
    QByteArray outSoFar() const { return ReadWhole(outFile_.fileName()); }
    QByteArray errSoFar() const { return ReadWhole(errFile_.fileName()); }

    ChildResult wait() {
        ChildResult result;
        while (::wait4(pid_, &result.waitStatus, 0, &result.usage) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        QFile out(outFile_.fileName()), err(errFile_.fileName());
        if (out.open(QIODevice::ReadOnly)) result.out = out.readAll();
        if (err.open(QIODevice::ReadOnly)) result.err = err.readAll();
        return result;
    }

private:
    static QByteArray ReadWhole(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryFile outFile_, errFile_;
    pid_t pid_ = -1;
};

inline ChildResult RunChild(const ChildSetup& setup) {
    Child child(setup);
    return child.wait();
}
