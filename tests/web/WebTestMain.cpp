// The engine needs its schemes before the application exists, and one application
// serves every test of the executable.
#include <QApplication>

#include <gtest/gtest.h>

#include "web/WebSchemes.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // "game" lets the tests configure a header other than the packaged one.
    launcher::RegisterWebSchemes({QStringLiteral("client"), QStringLiteral("game")});
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
