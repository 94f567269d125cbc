#include "CriticalSection.h"
#include "LanguageFile.h"
#include "TestThreads.h"
#include "UiDispatcher.h"
#include "UiEvents.h"
#include "WorkerThread.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Polls until the condition holds, running the user-interface events meanwhile when asked.
bool WaitUntil(const std::function<bool()>& condition, bool runEvents = false) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        if (runEvents) {
            QCoreApplication::processEvents();
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

bool IsUiThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

TEST(CriticalSectionTest, IsReEnterableByItsOwnerAndExclusiveForOthers) {
    CriticalSection section;
    section.acquire();
    {
        CriticalSectionLock again(section);
        std::thread other([&] { EXPECT_FALSE(section.tryAcquire()); });
        other.join();
    }
    std::thread stillHeld([&] { EXPECT_FALSE(section.tryAcquire()); });
    stillHeld.join();
    section.release();
    std::thread free([&] {
        ASSERT_TRUE(section.tryAcquire());
        section.release();
    });
    free.join();

    CriticalSectionLock nothing(nullptr); // a facade without bus lock locks nothing
}

TEST(CriticalSectionTest, SerialisesThreads) {
    CriticalSection section;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                CriticalSectionLock outer(section);
                CriticalSectionLock inner(&section);
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, 40000);
}

TEST(WorkerThreadTest, StartsSuspendedAndRunsOnlyAfterResume) {
    std::atomic<int> passes{0};
    LambdaThread thread([&](LambdaThread& self) {
        while (self.checkSuspend()) {
            ++passes;
            std::this_thread::sleep_for(1ms);
        }
    });
    EXPECT_TRUE(thread.isSuspended());
    EXPECT_FALSE(thread.finished());
    {
        Watchdog watchdog("waitFor on a thread that never started");
        thread.waitFor();
    }
    EXPECT_EQ(passes, 0);

    thread.resume();
    EXPECT_FALSE(thread.isSuspended());
    ASSERT_TRUE(WaitUntil([&] { return passes > 3; }));

    thread.suspend();
    EXPECT_TRUE(thread.isSuspended());
    const int atSuspend = passes;
    ASSERT_TRUE(WaitUntil([&] { return passes <= atSuspend + 1; }));
    std::this_thread::sleep_for(50ms);
    const int parked = passes;
    EXPECT_LE(parked, atSuspend + 1) << "the body parks at its next check";
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(passes, parked);

    thread.resume();
    ASSERT_TRUE(WaitUntil([&] { return passes > parked + 3; }));
    thread.terminate();
    EXPECT_TRUE(thread.terminated());
    Watchdog watchdog("waitFor after terminate");
    thread.waitFor();
    EXPECT_TRUE(thread.finished());
}

TEST(WorkerThreadTest, TerminateWakesASuspendedBody) {
    std::atomic<bool> parkedOnce{false};
    std::atomic<bool> leftWithFalse{false};
    LambdaThread thread([&](LambdaThread& self) {
        self.suspend();
        parkedOnce = true;
        leftWithFalse = !self.checkSuspend();
    });
    thread.resume();
    ASSERT_TRUE(WaitUntil([&] { return parkedOnce.load(); }));
    thread.terminate();
    Watchdog watchdog("waitFor on a parked thread");
    thread.waitFor();
    EXPECT_TRUE(leftWithFalse);
}

TEST(WorkerThreadTest, DestroyingAParkedOrUnstartedThreadEnds) {
    Watchdog watchdog("destructor");
    {
        LambdaThread neverStarted([](LambdaThread&) {});
    }
    std::atomic<bool> started{false};
    {
        LambdaThread parked([&](LambdaThread& self) {
            started = true;
            self.suspend();
            while (self.checkSuspend()) {
            }
        });
        parked.resume();
        ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
    }
}

TEST(WorkerThreadTest, KeepsWhatEscapedTheBody) {
    LambdaThread thread([](LambdaThread&) { throw std::runtime_error("bus gone"); });
    thread.resume();
    thread.waitFor();
    ASSERT_TRUE(thread.fatalError());
    try {
        std::rethrow_exception(thread.fatalError());
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "bus gone");
    }
}

