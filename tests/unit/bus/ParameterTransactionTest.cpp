/*
 * Drives ParameterTransaction's read and write against scripted fakes. ScriptedBus supplies an
 * answer and a send or receive result for each call. RecordingStatusBar and FakeCyclicThread
 * record status texts, thread resumes and traced telegrams, and ScriptedDialogService answers the
 * time-out boxes. Every read or write builds a fresh transaction from the fixture's bus, links and
 * settings, so a test may replace the bus between calls and the next transaction uses the new
 * script. Results are checked as return codes, receive counts, the sent blocks parsed back into
 * telegrams, and what is left in lastReceived.
 */
#include "ParameterTransaction.h"

#include "CriticalSection.h"
#include "LookupText.h"
#include "ScriptedBus.h"
#include "ScriptedDialogService.h"
#include "TestThreads.h"
#include "Texts.h"
#include "UiDispatcher.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Every scripted answer carries the same PZD1, so comparing whole telegrams also covers that word.
PPO2 Answer(std::uint16_t pke, std::uint16_t ind = 0, std::int32_t value = 0) {
    PPO2 answer;
    answer.PKE = static_cast<std::int16_t>(pke);
    answer.IND = static_cast<std::int16_t>(ind);
    answer.setValue(value);
    answer.PZD1 = 0x0637;
    return answer;
}

// Narrows each int to a byte so that expected wire blocks can be written as a brace list.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (int value : values) {
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

// Looks up a text key in language 1, the language the fixture sets, so expected texts follow the
// text table.
QString Text(const char* key) {
    return LookupText(1, QString::fromLatin1(key));
}

class ParameterTransactionTest : public testing::Test {
protected:
    // Points the links at the fakes the tests inspect. The first timing value, 100, is the limit
    // the receive counts below are built on: a read that never gets an answer makes 101 receives.
    ParameterTransactionTest() {
        links.statusBar = &statusBar;
        links.busLock = &busLock;
        links.cyclicThread = &thread;
        links.dialogs = &dialogs;
        Texts::setLanguage(1);
        links.mainWindowVisible = [] { return true; };
        settings.timing = {100, 0};
        // A distinct pattern in lastReceived shows whether a transaction overwrote it.
        lastReceived = Answer(0x1111, 0x2222, 0x33334444);
    }

    // A fresh transaction for each call, so no state carries from one call to the next except
    // through the fixture's members.
    int write(int code) {
        return ParameterTransaction(bus, links, settings).write(request, code, lastReceived);
    }
    int read(int code, bool quiet) {
        return ParameterTransaction(bus, links, settings).read(request, code, quiet, lastReceived);
    }
    // Parses a raw sent block back into a telegram of the current telegram type, so tests can
    // check fields instead of bytes.
    PPO2 sent(std::size_t index) const {
        return ParseTelegram(bus.sentBlocks.at(index), settings.telegramType);
    }

    ScriptedBus bus;
    RecordingStatusBar statusBar;
    FakeCyclicThread thread;
    CriticalSection busLock;
    ScriptedDialogService dialogs;
    TransactionLinks links;
    TransactionSettings settings;
    PPO2 request;
    PPO2 lastReceived;
};

TEST_F(ParameterTransactionTest, WriteWithoutParameterStartsAtAttempt18AndNeverFails) {
    bus.answerFromReceive = Answer(0, 0);
    bus.answerFromReceiveNumber = 1;
    // Code 0 addresses no parameter, and the empty answer on the first receive ends the write at
    // once.
    EXPECT_EQ(write(0), 0);
    EXPECT_EQ(bus.receives, 1);
    EXPECT_EQ(sent(0).PKE, 0);
    EXPECT_EQ(sent(0).IND, 0);
    EXPECT_EQ(statusBar.texts, QStringList{"Parameter# 0 " + Text("written_Ok")});
    EXPECT_EQ(lastReceived, Answer(0, 0));

    ScriptedBus silent;
    // A silent bus replaces the scripted one. The write still returns 0 after running from attempt
    // 18 to the limit of 100, which is 83 receives.
    bus = silent;
    EXPECT_EQ(write(0), 0);
    EXPECT_EQ(bus.receives, 100 - 18 + 1);
}

