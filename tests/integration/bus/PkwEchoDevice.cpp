/*
 * Answers PROFIdrive parameter requests from a map of written values, packing and unpacking 16-bit
 * words high byte first.
 */
#include "PkwEchoDevice.h"

#include <algorithm>

namespace {

int Word(std::span<const std::uint8_t> bytes, std::size_t index) {
    // Word index counts 2-byte words, e.g. bytes 0x10, 0x28 at index 0 give 0x1028.
    return bytes[2 * index] << 8 | bytes[2 * index + 1];
}

void PutWord(std::span<std::uint8_t> bytes, std::size_t index, int value) {
    bytes[2 * index] = static_cast<std::uint8_t>(value >> 8);
    bytes[2 * index + 1] = static_cast<std::uint8_t>(value);
}

// The response identifier a PROFIdrive slave gives to a request identifier.
int ResponseIdentifier(int request) {
    switch (request) {
    case 1:
    case 2:
        return 1;
    case 3:
        return 2;
    case 6:
    case 7:
        return 4;
    case 8:
        return 5;
    default:
        return 0;
    }
}

} // namespace

void PkwEchoDevice::exchange(std::span<const std::uint8_t> outputs,
                             std::span<std::uint8_t> inputs) {
    // An output equal to the last stored one is not stored again, so a block repeated by cyclic
    // traffic appears once.
    if (received.empty() || !std::equal(outputs.begin(), outputs.end(), received.back().begin(),
                                        received.back().end())) {
        received.emplace_back(outputs.begin(), outputs.end());
    }
    // Blocks shorter than 8 bytes are recorded but get no answer.
    if (outputs.size() < 8 || inputs.size() < 8) {
        return;
    }
    const int pke = Word(outputs, 0);
    const int ind = Word(outputs, 1);
    // The request identifier is the top 4 bits and the parameter number the low 11, e.g. PKE
    // 0x1028 gives request 1 and parameter 0x028.
    const int request = pke >> 12;
    const int pnu = pke & 0x7FF;
    const std::pair key{pnu, ind};
    // Requests 2, 3, 7 and 8 store the 32-bit value from words 2 and 3, high word first.
    if (request == 2 || request == 3 || request == 7 || request == 8) {
        values[key] = Word(outputs, 2) << 16 | Word(outputs, 3);
    }
    // A parameter and index never written read as 0.
    const std::int32_t value = values.contains(key) ? values[key] : 0;
    // Inputs past the four PKW words are zeroed.
    std::fill(inputs.begin(), inputs.end(), 0);
    PutWord(inputs, 0, ResponseIdentifier(request) << 12 | pnu);
    PutWord(inputs, 1, ind);
    PutWord(inputs, 2, value >> 16 & 0xFFFF);
    PutWord(inputs, 3, value & 0xFFFF);
}
