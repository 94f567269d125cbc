#pragma once

#include "PPO2.h"

#include <cstdint>
#include <span>

// The two bus operations an interface adapter offers the parameter transaction.
class BusPrimitives {
public:
    virtual ~BusPrimitives() = default;
    // Sends the serialised output block to the slave; the driver's result (0 = sent).
    virtual int SendOutput(std::span<const std::uint8_t> block) = 0;
    // Fetches the slave's input block into answer when the slave is in data exchange (otherwise
    // answer keeps its content); the driver's result.
    virtual int ReceiveInput(PPO2& answer) = 0;
    // The adapter's last driver result (0 = no error).
    virtual int LastResult() const = 0;
    // True when a wait for the card's report or confirmation ran out during the last SendOutput
    // or ReceiveInput: the card takes commands but no longer answers them.
    virtual bool CardStoppedAnswering() const = 0;
};
