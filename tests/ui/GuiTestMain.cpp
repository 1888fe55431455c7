// The launcher's pages need the game header's scheme known to the page engine before
// the application exists.
#include "support/QtTestMain.h"
#include "web/WebSchemes.h"

int main(int argc, char** argv) {
    return testsupport::RunQtTests(argc, argv, {.beforeApplication = [] {
                                       launcher::RegisterWebSchemes();
                                       return true;
                                   }});
}