TEST_F(ParameterTransactionTest, WriteSendsTheElementCodeAndTakesTheAnswer) {
    request.setValue(500);
    request.PZD1 = 0x047F;
    bus.answerFromReceive = Answer(0x5011, 0x0200, 500);
    bus.answerFromReceiveNumber = 3;
    EXPECT_EQ(write(1702), 0);

    // Wire layout, in big-endian words: PKE 0x8011 and IND 0x0200 from element code 1702
    // (parameter 17, element 2), then the value 500 as 0x000001F4, then PZD1 0x047F.
    EXPECT_EQ(std::vector<std::uint8_t>(bus.sentBlocks[0].begin(), bus.sentBlocks[0].begin() + 10),
              Bytes({0x80, 0x11, 0x02, 0x00, 0x00, 0x00, 0x01, 0xF4, 0x04, 0x7F}));
    // A PPO2 block is 20 bytes: four parameter-channel words and six process words.
    EXPECT_EQ(bus.sentBlocks[0].size(), 20u);
    EXPECT_EQ(bus.sentBlocks.size(), 4u) << "the request is repeated in every attempt";
    EXPECT_EQ(lastReceived, Answer(0x5011, 0x0200, 500));
    EXPECT_EQ(statusBar.texts, QStringList{"Parameter# 1702 " + Text("written_Ok")});
    // A successful write resumes the cyclic thread once and traces exactly the sent request and
    // the accepted answer.
    EXPECT_EQ(thread.resumes, 1);
    EXPECT_EQ(thread.queues.takeSent(), sent(0));
    EXPECT_EQ(thread.queues.takeReceived(), Answer(0x5011, 0x0200, 500));
    EXPECT_TRUE(thread.queues.empty());
}

TEST_F(ParameterTransactionTest, ReadOfAnArrayElementAcceptsOnlyItsOwnSubindex) {
    request.IND = 1;
    request.setValue(0x12345678);
    // The first answer names subindex 2 and the second has identifier 3. Only the third, 0x402F
    // with 0x0100, matches the request's subindex 1.
    bus.answers = {Answer(0x402F, 0x0200, 99), Answer(0x302F, 0x0100, 98),
                   Answer(0x402F, 0x0100, 41)};
    EXPECT_EQ(read(47, false), 0);
    EXPECT_EQ(bus.receives, 3);
    EXPECT_EQ(static_cast<std::uint16_t>(sent(0).PKE), 0x602F);
    EXPECT_EQ(sent(0).IND, 0x0100);
    // A read sends value 0, whatever value the request held.
    EXPECT_EQ(sent(0).value(), 0);
    EXPECT_EQ(lastReceived.value(), 41);
    EXPECT_EQ(statusBar.texts, QStringList{Text("OkretParam") + "47"});
    EXPECT_EQ(thread.resumes, 0) << "only writes resume the cyclic thread";
}

TEST_F(ParameterTransactionTest, AnswersWithIdentifierThreeOrSixNeverCount) {
    // Identifiers 3 and 6 are each tried on a fresh bus. Each time the read runs all 101 receives,
    // returns 1 and leaves lastReceived as it was.
    for (std::uint16_t pke : {0x3028, 0x6028}) {
        SCOPED_TRACE(pke);
        bus = ScriptedBus{};
        bus.answerFromReceive = Answer(pke, 0, 7);
        bus.answerFromReceiveNumber = 1;
        const PPO2 before = lastReceived;
        EXPECT_EQ(read(40, true), 1);
        EXPECT_EQ(bus.receives, 101);
        EXPECT_EQ(lastReceived, before);
    }
    // A quiet read hands its failure text to the cyclic thread instead of the status bar.
    EXPECT_EQ(thread.quietTexts.last(), Text("ErretParam") + "40");
    EXPECT_TRUE(statusBar.texts.isEmpty()) << "quiet reads park their text in the cyclic thread";
}

