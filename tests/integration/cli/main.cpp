#include <cstdlib>
#include <gtest/gtest.h>

// The embedded virtual line runs in fast mode: every exchange happens at once.
int main(int argc, char** argv) {
    setenv("TRELVIK_VLINE_TIMING", "fast", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
