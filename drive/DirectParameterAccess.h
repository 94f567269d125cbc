#pragma once

#include "PPO2.h"

#include <QString>

#include <cstdint>
#include <optional>

// Reading and writing any single drive parameter by number, index and value.
namespace direct_access {

// The value of a read answer: response identifiers 1 and 4 carry a 16-bit word, shown signed;
// all others the 32-bit value of PWE1 and PWE2.
std::int32_t AnswerValue(const PPO2& answer);

// A typed value: a real number truncated toward zero. Nothing for an empty or non-numeric text
// or one outside the 32-bit range, so that nothing is sent.
std::optional<std::int32_t> TypedValue(const QString& text);

} // namespace direct_access
