// The game window on a real X desktop: a private Xvfb display with openbox and a
// notification-area host, started before the application connects to it.
#include <cstdio>

#include <gtest/gtest.h>

#include <QApplication>

#include "desktop/TestXSession.h"
#include "web/WebSchemes.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    launcher::RegisterWebSchemes();
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    desktoptest::CTestXSession session;
    if (!session.Start({})) {
        std::fprintf(stderr, "no test desktop: %s\n", session.Error().c_str());
        return 1;
    }
    // The movie runtime's page engine runs as root here and has no GPU.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char* flag : {"--disable-gpu", "--no-sandbox"})
        if (!flags.contains(flag)) flags += QByteArray(" ") + flag;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        result = RUN_ALL_TESTS();
    }
    session.Stop();
    return result;
}
