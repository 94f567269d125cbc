#pragma once

#include "ParameterServer.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace vdrive {

// The four words of the parameter channel (PKE, IND, PWE1, PWE2).
struct PkwWords {
    std::uint16_t pke = 0;
    std::uint16_t ind = 0;
    std::uint16_t pwe1 = 0;
    std::uint16_t pwe2 = 0;
    bool operator==(const PkwWords&) const = default;
};

// The drive's side of the parameter channel. A request is executed once, when it differs from
// the previous cycle's request. Like every DP slave the drive prepares its input data before the
// master's telegram arrives, so the answer comes in a later cycle: the first one after the
// configured answer delay has passed since the drive first saw the request (with no delay, the
// next cycle); until then the previous answer stands. While the master repeats a request, its
// answer is repeated with the value as it is now, so a repeated read of a changing value (actual
// position, save state) stays current. A request that the master replaces before it was executed
// is executed at that moment, so that no write is lost.
class ParameterChannel {
public:
    ParameterChannel(ParameterServer& server, std::chrono::microseconds answerDelay);

    PkwWords cycle(const PkwWords& request);
    // Time that passed on the line since the last call.
    void advance(std::chrono::microseconds elapsed);
    // A new data exchange (after a restart or a new configuration). A request still waiting is
    // taken as new when the master repeats it. An executed request that the master still
    // repeats is answered but not executed again, so a reset command standing in the master's
    // telegram does not restart the drive over and over.
    void newDataExchange();

private:
    struct Standing {
        ParameterRef ref;
        std::uint16_t answerIdentifier;
        Width width;
    };

    PkwWords execute(const PkwWords& request);
    PkwWords answer(const PkwWords& request, std::uint16_t identifier, Width width,
                    std::int32_t value) const;
    static PkwWords error(const PkwWords& request, PkwError e);

    ParameterServer& m_server;
    std::chrono::microseconds m_answerDelay;
    std::optional<PkwWords> m_seen;
    bool m_pending = false;
    std::chrono::microseconds m_waited{0};
    PkwWords m_answer;
    std::optional<Standing> m_standing;
};

} // namespace vdrive