TEST(WorkerThreadTest, AppliesRelativePriorities) {
    errno = 0;
    const int baseNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    const struct {
        WorkerThread::Priority priority;
        int policy;
        int niceOffset;
    } cases[] = {
        {WorkerThread::Priority::Normal, SCHED_OTHER, 0},
        {WorkerThread::Priority::Lower, SCHED_OTHER, 3},
        {WorkerThread::Priority::Lowest, SCHED_OTHER, 6},
        {WorkerThread::Priority::Idle, SCHED_IDLE, -1},
    };
    for (const auto& c : cases) {
        std::atomic<int> policy{-2};
        std::atomic<int> nice{-100};
        LambdaThread thread([&](LambdaThread&) {
            policy = sched_getscheduler(0);
            nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        });
        thread.setPriority(c.priority);
        EXPECT_EQ(thread.priority(), c.priority);
        thread.resume();
        thread.waitFor();
        EXPECT_EQ(policy, c.policy) << static_cast<int>(c.priority);
        if (c.niceOffset >= 0) {
            EXPECT_EQ(nice, std::min(baseNice + c.niceOffset, 19)) << static_cast<int>(c.priority);
        }
    }
}

TEST(UiDispatcherTest, RunsHandedOverWorkOnTheUiThreadInOrder) {
    EXPECT_TRUE(UiDispatcher::onUiThread());
    std::vector<int> order;
    std::atomic<bool> allPosted{false};
    bool waitedRanOnUi = false;
    bool waitedResult = false;
    std::atomic<bool> workerSawUi{true};
    LambdaThread thread([&](LambdaThread&) {
        workerSawUi = UiDispatcher::onUiThread();
        for (int i = 0; i < 100; ++i) {
            UiDispatcher::post([&order, i] {
                EXPECT_TRUE(IsUiThread());
                order.push_back(i);
            });
        }
        waitedResult = UiDispatcher::runAndWait([&] {
            waitedRanOnUi = IsUiThread();
            order.push_back(100);
        });
        allPosted = true;
    });
    thread.resume();
    ASSERT_TRUE(WaitUntil([&] { return allPosted.load(); }, true));
    thread.waitFor();
    EXPECT_FALSE(workerSawUi);
    EXPECT_TRUE(waitedResult);
    EXPECT_TRUE(waitedRanOnUi);
    ASSERT_EQ(order.size(), 101u);
    for (int i = 0; i < 101; ++i) {
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    }

    bool inline_ = false;
    EXPECT_TRUE(UiDispatcher::runAndWait([&] { inline_ = true; }));
    EXPECT_TRUE(inline_) << "on the user-interface thread the operation runs at once";
}

TEST(UiDispatcherTest, RaisesTheOperationsExceptionInTheWorker) {
    std::string caught;
    LambdaThread thread([&](LambdaThread&) {
        try {
            UiDispatcher::runAndWait([] { throw std::runtime_error("display failed"); });
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
    });
    thread.resume();
    ASSERT_TRUE(WaitUntil([&] { return thread.finished(); }, true));
    thread.waitFor();
    EXPECT_EQ(caught, "display failed");
}

// The close sequence: the user-interface thread asks the worker to end and waits for it while
// the worker is handing display work over. Neither may wait for the other for ever.
TEST(UiDispatcherTest, WaitForAfterTerminateEndsAWorkerThatIsHandingOver) {
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> handingOver{false};
        std::atomic<bool> ranAfterTerminate{false};
        std::atomic<int> result{-1};
        LambdaThread thread([&](LambdaThread& self) {
            while (!self.terminated()) {
                handingOver = true;
                const bool done = UiDispatcher::runAndWait(
                    [&] { ranAfterTerminate = ranAfterTerminate || self.terminated(); });
                result = done ? 1 : 0;
            }
        });
        thread.resume();
        ASSERT_TRUE(WaitUntil([&] { return handingOver.load(); }));
        if (round % 2 == 1) {
            std::this_thread::sleep_for(2ms); // let the worker settle into its wait
        }
        Watchdog watchdog("terminate and waitFor during a hand-over");
        thread.terminate();
        thread.waitFor();
        EXPECT_TRUE(thread.finished());
        EXPECT_EQ(result, 0) << "the last hand-over gave up";
        EXPECT_FALSE(ranAfterTerminate);
        QCoreApplication::processEvents(); // the abandoned operations are dropped, not run
        EXPECT_FALSE(ranAfterTerminate);
    }
}

