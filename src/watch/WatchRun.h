#pragma once

#include <cstdio>

struct ExtractRequest;

// --watch: saves what --extract saves, then keeps running and saves each new medium of the source as
// soon as it is whole (request.quietSecs >= 0: a medium not known to be whole, a part with --partial or
// pieces joined by their numbers alone, once its files have been quiet that long). A part saved before
// is removed once the whole medium, or a longer part, is saved (only the copies this run made). The
// source's folders are watched through the kernel's change notification (watch/FolderWatch.h); idle,
// nothing runs. SIGINT, SIGTERM and SIGHUP end the run between two copies: the count is printed and the
// status is 0 (1 when the output could not be written, 2 for a destination that cannot be used).
int RunWatch(const ExtractRequest& request, std::FILE* out, std::FILE* err);
