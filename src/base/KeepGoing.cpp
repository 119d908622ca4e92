/*
 * Each thread keeps a chain of scopes linked through outer_; constructing one pushes it and
 * destroying it pops it, so scopes must end in reverse order.
 */
#include "base/KeepGoing.h"

namespace {
thread_local KeepGoingScope* innermost = nullptr;
}

KeepGoingScope::KeepGoingScope(std::function<bool()> check) : check_(std::move(check)), outer_(innermost) {
    innermost = this;
}

KeepGoingScope::~KeepGoingScope() {
    innermost = outer_;
}

bool KeepGoingScope::KeepGoing() {
    const KeepGoingScope* scope = innermost;
    return !scope || !scope->check_ || scope->check_();
}
