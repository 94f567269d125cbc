#pragma once

#include "BusPrimitives.h"
#include "CyclicThreadLink.h"
#include "StatusSink.h"
#include "TraceQueues.h"

#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

// Bus primitives that answer from a script: each ReceiveInput takes the next scripted answer
// (nothing scripted: the record keeps its content, as when the slave is not in data exchange),
// each SendOutput the next scripted result (nothing scripted: 0).
class ScriptedBus : public BusPrimitives {
public:
    std::deque<std::optional<PPO2>> answers;
    std::deque<int> sendResults;
    std::deque<int> receiveResults;
    // Answer this record from the n-th receive on (1-based), when set.
    std::optional<PPO2> answerFromReceive;
    int answerFromReceiveNumber = 0;

    // From the n-th receive on (1-based), when not 0, the card stops answering.
    int cardSilentFromReceive = 0;

    std::vector<std::vector<std::uint8_t>> sentBlocks;
    int receives = 0;

    int SendOutput(std::span<const std::uint8_t> block) override {
        sentBlocks.emplace_back(block.begin(), block.end());
        last_ = Take(sendResults);
        return last_;
    }

    int ReceiveInput(PPO2& answer) override {
        ++receives;
        if (!answers.empty()) {
            if (answers.front()) {
                answer = *answers.front();
            }
            answers.pop_front();
        } else if (answerFromReceive && receives >= answerFromReceiveNumber) {
            answer = *answerFromReceive;
        }
        last_ = Take(receiveResults);
        return last_;
    }

    int LastResult() const override { return last_; }
    bool CardStoppedAnswering() const override {
        return cardSilentFromReceive != 0 && receives >= cardSilentFromReceive;
    }

private:
    static int Take(std::deque<int>& queue) {
        if (queue.empty()) {
            return 0;
        }
        const int value = queue.front();
        queue.pop_front();
        return value;
    }

    int last_ = 0;
};

class RecordingStatusBar : public StatusSink {
public:
    QStringList texts;
    void setStatusText(const QString& text) override { texts << text; }
};

class FakeCyclicThread : public CyclicThreadLink {
public:
    int resumes = 0;
    QStringList quietTexts;
    TraceQueues queues;

    void resumeIfSuspended() override { ++resumes; }
    void setQuietStatusText(const QString& text) override { quietTexts << text; }
    TraceQueues& traceQueues() override { return queues; }
};
