// The engine needs its schemes before the application exists; "game" lets the tests
// configure a header other than the packaged one.
#include <QString>

#include "support/QtTestMain.h"
#include "web/WebSchemes.h"

int main(int argc, char** argv) {
    return testsupport::RunQtTests(
        argc, argv, {.beforeApplication = [] {
            launcher::RegisterWebSchemes({QStringLiteral("client"), QStringLiteral("game")});
            return true;
        }});
}
