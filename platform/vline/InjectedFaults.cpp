/*
 * Passes each answer a slave gives through the faults a test injected before the master sees it.
 * The faults are a count of answers to drop, a queue that holds answers back a set number of
 * cycles, a substitution of the parameter channel's answer by an error response, and a one-shot
 * inversion of every byte. process() applies them in that order once per answer.
 * replaceParameterAnswer remembers the previous request, so an injected error attaches to the next
 * new request and holds until the master sends a different one.
 */
#include "InjectedFaults.h"

#include "ByteOrder.h"

#include <algorithm>
#include <utility>

namespace vline {

namespace {
constexpr std::size_t kPkwBytes = 8;
constexpr std::uint16_t kErrorResponse = 0x7000;
constexpr std::uint16_t kParameterNumberMask = 0x0FFF;
} // namespace

// Shrinking the delay discards the oldest held answers until at most the new count remain; e.g.
// three held and a delay of 1 leaves only the newest.
void InjectedFaults::delayAnswers(unsigned cycles) {
    delayCycles_ = cycles;
    while (delayed_.size() > delayCycles_) {
        delayed_.pop_front();
    }
}

bool InjectedFaults::takeLeaveRequest() {
    return std::exchange(leavePending_, false);
}

InjectedFaults::Outcome InjectedFaults::process(std::span<const std::uint8_t> outputs,
                                                std::vector<std::uint8_t> answer) {
    Outcome outcome;
    // A dropped answer never enters the delay queue, so it takes no place in the delay.
    if (droppedAnswers_ > 0) {
        --droppedAnswers_;
        outcome.answered = false;
        return outcome;
    }
    delayed_.push_back(std::move(answer));
    // With a delay of N the queue must hold N+1 answers before the oldest leaves; e.g. with a
    // delay of 2, cycles 1 and 2 report answered with no new image, and cycle 3 delivers the
    // answer of cycle 1.
    if (delayed_.size() <= delayCycles_) {
        return outcome;
    }
    std::vector<std::uint8_t> image = std::move(delayed_.front());
    delayed_.pop_front();
    // The substitution compares the current outputs against the delayed image, and it runs before
    // the inversion, so a corrupted telegram also garbles the error answer.
    replaceParameterAnswer(outputs, image);
    if (std::exchange(corruptPending_, false)) {
        for (std::uint8_t& byte : image) {
            byte = static_cast<std::uint8_t>(~byte);
        }
    }
    outcome.image = std::move(image);
    return outcome;
}

void InjectedFaults::replaceParameterAnswer(std::span<const std::uint8_t> outputs,
                                            std::vector<std::uint8_t>& image) {
    if (outputs.size() < kPkwBytes || image.size() < kPkwBytes) {
        return;
    }
    PkwWords request{};
    std::copy_n(outputs.begin(), kPkwBytes, request.begin());
    // A nonzero identifier in the top four bits of the first word marks a request; it counts as
    // new only if it differs from the previous cycle's request, so a request repeated every cycle
    // is seen once.
    const bool isRequest = (readU16(request, 0) >> 12) != 0;
    const bool isNew = isRequest && previousRequest_ != request;
    previousRequest_ = isRequest ? std::optional(request) : std::nullopt;

    // As soon as the master sends anything but the failing request, the error stops applying.
    if (failingRequest_ && failingRequest_ != request) {
        failingRequest_.reset();
    }
    // An injected error waits for the next new request and then stays with that request.
    if (isNew && parameterError_) {
        failingRequest_ = request;
        failingErrorNumber_ = *parameterError_;
        parameterError_.reset();
    }
    if (!failingRequest_) {
        return;
    }
    // A drive answers a request it cannot execute with response identifier 7, the request's
    // parameter number and index, and the error number in the low value word.
    writeU16(
        image, 0,
        static_cast<std::uint16_t>(kErrorResponse | (readU16(request, 0) & kParameterNumberMask)));
    image[2] = request[2];
    image[3] = request[3];
    writeU16(image, 4, 0);
    writeU16(image, 6, failingErrorNumber_);
}

} // namespace vline
