#pragma once

#include "CriticalSection.h"
#include "ProfibusHost.h"
#include "ScriptedDialogService.h"
#include "StatusSink.h"
#include "Texts.h"
#include "TraceQueues.h"

#include "CyclicThreadLink.h"

#include <QStringList>
#include <memory>
#include <vector>

// The main window as the facade sees it: a status bar, a cyclic thread with its bus lock, the
// telegram choice and the address field, the PKW error display and the last received telegram.
class FakeProfibusHost : public ProfibusHost, public StatusSink, public CyclicThreadLink {
public:
    // The user of this host reads English.
    FakeProfibusHost() { Texts::setLanguage(0); }

    int selection = 1;
    QString addressText = QStringLiteral("4");
    bool withCyclicThread = true;
    bool closing = false;
    ScriptedDialogService dialogService;
    CriticalSection lock;
    TraceQueues queues;
    PPO2 lastReceived;
    std::vector<PPO2> parameterErrors;
    QStringList statusTexts;
    QStringList quietTexts;
    int resumes = 0;

    StatusSink* statusBar() override { return this; }
    // The fake is its own thread and outlives every facade of a test: the facade shares nothing.
    std::shared_ptr<CyclicThreadLink> cyclicThread() override {
        return withCyclicThread ? std::shared_ptr<CyclicThreadLink>(std::shared_ptr<void>(), this)
                                : nullptr;
    }
    CriticalSection* busLock() override { return &lock; }
    int telegramSelection() const override { return selection; }
    QString slaveAddressText() const override { return addressText; }
    void showParameterError(const PPO2& answer) override { parameterErrors.push_back(answer); }
    PPO2& lastReceivedTelegram() override { return lastReceived; }
    DialogService& dialogs() override { return dialogService; }
    bool mainWindowVisible() const override { return true; }
    bool closeRequested() const override { return closing; }

    void setStatusText(const QString& text) override { statusTexts << text; }

    void resumeIfSuspended() override { ++resumes; }
    void setQuietStatusText(const QString& text) override { quietTexts << text; }
    TraceQueues& traceQueues() override { return queues; }
};
