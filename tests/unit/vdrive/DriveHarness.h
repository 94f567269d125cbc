#pragma once

#include "VirtualDrive.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace vdrive::test {

// A folder of its own for a drive's non-volatile memory, removed at the end of the test.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path storePath() const { return m_path / "drive.store"; }

private:
    std::filesystem::path m_path;
};

// The master's side of one drive, without a line: it configures the drive for PPO1 or PPO2 and
// exchanges telegrams word by word, advancing the drive's time by one cycle per exchange.
class DriveHarness {
public:
    using Words = std::array<std::uint16_t, 10>;

    struct Answer {
        Words words{};
        std::uint16_t pke() const { return words[0]; }
        std::uint16_t ind() const { return words[1]; }
        std::uint16_t pwe2() const { return words[3]; }
        std::int32_t value() const {
            return static_cast<std::int32_t>((std::uint32_t{words[2]} << 16) | words[3]);
        }
        std::uint16_t identifier() const { return words[0] >> 12; }
        std::uint16_t zsw() const { return words[4]; }
        std::uint16_t hzsw(int telegram) const { return telegram == 2 ? words[9] : words[5]; }
    };

    explicit DriveHarness(const std::filesystem::path& storePath, int telegram = 2);
    explicit DriveHarness(DriveConfig config, int telegram = 2);

    static DriveConfig config(const std::filesystem::path& storePath);

    VirtualDrive& drive() { return *m_drive; }
    int telegram() const { return m_telegram; }
    Words& outputs() { return m_outputs; }
    void setControlWord(std::uint16_t stw) { m_outputs[4] = stw; }
    std::uint16_t controlWord() const { return m_outputs[4]; }
    void toggleStart() { m_outputs[4] ^= 0x0040; }
    void selectBlock(int block); // 0: the target parameter

    Answer cycle();
    // Puts a request into the parameter channel and exchanges until the drive has answered it.
    Answer request(std::uint16_t pke, std::uint16_t ind = 0, std::int32_t value = 0);
    Answer read(std::uint16_t number, std::uint16_t ind = 0);
    Answer readElement(std::uint16_t number, std::uint16_t subindex);
    Answer writeWord(std::uint16_t number, std::int32_t value);
    Answer writeDouble(std::uint16_t number, std::int32_t value);
    Answer writeElementWord(std::uint16_t number, std::uint16_t subindex, std::int32_t value);
    Answer writeElementDouble(std::uint16_t number, std::uint16_t subindex, std::int32_t value);
    Answer writeMotor(std::uint16_t index, std::int32_t value);
    void writeBlock(int number, const TraversingBlock& block);
    void unlock();
    // Brings the drive from power-up to operation enabled with the program's control word.
    void enable();
    // Exchanges for the given drive time; the callback sees every answer.
    Answer run(std::chrono::milliseconds duration,
               const std::function<void(const Answer&)>& each = {});
    // Exchanges until the condition holds or the time runs out; returns whether it held.
    bool runUntil(const std::function<bool(const Answer&)>& condition,
                  std::chrono::milliseconds limit);
    Answer last() const { return m_last; }

    static constexpr std::chrono::milliseconds kCycle{1};

private:
    void configure();

    std::unique_ptr<VirtualDrive> m_drive;
    int m_telegram;
    Words m_outputs{};
    Answer m_last;
};

} // namespace vdrive::test
