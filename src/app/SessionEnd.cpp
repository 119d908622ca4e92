/*
 * Routes SIGTERM, SIGHUP and SIGINT into a byte on a pipe whose write end is handed to
 * InterruptCleanup, and Listen watches the read end on the event loop.
 */
#include "app/SessionEnd.h"

#include "platform/InterruptCleanup.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

SessionEnd::SessionEnd() {
    // Non-blocking ends keep the signal side's write from ever blocking and let the drain loop
    // below stop once the pipe is empty.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return; // the signals then end the program as before
    }
    InterruptCleanup::WakeInsteadOfEnding(pipe_[1]);
}

SessionEnd::~SessionEnd() {
    // The write end is withdrawn from InterruptCleanup before it is closed, so no signal writes to
    // a closed descriptor.
    if (pipe_[1] >= 0) InterruptCleanup::WakeInsteadOfEnding(-1);
    for (const int fd : pipe_) {
        if (fd >= 0) ::close(fd);
    }
}

void SessionEnd::Listen(QObject* context, std::function<void()> end, std::function<void()> save) {
    if (pipe_[0] >= 0) {
        auto* notifier = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, context);
        const int fd = pipe_[0];
        QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, fd, end] {
            char byte = 0;
            // All waiting bytes are read, so several signals in a row lead to one call of end.
            while (::read(fd, &byte, 1) > 0) {
            }
            // Disabled so that end runs at most once even when later signals arrive.
            notifier->setEnabled(false);
            if (end) end();
        });
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::commitDataRequest, context, [save](QSessionManager&) {
            if (save) save();
        });
    }
}
