#pragma once

#include "ByteLine.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fdl {

// One line shared by several stations, as the RS-485 pair is on a real bus: every station hears
// every byte that arrives and any of them may answer. Each station gets a tap of its own; a
// thread reads the line and hands each byte to every tap. Stations hear the master only, not
// each other's answers, which a station ignores anyway.
class SharedLine {
public:
    explicit SharedLine(ByteLine& line);
    ~SharedLine();
    SharedLine(const SharedLine&) = delete;
    SharedLine& operator=(const SharedLine&) = delete;

    // A new tap; it hears the bytes that arrive from now on. Lives as long as the shared line.
    ByteLine& addTap();

private:
    class Tap;

    void readLine();

    ByteLine& line_;
    std::mutex writeMutex_; // one answer on the line at a time
    std::mutex mutex_;      // guards taps_ and failure_
    std::vector<std::unique_ptr<Tap>> taps_;
    std::string failure_;
    std::atomic<bool> stopping_{false};
    std::thread reader_;
};

} // namespace fdl
