#pragma once

#include "ParameterServer.h"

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
// the previous cycle's request, after the configured number of cycles; until then the previous
// answer stands. While the master repeats a request, its answer is repeated with the value as it
// is now, so a repeated read of a changing value (actual position, save state) stays current.
// A request that the master replaces before it was executed is executed at that moment, so that
// no write is lost.
class ParameterChannel {
public:
    ParameterChannel(ParameterServer& server, int answerDelayCycles);

    PkwWords cycle(const PkwWords& request);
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
    int m_answerDelay;
    std::optional<PkwWords> m_seen;
    bool m_pending = false;
    int m_remaining = 0;
    PkwWords m_answer;
    std::optional<Standing> m_standing;
};

} // namespace vdrive
