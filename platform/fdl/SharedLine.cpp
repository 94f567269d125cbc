#include "SharedLine.h"

#include <algorithm>
#include <array>

namespace fdl {

namespace {

constexpr std::chrono::milliseconds kPollInterval{1};

} // namespace

class SharedLine::Tap : public ByteLine {
public:
    explicit Tap(SharedLine& shared) : shared_(shared) {}

    bool write(std::span<const std::uint8_t> bytes, std::string& error) override {
        std::lock_guard lock(shared_.writeMutex_);
        return shared_.line_.write(bytes, error);
    }

    ReadResult read(std::span<std::uint8_t> buffer, std::chrono::microseconds timeout) override {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, timeout, [this] { return !bytes_.empty() || !failure_.empty(); });
        if (bytes_.empty() && !failure_.empty()) {
            return {.count = 0, .failed = true, .error = failure_};
        }
        const std::size_t count = std::min(buffer.size(), bytes_.size());
        std::copy_n(bytes_.begin(), count, buffer.begin());
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(count));
        ReadResult result;
        result.count = count;
        return result;
    }

    void hear(std::span<const std::uint8_t> bytes) {
        {
            std::lock_guard lock(mutex_);
            bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        }
        arrived_.notify_one();
    }

    void fail(const std::string& error) {
        {
            std::lock_guard lock(mutex_);
            failure_ = error;
        }
        arrived_.notify_one();
    }

private:
    SharedLine& shared_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::uint8_t> bytes_;
    std::string failure_;
};

SharedLine::SharedLine(ByteLine& line) : line_(line), reader_([this] { readLine(); }) {}

SharedLine::~SharedLine() {
    stopping_ = true;
    reader_.join();
}

ByteLine& SharedLine::addTap() {
    std::lock_guard lock(mutex_);
    taps_.push_back(std::make_unique<Tap>(*this));
    if (!failure_.empty()) {
        taps_.back()->fail(failure_);
    }
    return *taps_.back();
}

void SharedLine::readLine() {
    std::array<std::uint8_t, 256> buffer{};
    while (!stopping_) {
        const ByteLine::ReadResult read = line_.read(buffer, kPollInterval);
        std::lock_guard lock(mutex_);
        if (read.failed) {
            failure_ = read.error;
            for (const auto& tap : taps_) {
                tap->fail(read.error);
            }
            return;
        }
        if (read.count == 0) {
            continue;
        }
        for (const auto& tap : taps_) {
            tap->hear(std::span(buffer).first(read.count));
        }
    }
}

} // namespace fdl
