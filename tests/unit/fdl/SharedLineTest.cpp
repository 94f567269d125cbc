// Several stations on one line: each hears every byte the master sends, and their answers reach
// the master whole.
#include "SharedLine.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The master's end: bytes it sends wait to be read by the stations; what the stations write is
// kept; the line can be pulled.
class MasterEnd : public fdl::ByteLine {
public:
    void send(const Bytes& bytes) {
        std::lock_guard lock(mutex_);
        toStations_.insert(toStations_.end(), bytes.begin(), bytes.end());
    }
    void pull() {
        std::lock_guard lock(mutex_);
        pulled_ = true;
    }
    Bytes received() {
        std::lock_guard lock(mutex_);
        return fromStations_;
    }

    bool write(std::span<const std::uint8_t> bytes, std::string&) override {
        std::lock_guard lock(mutex_);
        fromStations_.insert(fromStations_.end(), bytes.begin(), bytes.end());
        return true;
    }
    ReadResult read(std::span<std::uint8_t> buffer, std::chrono::microseconds) override {
        std::lock_guard lock(mutex_);
        ReadResult result;
        if (toStations_.empty() && pulled_) {
            result.failed = true;
            result.error = "the cable is pulled";
            return result;
        }
        // Two bytes at a time, so a telegram reaches the stations in pieces.
        while (result.count < buffer.size() && result.count < 2 && !toStations_.empty()) {
            buffer[result.count++] = toStations_.front();
            toStations_.erase(toStations_.begin());
        }
        return result;
    }

private:
    std::mutex mutex_;
    Bytes toStations_;
    Bytes fromStations_;
    bool pulled_ = false;
};

// Everything the station hears until `count` bytes came or the line failed.
Bytes hear(fdl::ByteLine& station, std::size_t count, std::string* failure = nullptr) {
    Bytes heard;
    std::array<std::uint8_t, 16> buffer{};
    for (int i = 0; i < 2000 && heard.size() < count; ++i) {
        const auto read = station.read(buffer, 1ms);
        if (read.failed) {
            if (failure) {
                *failure = read.error;
            }
            break;
        }
        heard.insert(heard.end(), buffer.begin(), buffer.begin() + read.count);
    }
    return heard;
}

} // namespace

TEST(SharedLine, EveryStationHearsEveryByteAndAnswersReachTheMaster) {
    MasterEnd master;
    fdl::SharedLine line(master);
    fdl::ByteLine& station3 = line.addTap();
    fdl::ByteLine& station4 = line.addTap();

    const Bytes request = {0x10, 0x04, 0x01, 0x49, 0x4E, 0x16};
    master.send(request);
    EXPECT_EQ(hear(station3, request.size()), request);
    EXPECT_EQ(hear(station4, request.size()), request);

    std::string error;
    ASSERT_TRUE(station4.write(Bytes{0x10, 0x01, 0x04, 0x00, 0x05, 0x16}, error));
    EXPECT_EQ(master.received(), (Bytes{0x10, 0x01, 0x04, 0x00, 0x05, 0x16}));
}

TEST(SharedLine, APulledLineEndsEveryStationAfterWhatCameBefore) {
    MasterEnd master;
    fdl::SharedLine line(master);
    fdl::ByteLine& first = line.addTap();
    master.send({0xDC});
    master.pull();
    std::string failure;
    EXPECT_EQ(hear(first, 2, &failure), Bytes{0xDC});
    EXPECT_EQ(failure, "the cable is pulled");
    failure.clear();
    hear(line.addTap(), 1, &failure);
    EXPECT_EQ(failure, "the cable is pulled") << "a station added after the failure";
}
