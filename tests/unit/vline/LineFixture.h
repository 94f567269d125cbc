#pragma once

#include "EchoDevice.h"
#include "ProgramParameterSets.h"
#include "VirtualLine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A line in fast mode with the echo device at address 3, started the way the program's ifak
// adapter opens a slave.
class LineFixture : public ::testing::Test {
protected:
    static constexpr std::uint8_t kDrive = 3;

    void SetUp() override { ASSERT_EQ(line.attach(kDrive, drive), vline::LineResult::Ok); }

    void openSlave(bool ppo2 = true, std::vector<std::uint8_t> slaveSet = {}) {
        if (slaveSet.empty()) {
            slaveSet = test_sets::driveParameters(ppo2);
        }
        ASSERT_EQ(line.loadBusParameters(test_sets::busParameters(6)), vline::LineResult::Ok);
        ASSERT_EQ(line.setMode(vline::MasterMode::Stop), vline::LineResult::Ok);
        ASSERT_EQ(line.loadSlaveParameters(kDrive, test_sets::kEmptySlaveSet),
                  vline::LineResult::Ok);
        ASSERT_EQ(line.loadSlaveParameters(kDrive, slaveSet), vline::LineResult::Ok);
        ASSERT_EQ(line.setMode(vline::MasterMode::Clear), vline::LineResult::Ok);
        ASSERT_EQ(line.setMode(vline::MasterMode::Operate), vline::LineResult::Ok);
    }

    // Opens the slave and runs the start-up cycle, so the next cycle exchanges data.
    void startDataExchange(bool ppo2 = true) {
        openSlave(ppo2);
        ASSERT_EQ(line.runCycles(1), vline::LineResult::Ok);
    }

    // Writes the outputs (which runs one cycle) and returns the input image afterwards.
    std::vector<std::uint8_t> exchange(const std::vector<std::uint8_t>& outputs) {
        EXPECT_EQ(line.writeOutputs(kDrive, outputs), vline::LineResult::Ok);
        return inputs(outputs.size());
    }

    std::vector<std::uint8_t> inputs(std::size_t length = 20) {
        std::vector<std::uint8_t> buffer(length, 0);
        line.readInputs(kDrive, buffer);
        return buffer;
    }

    static std::vector<std::uint8_t> readRequest(unsigned pnu, std::size_t length = 20) {
        std::vector<std::uint8_t> t(length, 0);
        t[0] = static_cast<std::uint8_t>(0x10 | pnu >> 8);
        t[1] = static_cast<std::uint8_t>(pnu & 0xFF);
        return t;
    }

    static unsigned word(const std::vector<std::uint8_t>& t, std::size_t i) {
        return static_cast<unsigned>(t[2 * i] << 8 | t[2 * i + 1]);
    }

    bool inDataTransferList(std::uint8_t address) {
        return (line.dataTransferList()[address / 8] >> (address % 8)) & 1;
    }

    vline::VirtualLine line{vline::TimingMode::Fast};
    std::shared_ptr<EchoDevice> drive = std::make_shared<EchoDevice>();
};
