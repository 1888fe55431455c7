// The main of the suites without an application object.
#include <gtest/gtest.h>

#include <csignal>

int main(int argc, char** argv) {
    // A peer that vanishes mid-write must fail a test, not kill the whole process.
    std::signal(SIGPIPE, SIG_IGN);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
