// Tests that need a real desktop: a private Xvfb display with openbox and a
// notification-area host, started before the application connects to it.
#include <cstdio>

#include <QApplication>

#include <gtest/gtest.h>

#include "desktop/TestXSession.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    desktoptest::CTestXSession session;
    if (!session.Start({})) {
        std::fprintf(stderr, "no test desktop: %s\n", session.Error().c_str());
        return 1;
    }
    int result = 0;
    {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication app(argc, argv);
        // Windows come and go (launcher, menus); none of them ends the tests.
        QApplication::setQuitOnLastWindowClosed(false);
        result = RUN_ALL_TESTS();
    }
    session.Stop();
    return result;
}
