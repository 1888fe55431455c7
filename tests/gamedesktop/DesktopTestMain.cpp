// The game window on a real X desktop: Xvfb with openbox, started for this run.
#include <gtest/gtest.h>

#include <QApplication>

#include "VirtualDesktop.h"
#include "web/WebSchemes.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    launcher::RegisterWebSchemes();
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    desktoptest::VirtualDesktop desktop;
    QString reason;
    if (!desktop.Start(&reason)) {
        // Without the desktop programs the tests cannot run here: each one says so.
        desktoptest::SetUnavailableReason(reason);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return RUN_ALL_TESTS();
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char* flag : {"--disable-gpu", "--no-sandbox"})
        if (!flags.contains(flag)) flags += QByteArray(" ") + flag;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
