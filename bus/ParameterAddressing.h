#pragma once

#include "PPO2.h"

#include <cstdint>
#include <optional>

// How a parameter code becomes the PKE and IND of a request, and whether an answer belongs to it.
//
// A parameter code is a parameter number, or for listed array elements number * 100 + subindex;
// callers put the plain subindex of array parameters into IND, the request shifts it.

// The Softing interface library addresses a few parameters differently from the ifak one.
enum class WriteTableVariant { Standard, Softing };

struct PkwAddress {
    std::int16_t PKE = 0;
    std::int16_t IND = 0;

    bool operator==(const PkwAddress&) const = default;
};

// PKE and IND of a write request. Codes the table does not know are sent with PKE equal to their
// low 16 bits and the caller's IND, so a caller can pass a complete PKE as code.
PkwAddress WriteRequestAddress(int code, std::int16_t callerInd, WriteTableVariant variant);

// PKE and IND of a read request for a parameter number.
PkwAddress ReadRequestAddress(int code, std::int16_t callerInd);

// PKE and IND of a write to element index of parameter pnu that reaches the element a read request
// with that index reads: the write table's request with the read's IND. The table itself puts the
// index of code 20 into bits 15..4, where the drive reads the high byte; the continuous tests'
// direct write keeps that table. Empty when the table's write of pnu carries no index.
std::optional<PkwAddress> ElementWriteAddress(int pnu, int index, WriteTableVariant variant);

// The subindex an IND word carries for parameter number pnu, read as the drive reads it: bits
// 15..4 for parameter 300 (the motor parameter number), the high byte for every other parameter.
// Empty when bits below that place are set: the drive refuses such an IND.
std::optional<int> SubindexOfInd(int pnu, std::uint16_t ind);

// Response identifiers 0, 1, 2, 4 and 5 with the request's parameter number answer it; when the
// request has an IND, the answer must echo it. Identifier 7 (error) is never an answer.
bool AnswerMatches(const PPO2& request, const PPO2& answer);
// True when the answer refuses this request (response identifier 7, the request's parameter
// number and, for a request with IND, its IND). A refusal of an earlier request may still stand
// in the drive's input data when the next request goes out; it is not this request's.
bool AnswerRefuses(const PPO2& request, const PPO2& answer);

// Bits 15..12 of PKE.
inline int RequestIdentifier(std::int16_t pke) {
    return (static_cast<std::uint16_t>(pke) >> 12) & 0xF;
}

inline constexpr int kErrorResponseIdentifier = 7;
