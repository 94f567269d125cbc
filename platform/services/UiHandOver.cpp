/*
 * Implements a single-use hand-over between a worker and the user-interface thread. One mutex
 * guards a state that moves from Pending to Running to Done, or from Pending straight to
 * Abandoned. The condition variable wakes the waiting worker when either end state is reached.
 */
#include "UiHandOver.h"

#include <utility>

UiHandOver::UiHandOver(std::function<void()> operation) {
    // Written under the lock so that the user-interface thread, which takes the same lock
    // before it runs the operation, sees it complete.
    std::lock_guard lock(mutex_);
    operation_ = std::move(operation);
}

void UiHandOver::execute() {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Pending) {
            return;
        }
        state_ = State::Running;
    }
    // The operation runs outside the lock, so abandon(), wait() and error() never block behind it.
    // The Running state already stops abandon() from succeeding from this point on.
    std::exception_ptr error;
    try {
        operation_();
    } catch (...) {
        error = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    error_ = error;
    state_ = State::Done;
    settled_.notify_all();
}

bool UiHandOver::abandon() {
    std::lock_guard lock(mutex_);
    if (state_ == State::Pending) {
        state_ = State::Abandoned;
        settled_.notify_all();
    }
    // A second abandon() also returns true. The result is false once the operation is Running or
    // Done.
    return state_ == State::Abandoned;
}

UiHandOver::Outcome UiHandOver::wait() {
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [this] { return state_ == State::Done || state_ == State::Abandoned; });
    return state_ == State::Done ? Outcome::Done : Outcome::Abandoned;
}

std::exception_ptr UiHandOver::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}
