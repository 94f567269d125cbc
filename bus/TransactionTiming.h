#pragma once

#include <optional>

// How long a parameter transaction keeps repeating its request: the attempt limit and the pause
// between attempts, chosen from the PROFIBUS-DP baud-rate code when the interface is opened.
struct TransactionTiming {
    int attemptLimit = 100;
    int pauseMs = 2;

    bool operator==(const TransactionTiming&) const = default;
};

// Nothing for the codes the interfaces do not allow (5 and anything outside 0..9); opening the
// interface then fails with kBaudRateNotAllowed.
std::optional<TransactionTiming> TimingForBaudRate(int baudRateCode);

inline constexpr int kBaudRateNotAllowed = 99;
