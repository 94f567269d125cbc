#pragma once

#include <functional>

// Runs a blocking operation (a step on the bus) on a task of its own while the calling
// user-interface thread keeps its event loop running: the window stays answering, and a click
// may ask the operation to give way (through a flag the operation watches). Returns once the
// operation has ended; what it threw is raised again here. Off the user-interface thread, or
// without an application, the operation runs at once on the calling thread.
//
// The event loop runs user input too: the caller disables what must not start meanwhile.
void RunOffUiThread(const std::function<void()>& operation);

// The same for an operation with a result.
template <typename Operation> auto ResultOffUiThread(const Operation& operation) {
    decltype(operation()) result{};
    RunOffUiThread([&] { result = operation(); });
    return result;
}
