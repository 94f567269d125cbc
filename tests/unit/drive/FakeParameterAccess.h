#pragma once

#include "ParameterAccess.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <vector>

// A drive behind the parameter accesses: reads answer from a table, every access is recorded,
// and a test may script the results and the low word a write leaves in the received telegram.
class FakeParameterAccess : public ParameterAccess {
public:
    struct Access {
        bool write;
        int code;
        int index; // reads only
        std::int32_t value;
        bool quiet;
    };

    std::map<std::pair<int, int>, std::int32_t> values;
    // Results of reads by code (default 0 when the table holds the value, 1 otherwise).
    std::map<int, int> readResults;
    std::map<int, int> writeResults;
    // The received low word after a write of a code, from its value.
    std::function<std::uint16_t(int code, std::int32_t value)> lowWordAfterWrite;

    std::vector<Access> accesses;
    QStringList statusTexts;
    std::vector<int> pauses;
    int inputReads = 0;
    std::uint16_t lowWord = 0xFFFF;

    int read(int code, int index, bool quiet, std::int32_t& value) override {
        accesses.push_back({false, code, index, 0, quiet});
        if (const auto result = readResults.find(code); result != readResults.end()) {
            return result->second;
        }
        const auto found = values.find({code, index});
        if (found == values.end()) {
            return 1;
        }
        value = found->second;
        return 0;
    }

    int write(int code, std::int32_t value) override {
        accesses.push_back({true, code, 0, value, false});
        if (lowWordAfterWrite) {
            lowWord = lowWordAfterWrite(code, value);
        }
        const auto result = writeResults.find(code);
        return result == writeResults.end() ? 0 : result->second;
    }

    std::uint16_t receivedLowWord() override { return lowWord; }
    void clearReceivedLowWord() override { lowWord = 0; }
    void readInput() override { ++inputReads; }
    void pause(int milliseconds) override { pauses.push_back(milliseconds); }
    void showStatus(const QString& text) override { statusTexts << text; }

    std::vector<std::pair<int, std::int32_t>> writes() const {
        std::vector<std::pair<int, std::int32_t>> result;
        for (const Access& access : accesses) {
            if (access.write) {
                result.emplace_back(access.code, access.value);
            }
        }
        return result;
    }
};
