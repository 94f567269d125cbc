/*
 * Decodes the four-word parameter requests and answers them in the drive's timing. cycle() stores
 * a request that differs from the last one seen as pending and returns the previous answer;
 * advance() adds line time, and a repeat arriving once the wait has reached the answer delay
 * executes it. execute() checks identifier, parameter, addressing, width and index, then hands a
 * ParameterRef to the ParameterServer and keeps a successful access standing so that repeats
 * re-read its value.
 */
#include "ParameterChannel.h"

#include "ParameterTable.h"

#include <algorithm>

namespace vdrive {

namespace {

// Request identifiers (AK) of the master.
enum RequestId : std::uint16_t {
    NoRequest = 0,
    Read = 1,
    WriteWord = 2,
    WriteDouble = 3,
    ReadDescription = 4,
    WriteDescription = 5,
    ReadArray = 6,
    WriteArrayWord = 7,
    WriteArrayDouble = 8,
    ReadElementCount = 9,
    WriteArrayDoubleStore = 11,
    WriteArrayWordStore = 12,
    WriteDoubleStore = 13,
    WriteWordStore = 14,
    ReadText = 15,
};

// Response identifiers of the drive.
enum ResponseId : std::uint16_t {
    ValueWord = 1,
    ValueDouble = 2,
    ArrayWord = 4,
    ArrayDouble = 5,
    ElementCount = 6,
    Refused = 7,
};

// What a request identifier implies: array addressing, read or write, storing in non-volatile
// memory, and for writes the width the parameter must have.
struct Decoded {
    bool array; // addressed as array element
    bool write;
    bool persist;
    std::optional<Width> width; // data type a write carries
};

std::optional<Decoded> decode(std::uint16_t id) {
    switch (id) {
    case Read:
        return Decoded{false, false, false, std::nullopt};
    case WriteWord:
        return Decoded{false, true, false, Width::Word};
    case WriteDouble:
        return Decoded{false, true, false, Width::DoubleWord};
    case ReadArray:
        return Decoded{true, false, false, std::nullopt};
    case WriteArrayWord:
        return Decoded{true, true, false, Width::Word};
    case WriteArrayDouble:
        return Decoded{true, true, false, Width::DoubleWord};
    case WriteArrayDoubleStore:
        return Decoded{true, true, true, Width::DoubleWord};
    case WriteArrayWordStore:
        return Decoded{true, true, true, Width::Word};
    case WriteDoubleStore:
        return Decoded{false, true, true, Width::DoubleWord};
    case WriteWordStore:
        return Decoded{false, true, true, Width::Word};
    default:
        return std::nullopt;
    }
}

// Called only for identifiers decode() rejects and always returns a value, so its result can be
// dereferenced; identifier 9 never gets here because execute() handles it first.
std::optional<PkwError> unsupported(std::uint16_t id) {
    switch (id) {
    case ReadDescription:
        return PkwError::NoDescription;
    case WriteDescription:
        return PkwError::DescriptionNotChangeable;
    case ReadText:
        return PkwError::NoTextArray;
    default:
        return PkwError::Other;
    }
}

// A word value travels in PWE2; PWE1 must be its sign extension.
std::optional<std::int32_t> wordValue(const PkwWords& request, const ValueInfo& value) {
    // With PWE1 0 a parameter whose minimum is negative reads PWE2 as signed, so 0xFFFA gives -6,
    // while for a non-negative range 0xFFFF gives 65535.
    if (request.pwe1 == 0) {
        return value.min < 0 ? std::int32_t{static_cast<std::int16_t>(request.pwe2)}
                             : std::int32_t{request.pwe2};
    }
    // PWE1 0xFFFF passes only with bit 15 of PWE2 set: 0xFFFF/0x8000 gives -32768, 0xFFFF/0x0001
    // is refused as out of limits.
    if (request.pwe1 == 0xFFFF && (request.pwe2 & 0x8000) != 0) {
        return std::int32_t{static_cast<std::int16_t>(request.pwe2)};
    }
    return std::nullopt;
}

} // namespace

ParameterChannel::ParameterChannel(ParameterServer& server, std::chrono::microseconds answerDelay)
    : m_server(server), m_answerDelay(std::max(answerDelay, std::chrono::microseconds{0})) {}

void ParameterChannel::newDataExchange() {
    if (m_pending) {
        // Forgetting the seen request makes the master's next repeat count as new, so a request
        // not yet executed starts its wait again.
        m_seen.reset();
        m_pending = false;
    }
}

PkwWords ParameterChannel::cycle(const PkwWords& request) {
    if (!m_seen || request != *m_seen) {
        if (m_pending) {
            // The replaced request is executed now; its answer is dropped and the new request's
            // answer comes later.
            execute(*m_seen);
        }
        m_seen = request;
        m_pending = true;
        m_waited = std::chrono::microseconds{0};
        m_standing.reset();
        // This cycle's input data were prepared before the request arrived.
        return m_answer;
    }
    if (m_pending) {
        // With zero delay the first repeat executes, one cycle after the request was first seen.
        if (m_waited >= m_answerDelay) {
            m_answer = execute(request);
            m_pending = false;
        }
    } else if (m_standing) {
        // A failed re-read leaves the last answer unchanged.
        const AccessResult now = m_server.readValue(m_standing->ref);
        if (!now.error) {
            m_answer = answer(request, m_standing->answerIdentifier, m_standing->width, now.value);
        }
    }
    return m_answer;
}

void ParameterChannel::advance(std::chrono::microseconds elapsed) {
    if (m_pending) {
        m_waited += elapsed;
    }
}

PkwWords ParameterChannel::execute(const PkwWords& request) {
    m_standing.reset();
    // PKE carries the request identifier in bits 15..12 and the parameter number in bits 11..0.
    const std::uint16_t id = request.pke >> 12;
    if (id == NoRequest) {
        return {};
    }
    const ParameterInfo* parameter = findParameter(request.pke & 0x0FFF);
    if (parameter == nullptr) {
        return error(request, PkwError::UnknownParameter);
    }
    // Checked before decode(), which does not know identifier 9.
    if (id == ReadElementCount) {
        if (!parameter->isArray()) {
            return error(request, PkwError::NotAnArray);
        }
        return answer(request, ElementCount, Width::Word,
                      static_cast<std::int32_t>(parameter->values.size()));
    }
    const std::optional<Decoded> decoded = decode(id);
    if (!decoded) {
        return error(request, *unsupported(id));
    }
    if (decoded->array && !parameter->isArray()) {
        return error(request, PkwError::NotAnArray);
    }
    // An array parameter addressed without an array identifier is refused as a wrong data type.
    if (!decoded->array && parameter->isArray()) {
        return error(request, PkwError::WrongDataType);
    }
    // Only writes carry a width; a read passes for either width.
    if (decoded->width && *decoded->width != parameter->width) {
        return error(request, PkwError::WrongDataType);
    }

    const ValueInfo* value = nullptr;
    switch (parameter->kind) {
    case ParameterKind::Scalar:
        value = parameter->value(0);
        break;
    case ParameterKind::Array:
        // Element number in the high byte with the low byte zero: IND 0x0300 addresses element 3,
        // 0x0301 is refused.
        if ((request.ind & 0x00FF) == 0) {
            value = parameter->value(request.ind >> 8);
        }
        break;
    case ParameterKind::Indexed:
        // IND 0x21E0 addresses index 542; the low four bits must be zero.
        if ((request.ind & 0x000F) == 0) {
            value = parameter->value(request.ind >> 4);
        }
        break;
    }
    if (value == nullptr) {
        return error(request, PkwError::WrongSubindex);
    }

    const ParameterRef ref{parameter, value};
    const std::uint16_t responseId =
        parameter->isArray() ? (parameter->width == Width::Word ? ArrayWord : ArrayDouble)
                             : (parameter->width == Width::Word ? ValueWord : ValueDouble);
    AccessResult result;
    if (decoded->write) {
        std::optional<std::int32_t> newValue;
        if (parameter->width == Width::Word) {
            newValue = wordValue(request, *value);
        } else {
            // PWE1 is the high half: 0xFFFF/0xFFFE gives -2.
            newValue =
                static_cast<std::int32_t>((std::uint32_t{request.pwe1} << 16) | request.pwe2);
        }
        if (!newValue) {
            return error(request, PkwError::OutOfLimits);
        }
        // Range, access and the persist flag are the server's to judge; its error becomes the
        // answer.
        result = m_server.writeValue(ref, *newValue, decoded->persist);
    } else {
        result = m_server.readValue(ref);
    }
    if (result.error) {
        return error(request, *result.error);
    }
    // After an error nothing stands, and repeats keep returning the error answer unchanged.
    m_standing = Standing{ref, responseId, parameter->width};
    return answer(request, responseId, parameter->width, result.value);
}

PkwWords ParameterChannel::answer(const PkwWords& request, std::uint16_t identifier, Width width,
                                  std::int32_t value) const {
    PkwWords out;
    out.pke = static_cast<std::uint16_t>((identifier << 12) | (request.pke & 0x0FFF));
    out.ind = request.ind;
    const auto bits = static_cast<std::uint32_t>(value);
    // A word answer leaves PWE1 at 0 even for a negative value: -1 goes out as 0x0000/0xFFFF.
    out.pwe1 = width == Width::Word ? 0 : static_cast<std::uint16_t>(bits >> 16);
    out.pwe2 = static_cast<std::uint16_t>(bits & 0xFFFF);
    return out;
}

PkwWords ParameterChannel::error(const PkwWords& request, PkwError e) {
    // The error number travels in PWE2 with PWE1 zero, under response identifier 7.
    return PkwWords{static_cast<std::uint16_t>((Refused << 12) | (request.pke & 0x0FFF)),
                    request.ind, 0, static_cast<std::uint16_t>(e)};
}

} // namespace vdrive
