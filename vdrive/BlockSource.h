#pragma once

#include "TraversingBlock.h"

#include <optional>

namespace vdrive {

// The blocks a traversing task runs through, by 0-based index; nullopt past the last one.
class BlockSource {
public:
    virtual ~BlockSource() = default;
    virtual std::optional<TraversingBlock> block(int index) const = 0;
};

// A task of one block (the target parameter, external set-points).
class SingleBlock final : public BlockSource {
public:
    explicit SingleBlock(const TraversingBlock& block) : m_block(block) {}
    std::optional<TraversingBlock> block(int index) const override {
        return index == 0 ? std::optional<TraversingBlock>(m_block) : std::nullopt;
    }

private:
    TraversingBlock m_block;
};

} // namespace vdrive