TEST_F(ParameterTransactionTest, AnErrorAnswerReachesTheHandlerOnceAndEndsTheLoop) {
    std::vector<PPO2> handled;
    links.parameterErrorHandler = [&](const PPO2& answer) { handled.push_back(answer); };
    // Identifier 7 in the PKE marks a refusal. With a handler set, the first refusal, on receive
    // 2, goes to the handler and the write stops there with 1.
    PPO2 error = Answer(0x7027, 0, 2);
    bus.answerFromReceive = error;
    bus.answerFromReceiveNumber = 2;
    request.setValue(1 << 30);
    EXPECT_EQ(write(39), 1);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0], error);
    EXPECT_EQ(bus.receives, 2);
    // After a refusal, lastReceived's PKE reads 0xFFFF.
    EXPECT_EQ(static_cast<std::uint16_t>(lastReceived.PKE), 0xFFFF);
    EXPECT_EQ(statusBar.texts, QStringList{Text("No_write") + " (Parameter#:39)"});

    links.parameterErrorHandler = nullptr;
    bus = ScriptedBus{};
    bus.answerFromReceive = error;
    bus.answerFromReceiveNumber = 1;
    EXPECT_EQ(write(39), 1);
    EXPECT_EQ(bus.receives, 101) << "without a handler an error answer only counts as failure";
}

// After a refused write the refusal stands in the drive's input data until the drive has taken
// the next request. That request must not take the refusal for its own.
TEST_F(ParameterTransactionTest, OnlyARefusalOfThisRequestEndsIt) {
    const struct {
        const char* what;
        std::uint16_t errorPke;
        std::uint16_t errorInd;
        bool refusesThisRequest;
    } cases[] = {
        {"refusal of another parameter", 0x7029, 0x0000, false},
        {"refusal of another subindex", 0x702F, 0x0200, false},
        {"refusal of this parameter and subindex", 0x702F, 0x0100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PPO2> handled;
        links.parameterErrorHandler = [&](const PPO2& answer) { handled.push_back(answer); };
        bus = ScriptedBus{};
        const PPO2 refusal = Answer(c.errorPke, c.errorInd, 2);
        const PPO2 temperature = Answer(0x402F, 0x0100, 25);
        // Two stale refusals come first, then the temperature answer on every later receive. Only
        // the third case's refusal names parameter 0x02F with subindex 1, which is this request's
        // own.
        bus.answers = {refusal, refusal};
        bus.answerFromReceive = temperature;
        request.IND = 1;
        const int result = read(47, true);
        if (c.refusesThisRequest) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(handled, std::vector<PPO2>{refusal});
            EXPECT_EQ(bus.receives, 1);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(handled.empty());
            EXPECT_EQ(bus.receives, 3);
            EXPECT_EQ(lastReceived, temperature);
        }
    }
}

TEST_F(ParameterTransactionTest, AnAnswerInTheAttemptThatReachesTheLimitIsAFailure) {
    bus.answerFromReceive = Answer(0x1028, 0, 5);
    // An answer first given on receive 99 is still taken; one first given on receive 100 is not.
    // The failure still traces the sent request.
    bus.answerFromReceiveNumber = 99;
    EXPECT_EQ(read(40, true), 0);

    bus = ScriptedBus{};
    bus.answerFromReceive = Answer(0x1028, 0, 5);
    bus.answerFromReceiveNumber = 100;
    EXPECT_EQ(read(40, true), 1);
    EXPECT_EQ(thread.queues.takeSent().has_value(), true);
}

