#include "DriveHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <unistd.h>
#include <vector>

namespace vdrive::test {

namespace {
std::atomic<int> folderCounter{0};
} // namespace

TempFolder::TempFolder()
    : m_path(std::filesystem::path(testing::TempDir()) /
             ("vdrive-" + std::to_string(::getpid()) + "-" + std::to_string(folderCounter++))) {
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

DriveConfig DriveHarness::config(const std::filesystem::path& storePath) {
    DriveConfig c;
    c.storePath = storePath;
    return c;
}

DriveHarness::DriveHarness(const std::filesystem::path& storePath, int telegram)
    : DriveHarness(config(storePath), telegram) {}

DriveHarness::DriveHarness(DriveConfig config, int telegram)
    : m_drive(std::make_unique<VirtualDrive>(std::move(config))), m_telegram(telegram) {
    configure();
}

void DriveHarness::configure() {
    const std::vector<std::uint8_t> cfg{0xF3,
                                        static_cast<std::uint8_t>(m_telegram == 2 ? 0xF5 : 0xF1)};
    EXPECT_TRUE(m_drive->acceptParameters({}));
    EXPECT_TRUE(m_drive->acceptConfiguration(cfg));
}

void DriveHarness::selectBlock(int block) {
    m_outputs[m_telegram == 2 ? 9 : 5] = static_cast<std::uint16_t>(block << 8);
}

DriveHarness::Answer DriveHarness::cycle() {
    const std::size_t length = m_telegram == 2 ? 20 : 12;
    std::vector<std::uint8_t> out(length);
    std::vector<std::uint8_t> in(length);
    for (std::size_t i = 0; i < length / 2; ++i) {
        out[2 * i] = static_cast<std::uint8_t>(m_outputs[i] >> 8);
        out[2 * i + 1] = static_cast<std::uint8_t>(m_outputs[i] & 0xFF);
    }
    m_drive->exchange(out, in);
    m_drive->advance(kCycle);
    Answer a;
    for (std::size_t i = 0; i < length / 2; ++i) {
        a.words[i] = static_cast<std::uint16_t>((in[2 * i] << 8) | in[2 * i + 1]);
    }
    m_last = a;
    return a;
}

DriveHarness::Answer DriveHarness::request(std::uint16_t pke, std::uint16_t ind,
                                           std::int32_t value) {
    m_outputs[0] = pke;
    m_outputs[1] = ind;
    m_outputs[2] = static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) >> 16);
    m_outputs[3] = static_cast<std::uint16_t>(value & 0xFFFF);
    // The drive answers in the cycle after it first saw the request.
    cycle();
    return cycle();
}

DriveHarness::Answer DriveHarness::read(std::uint16_t number, std::uint16_t ind) {
    return request(static_cast<std::uint16_t>(0x1000 | number), ind);
}

DriveHarness::Answer DriveHarness::readElement(std::uint16_t number, std::uint16_t subindex) {
    return request(static_cast<std::uint16_t>(0x6000 | number),
                   static_cast<std::uint16_t>(subindex << 8));
}

DriveHarness::Answer DriveHarness::writeWord(std::uint16_t number, std::int32_t value) {
    return request(static_cast<std::uint16_t>(0x2000 | number), 0, value);
}

DriveHarness::Answer DriveHarness::writeDouble(std::uint16_t number, std::int32_t value) {
    return request(static_cast<std::uint16_t>(0x3000 | number), 0, value);
}

DriveHarness::Answer DriveHarness::writeElementWord(std::uint16_t number, std::uint16_t subindex,
                                                    std::int32_t value) {
    return request(static_cast<std::uint16_t>(0x7000 | number),
                   static_cast<std::uint16_t>(subindex << 8), value);
}

DriveHarness::Answer DriveHarness::writeElementDouble(std::uint16_t number, std::uint16_t subindex,
                                                      std::int32_t value) {
    return request(static_cast<std::uint16_t>(0x8000 | number),
                   static_cast<std::uint16_t>(subindex << 8), value);
}

DriveHarness::Answer DriveHarness::writeMotor(std::uint16_t index, std::int32_t value) {
    return request(0x312C, static_cast<std::uint16_t>(index << 4), value);
}

void DriveHarness::writeBlock(int number, const TraversingBlock& block) {
    EXPECT_EQ(writeElementDouble(20, 1, number).pke(), 0x5014);
    for (int element = 2; element <= 8; ++element) {
        EXPECT_EQ(
            writeElementDouble(20, static_cast<std::uint16_t>(element), block.value(element)).pke(),
            0x5014)
            << "block " << number << " element " << element;
    }
}

void DriveHarness::unlock() {
    const Answer a = writeDouble(920, drive().config().accessCode);
    EXPECT_EQ(a.pke(), 0x2398);
}

void DriveHarness::enable() {
    setControlWord(0x0000);
    cycle();
    setControlWord(0x443F);
    cycle();
    EXPECT_EQ(last().zsw() & 0x004F, 0x0007) << std::hex << last().zsw();
}

DriveHarness::Answer DriveHarness::run(std::chrono::milliseconds duration,
                                       const std::function<void(const Answer&)>& each) {
    for (auto t = std::chrono::milliseconds{0}; t < duration; t += kCycle) {
        const Answer a = cycle();
        if (each) {
            each(a);
        }
    }
    return m_last;
}

bool DriveHarness::runUntil(const std::function<bool(const Answer&)>& condition,
                            std::chrono::milliseconds limit) {
    for (auto t = std::chrono::milliseconds{0}; t < limit; t += kCycle) {
        if (condition(cycle())) {
            return true;
        }
    }
    return false;
}

} // namespace vdrive::test
