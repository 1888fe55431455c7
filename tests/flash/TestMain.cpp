// One application for the whole executable (the page engine cannot start twice in a
// process), with the temporary, cache and profile folders in a fresh folder so that
// tests can check what was written to disk.
#include "support/QtTestMain.h"

int main(int argc, char** argv) {
    return testsupport::RunQtTests(argc, argv, {.privateFolders = true});
}