TEST_F(ParameterTransactionTest, PPO2CarriesTheSetPointsAndPPO1OnlyTheCallersWords) {
    request.PZD1 = 0x047F;
    request.PZD2 = 0x0300;
    request.PZD6 = 0x0500;
    // The first set point is 32-bit and spans PZD2 and PZD3, high word first: -100000 is
    // 0xFFFE7960. The next two set points fill PZD4 and PZD5, so the caller's PZD2 is overwritten
    // while PZD1 and PZD6 stay.
    settings.setPoints = {-100000, 8192, 1500};
    bus.answerFromReceive = Answer(0x1028);
    bus.answerFromReceiveNumber = 1;
    ASSERT_EQ(read(40, true), 0);
    PPO2 ppo2 = sent(0);
    EXPECT_EQ(ppo2.PZD1, 0x047F);
    EXPECT_EQ(static_cast<std::uint16_t>(ppo2.PZD2), 0xFFFE);
    EXPECT_EQ(static_cast<std::uint16_t>(ppo2.PZD3), 0x7960);
    EXPECT_EQ(ppo2.PZD4, 8192);
    EXPECT_EQ(ppo2.PZD5, 1500);
    EXPECT_EQ(ppo2.PZD6, 0x0500);

    // PPO1 has only two process words, giving a 12-byte block, and it carries the caller's PZD1
    // and PZD2 unchanged.
    settings.telegramType = TelegramType::PPO1;
    bus = ScriptedBus{};
    bus.answerFromReceive = Answer(0x1028);
    bus.answerFromReceiveNumber = 1;
    ASSERT_EQ(read(40, true), 0);
    ASSERT_EQ(bus.sentBlocks[0].size(), 12u);
    PPO2 ppo1 = sent(0);
    EXPECT_EQ(ppo1.PZD1, 0x047F);
    EXPECT_EQ(ppo1.PZD2, 0x0300);
}

TEST_F(ParameterTransactionTest, FailedSendsEndTheTransactionAndLeaveTheLastAnswer) {
    const PPO2 before = lastReceived;

    // The default family is checked first; the later cases switch settings to Softing and keep it
    // for the rest of the test.
    bus.sendResults = {3};
    EXPECT_EQ(read(40, false), 3) << "ifak: a first send of a read failing with 3 ends it";
    EXPECT_EQ(lastReceived, before);
    EXPECT_TRUE(thread.queues.empty());

    bus = ScriptedBus{};
    bus.sendResults = {0, 0, 0, 4};
    // Receive 3 fails with 2 and send 4 fails with 4, and the write returns their sum, 6.
    bus.receiveResults = {0, 0, 2};
    EXPECT_EQ(write(39), 6) << "ifak: a write without IND ends with receive + send result";
    EXPECT_EQ(bus.receives, 3);

    settings.family = InterfaceFamily::Softing;
    bus = ScriptedBus{};
    // Softing write: the first send fails with 9 and is ignored, and the third send fails with 5,
    // so the write returns 5 after two receives.
    bus.sendResults = {9, 0, 5};
    EXPECT_EQ(write(39), 5) << "Softing: the first send of a write is ignored, a repeat is not";
    EXPECT_EQ(bus.receives, 2);
    EXPECT_EQ(thread.resumes, 0);

    bus = ScriptedBus{};
    bus.sendResults = {7};
    EXPECT_EQ(read(40, false), 7) << "Softing: a read's first send must succeed";
    EXPECT_TRUE(statusBar.texts.isEmpty());
}

TEST_F(ParameterTransactionTest, TheTimeOutBoxOfAReadCanCancel) {
    // Cancel in the time-out box returns kTransactionCancelled. The box has a Stop icon with OK
    // and Cancel and is captioned with the parameter number.
    dialogs.answers.push_back(DialogAnswer::Cancel);
    EXPECT_EQ(read(40, false), kTransactionCancelled);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, Text("ErretParam") + "40");
    EXPECT_EQ(dialogs.calls[0].caption, "Parameter#:40");
    EXPECT_EQ(dialogs.calls[0].icon, MessageIcon::Stop);
    EXPECT_EQ(dialogs.calls[0].buttons, MessageButtons::OkCancel);
    EXPECT_TRUE(statusBar.texts.isEmpty()) << "a cancelled box leaves the status bar alone";

    // Ok instead returns 1 and posts the failure text to the status bar.
    dialogs.answers.push_back(DialogAnswer::Ok);
    EXPECT_EQ(read(40, false), 1);
    EXPECT_EQ(statusBar.texts, QStringList{Text("ErretParam") + "40"});

    links.mainWindowVisible = [] { return false; };
    EXPECT_EQ(read(40, false), 1);
    EXPECT_EQ(dialogs.calls.size(), 2u) << "no box while the main window is hidden";
}

