// One QApplication for every GUI test of the executable, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "web/WebSchemes.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The page engine must know the game header's scheme before the application exists.
    launcher::RegisterWebSchemes();
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The page engine runs as root here and has no GPU.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char* flag : {"--disable-gpu", "--no-sandbox"}) {
        if (!flags.contains(flag)) flags += QByteArray(" ") + flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
