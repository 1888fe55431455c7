// The engine needs its schemes before the application exists, and one application
// serves every test of the executable.
#include <utility>

#include <QApplication>

#include <gtest/gtest.h>

#include "web/WebSchemes.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // "game" lets the tests configure a header other than the packaged one.
    launcher::RegisterWebSchemes({QStringLiteral("client"), QStringLiteral("game")});
    // Listing the tests (CTest's discovery runs without the test environment) needs
    // no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    // The engine runs as root here and has no GPU; set what a caller did not.
    for (const auto& [name, value] :
         {std::pair{"QT_QPA_PLATFORM", "offscreen"}, std::pair{"QTWEBENGINE_DISABLE_SANDBOX", "1"},
          std::pair{"QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox"}}) {
        if (qEnvironmentVariableIsEmpty(name)) qputenv(name, value);
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