// A worker that finishes after one last hand-over, with the user-interface thread already
// waiting for it: the wait runs the hand-over, so the worker can end.
TEST(UiDispatcherTest, WaitForRunsTheHandOverOfAWorkerThatIsEnding) {
    std::atomic<bool> aboutToHandOver{false};
    bool ranOnUi = false;
    bool result = false;
    LambdaThread thread([&](LambdaThread&) {
        aboutToHandOver = true;
        result = UiDispatcher::runAndWait([&] { ranOnUi = IsUiThread(); });
    });
    thread.resume();
    ASSERT_TRUE(WaitUntil([&] { return aboutToHandOver.load(); }));
    {
        Watchdog watchdog("waitFor while the worker hands over");
        thread.waitFor();
    }
    EXPECT_TRUE(result);
    EXPECT_TRUE(ranOnUi);
}

// The program's close comes from the events that a hand-over processes (a timer, the window
// manager) and waits for the worker, which waits for that hand-over: it is put off until the
// hand-over has returned, and then ends the worker.
TEST(UiDispatcherTest, AnEndAskedForInsideAHandOverComesOnceTheHandOverReturned) {
    std::vector<std::string> steps;
    bool runningInside = false;
    bool runningAfter = true;
    LambdaThread thread([&](LambdaThread& self) {
        while (!self.terminated()) {
            UiDispatcher::runAndWait([&] {
                if (!steps.empty()) {
                    return;
                }
                runningInside = UiDispatcher::handOverRunning();
                UiDispatcher::afterHandOvers([&] {
                    runningAfter = UiDispatcher::handOverRunning();
                    steps.push_back("end");
                    thread.terminate();
                    thread.waitFor();
                });
                steps.push_back("hand-over returns");
            });
        }
    });
    Watchdog watchdog("an end asked for inside a hand-over");
    thread.resume();
    ASSERT_TRUE(WaitUntil([&] { return thread.finished(); }, true));
    EXPECT_EQ(steps, (std::vector<std::string>{"hand-over returns", "end"}));
    EXPECT_TRUE(runningInside);
    EXPECT_FALSE(runningAfter);
    bool ranAtOnce = false;
    UiDispatcher::afterHandOvers([&] { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce);
}

TEST(UiDispatcherTest, AHandOverWithoutCallerIsWaitedForAndRun) {
    bool ran = false;
    std::thread plain([&] { EXPECT_TRUE(UiDispatcher::runAndWait([&] { ran = true; })); });
    ASSERT_TRUE(WaitUntil([&] { return ran; }, true));
    plain.join();
}

TEST(UiEventsTest, ProcessesQueuedWorkOnceAndSleeps) {
    bool ran = false;
    UiDispatcher::post([&] { ran = true; });
    EXPECT_FALSE(ran) << "post never runs the operation on the spot";
    ProcessPendingEvents();
    EXPECT_TRUE(ran);

    const auto start = std::chrono::steady_clock::now();
    SleepMilliseconds(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
    SleepMilliseconds(-5);
}

// The cyclic thread looks texts up while the language file may be replaced.
TEST(LanguageFileThreadsTest, ConcurrentLookupsSeeOldOrNewTexts) {
    QTemporaryDir dir;
    const QString path = dir.filePath("lanRes.plf");
    const auto write = [&](const QByteArray& de) {
        QFile file(path + ".new");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Stop]\nen=Stop\nde=" + de + "\n");
        file.close();
        QFile::remove(path);
        ASSERT_TRUE(QFile::rename(path + ".new", path));
    };
    write("Halt");
    const LanguageFile file(path);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                const QString text = file.text(1, "Stop");
                if (text != "Halt" && text != "Anhalten" && text != "Error reading Section Stop") {
                    ++bad;
                }
            }
        });
    }
    for (int i = 0; i < 50; ++i) {
        write(i % 2 ? "Halt" : "Anhalten");
        std::this_thread::sleep_for(1ms);
    }
    stop = true;
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(bad, 0);
    write("Anhalten");
    EXPECT_EQ(file.text(1, "Stop"), "Anhalten");
}

} // namespace
