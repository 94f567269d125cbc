#include <QApplication>
#include <gtest/gtest.h>

// Widgets need a QApplication on the test thread. The tests never need a screen; test discovery
// runs the program without the test environment, so the offscreen platform is the default here.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