// A card that takes the commands but no longer answers them: its first wait that runs out ends
// the transaction with the handling of a missing answer, instead of one more wait per attempt.
TEST_F(ParameterTransactionTest, ACardThatStopsAnsweringEndsTheTransactionAfterOneWait) {
    struct Case {
        const char* what;
        bool write;
        DialogAnswer box;
        int result;
        QStringList status;
    };
    const Case cases[] = {
        {"read, box cancelled", false, DialogAnswer::Cancel, kTransactionCancelled, {}},
        {"read, box confirmed", false, DialogAnswer::Ok, 1, {Text("ErretParam") + "40"}},
        {"write, no box", true, DialogAnswer::Ok, 1, {Text("No_write") + " (Parameter#:40)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bus = ScriptedBus{};
        // From receive 2 on, the card counts as having stopped answering. Each case therefore
        // makes exactly two receives and two sends, whatever the attempt limit.
        bus.cardSilentFromReceive = 2;
        dialogs.calls.clear();
        // Writes show no box, so only the reads get a scripted answer.
        if (!c.write) {
            dialogs.answers = {c.box};
        }
        statusBar.texts.clear();
        EXPECT_EQ(c.write ? write(40) : read(40, false), c.result);
        EXPECT_EQ(bus.receives, 2);
        EXPECT_EQ(bus.sentBlocks.size(), 2u) << "no send after the wait that ran out";
        EXPECT_EQ(dialogs.calls.size(), c.write ? 0u : 1u);
        EXPECT_EQ(statusBar.texts, c.status);
    }
}

// The block-table thread reads without the quiet flag. Its time-out box appears on the
// user-interface thread, also while that thread waits for the worker to end (as when the window
// closes); once the worker is asked to end, the box is not shown and the read counts as cancelled.
class BoxThreadRecorder : public ScriptedDialogService {
public:
    // Records whether each box is raised on the application's main thread, then answers from the
    // script as the base class does.
    DialogAnswer messageBox(const QString& text, const QString& caption, MessageIcon icon,
                            MessageButtons buttons) override {
        onUiThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        return ScriptedDialogService::messageBox(text, caption, icon, buttons);
    }
    std::vector<bool> onUiThread;
};

TEST_F(ParameterTransactionTest, AReadOnAWorkerThreadAsksThroughTheUserInterfaceThread) {
    BoxThreadRecorder boxes;
    links.dialogs = &boxes;
    boxes.answers = {DialogAnswer::Ok, DialogAnswer::Cancel};
    std::vector<int> results;
    {
        // The worker's first read gets Ok and returns 1, and its second gets Cancel. The watchdog
        // fails the test if waitFor hangs while a box is pending.
        LambdaThread worker([&](LambdaThread&) {
            results.push_back(read(40, false));
            results.push_back(read(47, false));
        });
        Watchdog watchdog("waitFor while the worker's read asks the user");
        worker.resume();
        worker.waitFor();
    }
    EXPECT_EQ(results, (std::vector<int>{1, kTransactionCancelled}));
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[0].caption, "Parameter#:40");
    EXPECT_EQ(boxes.calls[1].text, Text("ErretParam") + "47");
    EXPECT_EQ(boxes.calls[1].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(boxes.onUiThread, (std::vector<bool>{true, true}));
    EXPECT_EQ(bus.receives, 202) << "both reads ran all their attempts first";
    QCoreApplication::processEvents(); // the status text of the first read
    EXPECT_EQ(statusBar.texts, QStringList{Text("ErretParam") + "40"});

    int afterTerminate = -1;
    // The thread asks itself to end before reading, so the read returns cancelled without showing
    // a box.
    LambdaThread ending([&](LambdaThread& self) {
        self.terminate();
        afterTerminate = read(40, false);
    });
    Watchdog watchdog("waitFor on a worker that was asked to end");
    ending.resume();
    ending.waitFor();
    EXPECT_EQ(afterTerminate, kTransactionCancelled);
    EXPECT_EQ(boxes.calls.size(), 2u) << "no box for a worker that is ending";
}

} // namespace
