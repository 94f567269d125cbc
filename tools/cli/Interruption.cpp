#include "Interruption.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> flag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void OnSignal(int signal) {
    flag.store(true);
    std::signal(signal, SIG_DFL);
}

} // namespace

namespace interruption {

void install() {
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

bool requested() {
    return flag.load();
}

void request() {
    flag.store(true);
}

void clear() {
    flag.store(false);
}

} // namespace interruption
