#pragma once

#include <functional>

// What a long read deep below its caller (a store's database, say) asks now and then to learn whether it
// is still wanted: the window's "Стоп", or a search that was started again. Set for a scope on the thread
// that reads; scopes nest, the innermost answers. Without one, reads go on (up to their own limits).
class KeepGoingScope final {
public:
    explicit KeepGoingScope(std::function<bool()> check);
    ~KeepGoingScope();
    KeepGoingScope(const KeepGoingScope&) = delete;
    KeepGoingScope& operator=(const KeepGoingScope&) = delete;

    // The innermost check of this thread; true without one.
    static bool KeepGoing();

private:
    std::function<bool()> check_;
    KeepGoingScope* outer_;
};
