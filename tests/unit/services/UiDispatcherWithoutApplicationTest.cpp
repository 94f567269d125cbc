#include "UiDispatcher.h"
#include "UiEvents.h"

#include <QCoreApplication>

#include <thread>

#include <gtest/gtest.h>

namespace {

// Plain test programs have no QCoreApplication: hand-overs run at once on the calling thread.
TEST(UiDispatcherWithoutApplicationTest, RunsEverythingInlineOnTheCallingThread) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_TRUE(UiDispatcher::onUiThread());

    std::thread worker([] {
        EXPECT_FALSE(UiDispatcher::onUiThread());
        const auto self = std::this_thread::get_id();
        std::thread::id ranOn;
        EXPECT_TRUE(UiDispatcher::runAndWait([&] { ranOn = std::this_thread::get_id(); }));
        EXPECT_EQ(ranOn, self);
        bool posted = false;
        UiDispatcher::post([&] { posted = true; });
        EXPECT_TRUE(posted);
    });
    worker.join();
    ProcessPendingEvents(); // nothing to do, and no crash
}

} // namespace
