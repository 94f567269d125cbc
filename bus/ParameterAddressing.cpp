#include "ParameterAddressing.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Request identifiers the program sends.
enum Identifier : int {
    kNoRequest = 0,
    kRead = 1,
    kWriteWord = 2,
    kWriteDoubleWord = 3,
    kReadArray = 6,
    kWriteArrayWord = 7,
    kWriteArrayDoubleWord = 8,
};

bool IsOneOf(int code, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

PkwAddress Address(int identifier, int pnu, int ind) {
    return {static_cast<std::int16_t>((identifier << 12) | pnu), static_cast<std::int16_t>(ind)};
}

int Shifted8(std::int16_t ind) {
    return static_cast<std::uint16_t>(ind) << 8;
}

int Shifted4(std::int16_t ind) {
    return static_cast<std::uint16_t>(ind) << 4;
}

// Element codes n * 100 + j (or n * 10 + j for parameter 31's input block) that stand for
// subindex j of array parameter n.
struct ElementRange {
    int first;
    int last;
    int base;
    int pnu;
    int identifier;
};

constexpr ElementRange kElementRanges[] = {
    {1701, 1706, 1700, 17, kWriteArrayDoubleWord}, {1801, 1806, 1800, 18, kWriteArrayDoubleWord},
    {2001, 2008, 2000, 20, kWriteArrayDoubleWord}, {3011, 3018, 3010, 31, kWriteArrayWord},
    {3101, 3105, 3100, 31, kWriteArrayWord},       {3201, 3204, 3200, 32, kWriteArrayDoubleWord},
    {3301, 3305, 3300, 33, kWriteArrayDoubleWord}, {3401, 3404, 3400, 34, kWriteArrayDoubleWord},
    {4701, 4705, 4700, 47, kWriteArrayWord},       {96401, 96409, 96400, 964, kWriteArrayWord},
};

} // namespace

PkwAddress WriteRequestAddress(int code, std::int16_t callerInd, WriteTableVariant variant) {
    if (variant == WriteTableVariant::Softing) {
        if (code == 21) {
            return Address(kWriteDoubleWord, 21, 0);
        }
        if (code == 947) {
            return Address(kReadArray, 947, 0x0100);
        }
        if (code >= 96401 && code <= 96409) {
            return Address(kReadArray, 964, (code - 96400) << 8);
        }
    }
    if (code == 0) {
        return Address(kNoRequest, 0, 0);
    }
    if (IsOneOf(code, {1,   4,   5,   11,  12,  29,  41,  42,  45,  200, 204, 205,
                       213, 214, 215, 700, 918, 922, 952, 953, 967, 968, 970, 971})) {
        return Address(kWriteWord, code, 0);
    }
    if (IsOneOf(code,
                {2, 3, 6, 7, 8, 10, 28, 39, 40, 44, 201, 202, 206, 207, 208, 209, 211, 701, 920})) {
        return Address(kWriteDoubleWord, code, 0);
    }
    if (code == 300) {
        return Address(kWriteDoubleWord, 300, Shifted4(callerInd));
    }
    if (IsOneOf(code, {17, 18, 32, 33, 34})) {
        return Address(kWriteArrayDoubleWord, code, Shifted8(callerInd));
    }
    if (code == 20) {
        return Address(kWriteArrayDoubleWord, 20, Shifted4(callerInd));
    }
    if (IsOneOf(code, {31, 47, 947, 964})) {
        return Address(kWriteArrayWord, code, Shifted8(callerInd));
    }
    if (code == 60 || code == 6001) {
        return Address(kWriteArrayWord, 60, 0x0100);
    }
    for (const auto& range : kElementRanges) {
        if (code >= range.first && code <= range.last) {
            return Address(range.identifier, range.pnu, (code - range.base) << 8);
        }
    }
    return {static_cast<std::int16_t>(code & 0xFFFF), callerInd};
}

PkwAddress ReadRequestAddress(int code, std::int16_t callerInd) {
    PkwAddress address;
    if (IsOneOf(code, {17, 18, 20, 31, 32, 33, 34, 47, 60, 947, 964})) {
        address = Address(kReadArray, 0, Shifted8(callerInd));
    } else if (code == 300) {
        address = Address(kRead, 0, Shifted4(callerInd));
    } else {
        address = Address(kRead, 0, 0);
    }
    address.PKE = static_cast<std::int16_t>(address.PKE | code);
    return address;
}

std::optional<PkwAddress> ElementWriteAddress(int pnu, int index, WriteTableVariant variant) {
    const PkwAddress plain = WriteRequestAddress(pnu, 0, variant);
    if (WriteRequestAddress(pnu, 1, variant).IND == plain.IND) {
        return std::nullopt;
    }
    return PkwAddress{plain.PKE, ReadRequestAddress(pnu, static_cast<std::int16_t>(index)).IND};
}

std::optional<int> SubindexOfInd(int pnu, std::uint16_t ind) {
    const int shift = pnu == 300 ? 4 : 8;
    if ((ind & ((1u << shift) - 1)) != 0) {
        return std::nullopt;
    }
    return ind >> shift;
}

bool AnswerMatches(const PPO2& request, const PPO2& answer) {
    const int p = request.PKE & 0xFFF;
    const int pke = answer.PKE;
    const bool identifierAnswers = pke == p || pke == p + 0x1000 || pke == p + 0x2000 ||
                                   pke == p + 0x4000 || pke == p + 0x5000;
    if (!identifierAnswers) {
        return false;
    }
    return request.IND == 0 || answer.IND == request.IND;
}

bool AnswerRefuses(const PPO2& request, const PPO2& answer) {
    return RequestIdentifier(answer.PKE) == kErrorResponseIdentifier &&
           (answer.PKE & 0xFFF) == (request.PKE & 0xFFF) &&
           (request.IND == 0 || answer.IND == request.IND);
}
