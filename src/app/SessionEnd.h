#pragma once

#include <functional>

class QObject;

// How the window's program ends when the desktop ends it: SIGTERM (a logout, a shutdown), SIGHUP (the
// terminal went away) and SIGINT only wake the event loop through a pipe, which then ends the program the
// normal way, so the settings are saved and temporaries removed; the session manager's request to save is
// answered by saving. Made before the application object, so that a signal that comes early waits in the
// pipe until the loop runs.
class SessionEnd final {
public:
    SessionEnd();
    ~SessionEnd();
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

    // Once the application object exists: end runs on the loop after a signal, save when the session
    // manager asks the program to save its data; both for as long as context lives.
    void Listen(QObject* context, std::function<void()> end, std::function<void()> save);

private:
    int pipe_[2] = {-1, -1};
};
