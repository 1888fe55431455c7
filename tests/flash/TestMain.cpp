// One QApplication for the whole test executable: WebEngine cannot be started
// twice in a process. Temporary, cache and profile folders point into one fresh
// folder so that tests can check what was written to disk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "FlashTestSupport.h"

namespace {
QString* diskRoot = nullptr;
}

QString FlashTestDiskRoot() { return diskRoot ? *diskRoot : QString(); }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir root;
    if (!root.isValid()) return 2;
    root.setAutoRemove(true);
    diskRoot = new QString(root.path());
    const char* folders[][2] = {{"TMPDIR", "tmp"},
                                {"XDG_CACHE_HOME", "cache"},
                                {"XDG_DATA_HOME", "data"},
                                {"XDG_CONFIG_HOME", "config"}};
    for (auto& folder : folders) {
        QDir(root.path()).mkpath(folder[1]);
        qputenv(folder[0], QDir(root.path()).filePath(folder[1]).toUtf8());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    return result;
}
