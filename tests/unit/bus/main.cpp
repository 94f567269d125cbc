#include <QCoreApplication>
#include <gtest/gtest.h>

// The test thread is the user-interface thread, so the transactions' status texts and error
// handler run directly, as they do when a window starts a transaction.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
