#include <QCoreApplication>
#include <gtest/gtest.h>

// The test thread is the user-interface thread: it owns the application object, whose event
// loop the tests run by hand.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
