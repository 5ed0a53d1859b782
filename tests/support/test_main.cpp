// test_main.cpp — entry of the unit tests. Death tests re-run the binary, so
// each starts from the runtime's start-up state even with threads around.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
