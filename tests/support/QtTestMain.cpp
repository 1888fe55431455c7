/*
 * Starts the Qt suites. After gtest has parsed its flags, it runs the caller's hook, fills in
 * environment defaults for the offscreen platform and the page engine, and can point the temporary
 * and XDG folders into one fresh folder. It then creates the single QApplication and runs every
 * test inside it. The QTemporaryDir lives in RunQtTests until the tests end, and privateRoot keeps
 * its path for PrivateFolderRoot.
 */
#include "support/QtTestMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <utility>

namespace testsupport {

namespace {

// Stays empty unless privateFolders was requested.
QString privateRoot;

void SetUnlessSet(const char* name, const char* value) {
    // A value the caller already exported wins; an empty variable counts as unset.
    if (qEnvironmentVariableIsEmpty(name)) qputenv(name, value);
}

}  // namespace

QString PrivateFolderRoot() { return privateRoot; }

int RunQtTests(int argc, char** argv, const QtTestOptions& options) {
    // With SIGPIPE ignored, a write to a closed peer fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    ::testing::InitGoogleTest(&argc, argv);
    // CTest lists the tests without the test environment and without a display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    // A failing hook ends the run with 1, before any environment is set or any application is
    // made.
    if (options.beforeApplication && !options.beforeApplication()) return 1;

    SetUnlessSet("QT_QPA_PLATFORM", "offscreen");
    SetUnlessSet("QTWEBENGINE_DISABLE_SANDBOX", "1");
    SetUnlessSet("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");

    std::unique_ptr<QTemporaryDir> root;
    if (options.privateFolders) {
        root = std::make_unique<QTemporaryDir>();
        // Returns 2 without running tests when the fresh folder cannot be made.
        if (!root->isValid()) return 2;
        privateRoot = root->path();
        const std::pair<const char*, const char*> folders[] = {{"TMPDIR", "tmp"},
                                                               {"XDG_CACHE_HOME", "cache"},
                                                               {"XDG_DATA_HOME", "data"},
                                                               {"XDG_CONFIG_HOME", "config"}};
        for (const auto& [variable, name] : folders) {
            // Each folder is created before its variable points at it.
            QDir(privateRoot).mkpath(name);
            qputenv(variable, QDir(privateRoot).filePath(name).toUtf8());
        }
    }

    // Qt WebEngine needs shared OpenGL contexts, and the attribute only takes effect when set
    // before QApplication is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Tests open and close windows one after another; the last one closing must not
    // end the application.
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}

}  // namespace testsupport
